/*
 * Tests the main window's "Open Directory" menu, its working-directory entry and its documentation
 * entries, using a WindowEnvironment whose desktop records each URL it is asked to open. Each test
 * makes its own environment before the window, creates folders under ProgramFolder::path(),
 * rebuilds the menu with InitOpenMenuElements where needed, and compares the entry texts and the
 * recorded URLs. The failure tests switch the desktop to fail opens either at once or later, then
 * read the warning the environment's message boxes recorded.
 */
#include "ChildWidget.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The "Open Directory" menu, the folder and documentation entries.
class TestFolderMenu : public QObject
{
    Q_OBJECT

private:
    // Builds a folder path with a trailing slash, so a file name can be appended: "Exported
    // Documents" gives path()+"/Exported Documents/", and the empty name gives path()+"/", the
    // program folder itself.
    static QString folder(const QString &name)
    {
        return ProgramFolder::path() + '/' + name + (name.isEmpty() ? "" : "/");
    }

    // Looked up on every call because InitOpenMenuElements puts a new menu on the button, as
    // aDeletedFolderLeavesTheNextMenu shows.
    static QMenu *folderMenu(const MainWindow &window)
    {
        return window.findChild<QToolButton *>("toolButton_OpenWorkingDirectory")->menu();
    }

    // Entry texts in the order the menu holds them, so comparisons also check the order.
    static QStringList texts(const QMenu *menu)
    {
        QStringList result;
        for (const QAction *action : menu->actions())
            result << action->text();
        return result;
    }

private Q_SLOTS:
    // Each row lists the folders to create, the expected entry texts in order, and, in the same
    // order, the folder each entry opens ("" is the program folder).
    void menuOffersTheFoldersThatExist_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("opened");

        const QString main = "Open Main Zelvan Directory";
        const QString therapies = "Open Exported Therapy Directory";
        const QString documents = "Open Exported Documents Directory";
        const QString appointments = "Open Exported Appointments Directory";

        QTest::newRow("new installation") << QStringList{} << QStringList{main} << QStringList{""};
        QTest::newRow("therapies")
            << QStringList{"Exported Therapies"} << QStringList{main, therapies}
            << QStringList{"", "Exported Therapies"};
        // The folders are created alphabetically, but the menu still lists therapies, documents,
        // appointments.
        QTest::newRow("all, in menu order")
            << QStringList{"Exported Appointments", "Exported Documents", "Exported Therapies"}
            << QStringList{main, therapies, documents, appointments}
            << QStringList{"", "Exported Therapies", "Exported Documents", "Exported Appointments"};
        // Documents follows the main entry directly; no slot is kept for the missing therapies
        // folder.
        QTest::newRow("documents only")
            << QStringList{"Exported Documents"} << QStringList{main, documents}
            << QStringList{"", "Exported Documents"};
    }

    void menuOffersTheFoldersThatExist()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, opened);

        WindowEnvironment environment;
        MainWindow window;
        // The folders appear after the window is built, so only the explicit rebuild below can see
        // them.
        for (const QString &name : folders)
            QVERIFY(QDir().mkpath(folder(name)));
        window.InitOpenMenuElements();
        QMenu *menu = folderMenu(window);
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("OpenMenu"));
        QCOMPARE(texts(menu), entries);

        // Triggering every entry in turn lets the index-by-index comparison tie each entry to its
        // own folder.
        for (QAction *action : menu->actions())
            action->trigger();
        QCOMPARE(environment.desktop.opened().size(), opened.size());
        for (int i = 0; i < opened.size(); ++i)
            QCOMPARE(environment.desktop.opened().at(i), QUrl::fromLocalFile(folder(opened.at(i))));
    }

    void aDeletedFolderLeavesTheNextMenu()
    {
        WindowEnvironment environment;
        MainWindow window;
        QVERIFY(QDir().mkpath(folder("Exported Documents")));
        window.InitOpenMenuElements();
        // Two entries: the main folder and Exported Documents.
        QCOMPARE(folderMenu(window)->actions().size(), 2);
        // QPointer turns null once the old menu object is deleted.
        QPointer<QMenu> previous = folderMenu(window);
        QVERIFY(QDir(folder("Exported Documents")).removeRecursively());
        window.InitOpenMenuElements();
        QCOMPARE(texts(folderMenu(window)), QStringList{"Open Main Zelvan Directory"});
        // The replaced menu is released once the event loop runs.
        QTRY_VERIFY(previous.isNull());
    }

    // The button pops its menu up as it is pressed: a folder made since the
    // menu was last built is offered at that very press.
    void aNewFolderIsOfferedAtTheFirstPress()
    {
        WindowEnvironment environment;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QDir().mkpath(folder("Exported Therapies")));

        // The timer reads the popup's entries from within the event loop and closes the menu so
        // the press can finish.
        QStringList shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = texts(menu);
                menu->close();
            }
        });
        poll.start(10);
        auto *button = child<QToolButton>(window, "toolButton_OpenWorkingDirectory");
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        poll.stop();
        // If no popup ever appeared, shown stays empty and this comparison fails.
        QCOMPARE(shown,
                 (QStringList{"Open Main Zelvan Directory", "Open Exported Therapy Directory"}));
    }

    // The menu was built while the folder existed; the entry is then used after the folder is
    // gone.
    void aFolderGoneSinceTheMenuWasBuiltOpensNothing()
    {
        WindowEnvironment environment;
        MainWindow window;
        QVERIFY(QDir().mkpath(folder("Exported Therapies")));
        window.InitOpenMenuElements();
        QVERIFY(QDir(folder("Exported Therapies")).removeRecursively());
        window.OpenTherapyDir();
        QVERIFY(environment.desktop.opened().isEmpty());
    }

    void workingDirectoryEntry_data()
    {
        QTest::addColumn<bool>("therapiesExist");
        QTest::addColumn<QString>("opened");
        QTest::newRow("exported therapies") << true << "Exported Therapies";
        // With no therapies folder, the entry falls back to the program folder (folder("")).
        QTest::newRow("program folder") << false << "";
    }

    void workingDirectoryEntry()
    {
        QFETCH(bool, therapiesExist);
        QFETCH(QString, opened);

        WindowEnvironment environment;
        MainWindow window;
        if (therapiesExist)
            QVERIFY(QDir().mkpath(folder("Exported Therapies")));
        window.findChild<QAction *>("actionOpen_Working_Directory")->trigger();
        QCOMPARE(environment.desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(folder(opened))});
    }

    void documentationEntryOpensTheUserGuide()
    {
        WindowEnvironment environment;
        // The guide is placed in the install folder before the window is built;
        // documentationEntryWithoutTheUserGuide shows the entry hidden when it is absent.
        environment.putInstallFile("Documentation.pdf", "%PDF-1.4");
        MainWindow window;
        QAction *documentation = window.findChild<QAction *>("actionDocumentation");
        QVERIFY(documentation->isVisible());
        QCOMPARE(documentation->shortcut(), QKeySequence(Qt::Key_F1));
        documentation->trigger();
        QCOMPARE(environment.desktop.opened(),
                 QVector<QUrl>{QUrl::fromLocalFile(environment.installFile("Documentation.pdf"))});
    }

    // F1 opens the user guide and Alt+H the Help menu: each key has one owner,
    // so neither is swallowed as ambiguous.
    void keysReachTheirOwners()
    {
        WindowEnvironment environment;
        environment.putInstallFile("Documentation.pdf", "%PDF-1.4");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // F1 opens the guide at once, with no popup involved.
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(environment.desktop.opened(),
                 QVector<QUrl>{QUrl::fromLocalFile(environment.installFile("Documentation.pdf"))});

        QString opened;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = menu->objectName();
                menu->close();
            }
        });
        poll.start(10);
        QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
        // QTRY because the Help menu pops up only once events are processed, where the timer
        // catches it.
        QTRY_COMPARE(opened, QString("menuHelp"));
    }

    void documentationEntryWithoutTheUserGuide()
    {
        WindowEnvironment environment;
        MainWindow window;
        QAction *documentation = window.findChild<QAction *>("actionDocumentation");
        QVERIFY(!documentation->isVisible());
        documentation->trigger();
        QVERIFY(environment.desktop.opened().isEmpty());
    }

    void libraryPdfEntryFollowsItsFile()
    {
        WindowEnvironment environment;
        MainWindow window;
        QAction *codex = window.findChild<QAction *>("actionDOZU_Codex");
        QVERIFY(!codex->isVisible());
        // The PDF is written after the window is built; the entry becomes visible only after
        // CheckForDocumentation checks again.
        WindowEnvironment::writeFile(folder("Exported Documents") + "DOZU.pdf", "%PDF-1.4");
        window.CheckForDocumentation();
        QVERIFY(codex->isVisible());
    }

    // Where the desktop has no opener, or the one it starts fails a moment
    // later, the user is told what could not be opened and where it lies.
    void aFailedOpenSaysWhatAndWhere_data()
    {
        QTest::addColumn<QString>("entry"); // a folder menu entry's text, or an action's name
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("place"); // in the program folder; "install": the install folder
        QTest::addColumn<QString>("file");  // in that place; empty: the folder itself
        QTest::addColumn<bool>("later");    // the opener starts, then fails

        const QString therapies = "Exported Therapies";
        const QString documents = "Exported Documents";
        const QString aFolder = "The folder";
        const struct
        {
            const char *name;
            QString entry, what, place, file;
        } rows[] = {
            {"main folder", "Open Main Zelvan Directory", aFolder, QString(), QString()},
            {"exported therapies", "Open Exported Therapy Directory", aFolder, therapies,
             QString()},
            {"exported documents", "Open Exported Documents Directory", aFolder, documents,
             QString()},
            {"exported appointments", "Open Exported Appointments Directory", aFolder,
             "Exported Appointments", QString()},
            {"working directory", "actionOpen_Working_Directory", aFolder, therapies, QString()},
            {"user guide", "actionDocumentation", "The user guide", "install", "Documentation.pdf"},
            {"library document", "actionDOZU_Codex", "The DOZU document", documents, "DOZU.pdf"},
            // The open at the end of the library's export to PDF.
            {"library export", "finishedPrinting", "The DOZU document", documents, "DOZU.pdf"},
        };
        // Each of the eight rows is used twice, e.g. "user guide, no opener" and "user guide,
        // fails later", giving sixteen cases.
        for (const auto &row : rows)
            for (const bool later : {false, true})
                QTest::newRow(qPrintable(QString::fromLatin1(row.name) +
                                         (later ? ", fails later" : ", no opener")))
                    << row.entry << row.what << row.place << row.file << later;
    }

    void aFailedOpenSaysWhatAndWhere()
    {
        QFETCH(QString, entry);
        QFETCH(QString, what);
        QFETCH(QString, place);
        QFETCH(QString, file);
        QFETCH(bool, later);

        WindowEnvironment environment;
        environment.putInstallFile("Documentation.pdf", "%PDF-1.4");
        // "install" resolves inside the install folder; any other place is a program subfolder,
        // e.g. "Exported Documents" with "DOZU.pdf" gives path()+"/Exported Documents/DOZU.pdf",
        // and the main-folder row gives path()+"/".
        const QString path =
            place == "install" ? environment.installFile(file) : folder(place) + file;
        MainWindow window;
        // Every folder and the DOZU file exist, so each entry has its menu item and a real target,
        // and only the desktop's failure can stop the open.
        for (const QString &name :
             QStringList{"Exported Therapies", "Exported Documents", "Exported Appointments"})
            QVERIFY(QDir().mkpath(folder(name)));
        WindowEnvironment::writeFile(folder("Exported Documents") + "DOZU.pdf", "%PDF-1.4");
        window.InitOpenMenuElements();
        // Only one failure mode is on in each case: the open fails at once for "no opener", or
        // fails after starting for "fails later".
        environment.desktop.failOpens(!later);
        environment.desktop.failOpensLater(later);
        // Clears earlier boxes so that the counts below see only the warning from this open.
        environment.boxes.clear();

        if (entry == "finishedPrinting") {
            window.finishedPrinting(true, QString());
        } else {
            // entry is either an action's object name or a menu item's text; a matching menu text
            // takes the place of the findChild result.
            QAction *action = window.findChild<QAction *>(entry);
            for (QAction *item : folderMenu(window)->actions())
                if (item->text() == entry)
                    action = item;
            QVERIFY(action);
            action->trigger();
        }

        // The open is still attempted with the full path, whichever way it fails.
        QCOMPARE(environment.desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(path)});
        // An immediate failure warns before trigger returns; a late one has shown nothing yet, and
        // QTRY then waits for its single box.
        QCOMPARE(environment.boxes.count(), later ? 0 : 1);
        QTRY_COMPARE(environment.boxes.count(), 1);
        const MessageBoxes::Box box = environment.boxes.last();
        QCOMPARE(box.title, QString("Could Not Open"));
        QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
        QVERIFY2(box.text.startsWith(what + " could not be opened"), qPrintable(box.text));
        // The warning ends with the path on its own line, in the platform's native separators.
        QVERIFY2(box.text.endsWith("\n" + QDir::toNativeSeparators(path)), qPrintable(box.text));
    }
};

QTEST_MAIN(TestFolderMenu)
#include "test_foldermenu.moc"
