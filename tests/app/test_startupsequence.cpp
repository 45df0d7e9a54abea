/*
 * Drives MainWindow's start-up against prepared program folders and checks what each step leaves
 * behind: the files it creates, the library it copies or keeps, the snapshots in the Backup
 * folder, the message boxes WindowEnvironment records, and the state of pages and lists. Each test
 * first builds a fresh WindowEnvironment, then writes settings, libraries or registers into it,
 * and only then constructs MainWindow, whose constructor runs the whole start. A start that must
 * end is confirmed afterwards with endsOnceItsLoopRuns, because a quit request only shows once the
 * event loop runs. The version-check rows point UpdateSource.txt at a local HttpServer.
 */
#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelTestData.h"
#include "DamagedFiles.h"
#include "Database.h"
#include "FakeClock.h"
#include "HttpServer.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "VersionCheck.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Returns the text of one table cell, or an empty string when that cell has no item, so a
// comparison on an empty or short table fails with a readable value rather than dereferencing
// null.
QString cell(const QWidget &window, const QString &table, int row, int column)
{
    const QTableWidgetItem *item = child<QTableWidget>(window, table)->item(row, column);
    return item ? item->text() : QString();
}

QString backupFolder()
{
    // Absolute path of the snapshot folder; the restore offer must name it in native separators.
    return ProgramFolder::filePath("Backup");
}

QStringList snapshots()
{
    // Only plain files count as snapshots; a folder that does not exist gives an empty list, so
    // "no snapshots" and "no folder" read the same.
    return QDir(ProgramFolder::filePath("Backup")).entryList(QDir::Files);
}

LibraryDatabase::Therapy named(const QString &name)
{
    // Builds a library entry whose code and description are both derived from `name`; the "About
    // <name>" description is what the details pane must show when that entry is current.
    return Fixtures::therapy("C" + name, name, {"528"}, "About " + name);
}

} // namespace

// The order in which the main window starts, seen from what each step leaves
// behind: the program folder, the library, the lists, the welcome page and
// the messages.
class TestStartupSequence : public QObject
{
    Q_OBJECT

    // Whether the program asks to end as soon as its event loop runs (a guard
    // ends the loop after 5 s otherwise).
    bool endsOnceItsLoopRuns()
    {
        // Tells apart the two ways exec can return: a quit from the program, or a quit from the
        // guard.
        bool guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&guardFired] {
            guardFired = true;
            QCoreApplication::quit();
        });
        guard.start(5000);
        // Blocks until anything calls quit; if the program asked to end while it was being built,
        // this returns without the guard firing.
        QCoreApplication::exec();
        return !guardFired;
    }

private Q_SLOTS:
    void firstStartOnAnEmptyHome()
    {
        // Here the home is empty apart from the installed library file. The start must create
        // settings, the register and a copy of the library, show the welcome page, and show no
        // message.
        WindowEnvironment env;
        QVERIFY(Fixtures::writeLibrary(env.installFile("iX.zvdb"),
                                       {named("Shipped One"), named("Shipped Two")}));
        MainWindow window;

        // The file name doubles as the failure message, so a missing file is named in the output.
        for (const char *name : {"Settings.ini", "clients.zvdb", "iX.zvdb"})
            QVERIFY2(QFileInfo::exists(ProgramFolder::filePath(name)), name);
        // The register did not exist when the snapshot was due.
        QVERIFY2(snapshots().isEmpty(), qPrintable(snapshots().join(", ")));
        QCOMPARE(child<QStackedWidget>(window, "MainStackWidget")->currentIndex(),
                 int(MainPages::WelcomePage));
        QCOMPARE(child<QTableWidget>(window, "tableClients")->rowCount(), 0);
        // The therapy list shows the copied library, its first row current
        // with its details.
        auto *therapies = child<QTableWidget>(window, "tableTherapyList");
        QCOMPARE(therapies->rowCount(), 2);
        QCOMPARE(therapies->currentRow(), 0);
        QCOMPARE(cell(window, "tableTherapyList", 0, 2), QString("Shipped One"));
        QCOMPARE(child<QTextEdit>(window, "Therapy_Description")->toPlainText(),
                 QString("About Shipped One"));
        // A first start shows no message box at all.
        QCOMPARE(env.boxes.count(), 0);
        QVERIFY(!window.findChild<QAction *>("actionPhotoshoot_Mode")->isVisible());
    }

    // Here settings, an own library and two clients already exist. The installed library must not
    // overwrite the own one, and the existing register gets exactly one snapshot.
    void anExistingHomeKeepsItsLibraryAndIsSnapshot()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        QVERIFY(Fixtures::writeLibrary(env.installFile("iX.zvdb"), {named("Shipped")}));
        ChannelTestData::writeLibrary({named("Own")});
        ChannelTestData::writeClients(
            {{"Zoe", "Zed", "", QImage(), {}}, {"Ann", "Archer", "", QImage(), {}}});
        MainWindow window;

        // Only "Own" is in the library file, so the shipped "Shipped" entry was never copied over
        // it.
        QCOMPARE(Fixtures::libraryNames(ProgramFolder::libraryPath()), QStringList{"Own"});
        QCOMPARE(cell(window, "tableTherapyList", 0, 2), QString("Own"));
        QCOMPARE(snapshots().size(), 1);
        // The first client (by first name) is the current row.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->currentRow(), 0);
        // Column 7 holds the first name: "Ann" was written second but sorts before "Zoe".
        QCOMPARE(cell(window, "tableClients", 0, 7), QString("Ann"));
    }

    void anUnreadableClientDatabaseSaysSoAndQuits()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeLibrary({named("Own")});
        // A folder where the register should be: it exists, so nothing
        // creates it, and it cannot be opened.
        QVERIFY(QDir().mkpath(ProgramFolder::clientDatabasePath()));

        MainWindow window;
        bool told = false;
        // Every shown box is scanned, because other messages may come before the fatal one; once
        // `told` is true it stays true.
        for (const MessageBoxes::Box &box : env.boxes.shown())
            told = told || box.text.startsWith("Zelvan has encountered an unrecoverable issue");
        QVERIFY(told);
        // The remaining steps still ran.
        QCOMPARE(cell(window, "tableTherapyList", 0, 2), QString("Own"));
        // The working indicator is hidden even though the start failed.
        QVERIFY(child<QWidget>(window, "Widget_working")->isHidden());

        QVERIFY(endsOnceItsLoopRuns());
    }

    // A register that is there but damaged is named, left byte for byte as it
    // is, and derives nothing: no snapshot of it, no clean-up of the snapshots
    // that could restore it, no upgrade; then the program ends.
    void aDamagedClientDatabaseIsNamedAndLeftAsItIs_data()
    {
        // Each row is one way to spoil the register, paired with the phrase its message must
        // contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("truncated") << "truncated"
                                   << "damaged";
        QTest::newRow("random bytes") << "random"
                                      << "not an SQLite database";
        QTest::newRow("zero length") << "zero"
                                     << "empty";
        QTest::newRow("wrong tables") << "wrong tables"
                                      << "no Clients table";
        // Here the register is valid but held open by a DamagedFiles::Lock during start-up, so it
        // is reported as a critical error instead of being offered for restore.
        QTest::newRow("locked by another program") << "locked"
                                                   << "Another program";
    }

    void aDamagedClientDatabaseIsNamedAndLeftAsItIs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        WindowEnvironment env;
        // With a 15-day limit, the 40-day-old snapshot below would be removed by any start that
        // carried on.
        env.writeDefaultSettingsWith({{"SnapshotDays", "15"}});
        ChannelTestData::writeLibrary({named("Own")});
        const QString path = ProgramFolder::clientDatabasePath();
        const QMap<QString, DamagedFiles::Kind> kinds = {
            {"truncated", DamagedFiles::Kind::Truncated},
            {"random", DamagedFiles::Kind::RandomBytes},
            {"zero", DamagedFiles::Kind::ZeroLength},
            {"wrong tables", DamagedFiles::Kind::WrongTables}};
        // The locked row writes a valid register and locks it later; the other rows write damaged
        // bytes of the chosen kind.
        if (kind == "locked")
            QVERIFY(DamagedFiles::writeRegister(path));
        else
            QVERIFY(DamagedFiles::write(path, kinds.value(kind)));
        // A snapshot old enough to be cleaned up by a start that went on.
        const QString oldSnapshot =
            ProgramFolder::filePath("Backup/2026-01-01-(Thursday-01-January-2026).zvdb");
        QVERIFY(QDir().mkpath(ProgramFolder::filePath("Backup")));
        // A valid register snapshot; the same call with 3 gives three client rows once restored,
        // as the restore test shows.
        QVERIFY(DamagedFiles::writeRegister(oldSnapshot, 3));
        // Snapshot age comes from creation time, so a file system that records none cannot take
        // part and the row is skipped.
        const QDateTime created = QFileInfo(oldSnapshot).birthTime();
        if (!created.isValid())
            QSKIP("This file system records no creation times");
        // Today becomes creation day + 40; since 40 > 15, the old snapshot is due for clean-up.
        FakeClock clock(created.toLocalTime().date().addDays(40));
        // The register's bytes and the snapshot list are recorded so the end of the test can prove
        // neither changed.
        const QByteArray before = WindowEnvironment::readFile(path);
        const QStringList snapshotsBefore = snapshots();
        // An update waiting for the library is not applied by a start that ends.
        QVERIFY(Fixtures::writeLibrary(ProgramFolder::libraryPath() + ".temp", {named("New")}));

        // The lock exists only for the locked row; for the others the pointer stays null.
        std::unique_ptr<DamagedFiles::Lock> lock;
        if (kind == "locked")
            lock = std::make_unique<DamagedFiles::Lock>(path);
        {
            // With snapshots there, a damaged register offers their restore
            // (No is the default); a locked one is not damaged and gets none.
            MainWindow window;
            // Releases the lock after the constructor has met it, so the later byte read sees a
            // free file; for the other rows this reset does nothing.
            lock.reset();
            // Exactly one box: the critical message for the locked row, the restore question for
            // the others.
            QCOMPARE(env.boxes.count(), 1);
            const MessageBoxes::Box box = env.boxes.last();
            if (kind == "locked") {
                QCOMPARE(box.kind, MessageBoxes::Kind::Critical);
                QVERIFY(box.text.startsWith("Zelvan has encountered an unrecoverable issue"));
            } else {
                QCOMPARE(box.kind, MessageBoxes::Kind::Question);
                QCOMPARE(box.title, QString("Restore Client Database"));
                QCOMPARE(box.defaultButton, QMessageBox::No);
                QVERIFY2(box.text.contains(QDir::toNativeSeparators(backupFolder())),
                         qPrintable(box.text));
            }
            // Both kinds of message name the register's path and the row's problem phrase.
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
            QVERIFY2(box.text.contains(problem), qPrintable(box.text));

            // Runs inside the scope so the window still exists while its quit request is handled.
            QVERIFY(endsOnceItsLoopRuns());
        }
        // After the window is gone: the register is unchanged byte for byte, no SQLite journal was
        // left beside it, no snapshot was added or removed, and the waiting library update is
        // still there.
        QCOMPARE(WindowEnvironment::readFile(path), before);
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        QCOMPARE(snapshots(), snapshotsBefore);
        QVERIFY(QFileInfo::exists(ProgramFolder::libraryPath() + ".temp"));
    }

    // Restoring a snapshot from the offer starts the program with it; a
    // restore that is cancelled ends the start as before.
    void aDamagedClientDatabaseCanBeRestoredAtStart_data()
    {
        // One row restores the snapshot from the dialog; the other cancels the dialog.
        QTest::addColumn<bool>("restore");
        QTest::newRow("a snapshot restored") << true;
        QTest::newRow("the restore cancelled") << false;
    }
    void aDamagedClientDatabaseCanBeRestoredAtStart()
    {
        QFETCH(bool, restore);
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeLibrary({named("Own")});
        const QString path = ProgramFolder::clientDatabasePath();
        // A truncated register triggers the restore question at start.
        QVERIFY(DamagedFiles::write(path, DamagedFiles::Kind::Truncated));
        const QByteArray before = WindowEnvironment::readFile(path);
        const QString name = "2026-01-01-(Thursday-01-January-2026)";
        QVERIFY(QDir().mkpath(backupFolder()));
        // The only snapshot; it holds three clients, whose rows are checked after a restore.
        QVERIFY(DamagedFiles::writeRegister(backupFolder() + "/" + name + ".zvdb", 3));

        // Answers Yes to the restore question ahead of time, because the environment answers boxes
        // instead of showing them.
        env.boxes.answerNext(QMessageBox::Yes);
        QString seen;
        // A zero timer fires inside the next event loop that runs, which is the restore dialog's
        // modal loop during construction; `seen` is captured by reference so the test can read it
        // afterwards.
        QTimer::singleShot(0, [&seen, name, restore] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // If no dialog is modal, `seen` stays empty and the class-name check below fails.
            if (!dialog)
                return;
            seen = QString::fromLatin1(dialog->metaObject()->className());
            if (!restore) {
                child<QPushButton>(*dialog, "pushButton_cancel")->click();
                return;
            }
            auto *list = child<QListWidget>(*dialog, "listWidget_BackupFiles");
            // Selects the item whose text equals the snapshot name exactly; if there is not
            // exactly one, whatever item is already current gets restored.
            const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
            if (items.size() == 1)
                list->setCurrentItem(items.first());
            child<QPushButton>(*dialog, "pushButton_Restore")->click();
        });
        MainWindow window;
        // The restore dialog really opened.
        QCOMPARE(seen, QString("RestoreFromBackup"));
        // The restore question is the only box.
        QCOMPARE(env.boxes.count(), 1);
        // A cancelled restore leaves the damaged register untouched and ends the start, as the
        // no-restore path does.
        if (!restore) {
            QCOMPARE(WindowEnvironment::readFile(path), before);
            QVERIFY(endsOnceItsLoopRuns());
            return;
        }
        // A normal start on the restored register: its clients, today's
        // snapshot of it, the upgraded schema.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->rowCount(), 3);
        // "First1" is the first of the three clients stored in the snapshot.
        QCOMPARE(cell(window, "tableClients", 0, 7), QString("First1"));
        // Two snapshots: the restored file and the one the normal start took of it.
        QCOMPARE(snapshots().size(), 2);
        QCOMPARE(cell(window, "tableTherapyList", 0, 2), QString("Own"));
        // The guard had to fire, so the start carried on.
        QVERIFY(!endsOnceItsLoopRuns());
    }

    // The write-access messages appear when creating or upgrading the
    // register fails.
    void aRegisterThatCannotBeCreatedSaysSoAndQuits()
    {
        // Nothing can be created inside the program folder, so creating the register fails before
        // anything else.
        WindowEnvironment env;
        // A file where the program folder should be: nothing can be created in it.
        WindowEnvironment::writeFile(ProgramFolder::path(), "not a folder");
        MainWindow window;
        // More than one box may appear, but the first must be the creation message.
        QVERIFY(env.boxes.count() >= 1);
        QCOMPARE(env.boxes.shown().first().text,
                 QString("A Problem occured when I tried to create a new client database\n\nDo "
                         "you have write access permissions in target Directory ?"));
        // The generic unrecoverable-issue message must not be shown on top of the creation
        // message.
        for (const MessageBoxes::Box &box : env.boxes.shown())
            QVERIFY2(!box.text.startsWith("Zelvan has encountered"), qPrintable(box.text));
        QVERIFY(endsOnceItsLoopRuns());
    }

    // Here the register opens fine but cannot be upgraded. The start reports that and carries on
    // with the clients it has.
    void aRegisterThatCannotBeUpgradedSaysSoAndStarts()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeClients({{"Ann", "Archer", "", QImage(), {}}});
        {
            // Something else holds the queue table's name, so it cannot be made.
            Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "Fixture");
            // A view with the queue table's name stands in the way of creating that table during
            // the upgrade.
            QVERIFY(db.exec("DROP TABLE ClientsTherapyQueList"));
            QVERIFY(db.exec("CREATE VIEW ClientsTherapyQueList AS SELECT 1 AS HiveID"));
        }
        MainWindow window;
        // The upgrade message is the only box.
        QCOMPARE(env.boxes.count(), 1);
        QCOMPARE(env.boxes.last().text,
                 QString("A Problem occured when I tried to check the client database for "
                         "updates\n\nDo you have write access permissions in target Directory ?"));
        // The client written before is still listed.
        QCOMPARE(cell(window, "tableClients", 0, 7), QString("Ann"));
        // The guard fired, so the start did not end.
        QVERIFY(!endsOnceItsLoopRuns());
    }

    // The copy of a restore cut short is removed at the next start; a file
    // someone named alike stays.
    void leftoversOfARestoreAreRemovedAtStart()
    {
        // Only the copy named with the restoring suffix counts as a leftover of a restore.
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeClients({{"Ann", "Archer", "", QImage(), {}}});
        // The copy named with the restoring suffix is the leftover a restore cut short; its suffix
        // is arbitrary.
        const QString leftover = ProgramFolder::filePath("clients.zvdb.restoring-QwErTy");
        // The similar name with a different suffix must survive.
        const QString kept = ProgramFolder::filePath("clients.zvdb.Backup");
        QVERIFY(QFile::copy(ProgramFolder::clientDatabasePath(), leftover));
        QVERIFY(QFile::copy(ProgramFolder::clientDatabasePath(), kept));
        MainWindow window;
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QFileInfo::exists(kept));
        // The clean-up shows no message.
        QCOMPARE(env.boxes.count(), 0);
    }

    // Here the register is fine but the library is random bytes. One warning names the library and
    // its problem; the clients, the snapshot and the library's bytes stay as they were.
    void aDamagedLibraryIsNamedOnceAndTheClientsStillWork()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeClients({{"Ann", "Archer", "", QImage(), {}}});
        QVERIFY(DamagedFiles::write(ProgramFolder::libraryPath(), DamagedFiles::Kind::RandomBytes));
        const QByteArray before = WindowEnvironment::readFile(ProgramFolder::libraryPath());

        MainWindow window;
        QCOMPARE(env.boxes.count(), 1);
        const MessageBoxes::Box box = env.boxes.last();
        QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(ProgramFolder::libraryPath())),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains("not an SQLite database"), qPrintable(box.text));
        // No therapies are listed from the unreadable library.
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->rowCount(), 0);
        QCOMPARE(cell(window, "tableClients", 0, 7), QString("Ann"));
        // The register's snapshot is still taken.
        QCOMPARE(snapshots().size(), 1);
        QCOMPARE(WindowEnvironment::readFile(ProgramFolder::libraryPath()), before);
    }

    // Each row gives the answer to the update question, the name then listed first, and whether
    // the ".temp" file still waits.
    void aWaitingLibraryUpdateIsOfferedBeforeTheListIsFilled_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("stillWaiting");
        QTest::newRow("yes") << int(QMessageBox::Yes) << "Fresh" << false;
        QTest::newRow("no") << int(QMessageBox::No) << "Old" << true;
    }
    void aWaitingLibraryUpdateIsOfferedBeforeTheListIsFilled()
    {
        QFETCH(int, answer);
        QFETCH(QString, listed);
        QFETCH(bool, stillWaiting);

        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        ChannelTestData::writeLibrary({named("Old")});
        QVERIFY(Fixtures::writeLibrary(ProgramFolder::libraryPath() + ".temp", {named("Fresh")}));
        // Preloads the answer to the update question, which is asked during construction.
        env.boxes.answerNext(QMessageBox::StandardButton(answer));
        MainWindow window;

        // The update question comes first and has Yes as its default.
        QCOMPARE(env.boxes.shown().first().title, QString("Confirm Database Update"));
        QCOMPARE(env.boxes.shown().first().defaultButton, QMessageBox::Yes);
        // The listed name shows whether the update was applied before the list was filled: "Fresh"
        // after Yes, "Old" after No.
        QCOMPARE(cell(window, "tableTherapyList", 0, 2), listed);
        QCOMPARE(QFileInfo::exists(ProgramFolder::libraryPath() + ".temp"), stillWaiting);
        // Neither answer leaves a ".old" file behind.
        QVERIFY(!QFileInfo::exists(ProgramFolder::libraryPath() + ".old"));
    }

    // Every check, at start-up and from the menu, ends on the welcome page
    // with one of its texts.
    void versionCheckOnTheWelcomePage_data()
    {
        // Each row gives the server's status, its body, whether it never answers, the expected
        // welcome-page text, and whether the update button and balloon are offered.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offered");

        const QString unable = "Unable to check for updates at this time";
        // The body "2.10" with a newline is shown as 2.1 and counts as newer than 2.0, so it is
        // read as a trimmed number, not as text.
        QTest::newRow("newer") << 200 << QByteArray("2.10\n") << false
                               << "An update is available - New Version: 2.1 Your Version: 2.0"
                               << true;
        QTest::newRow("same") << 200 << QByteArray("2.0") << false
                              << "Zelvan is currently up to date" << false;
        // A server version lower than the program's own reads as a development build.
        QTest::newRow("older") << 200 << QByteArray("1.9") << false << "Development Test Build"
                               << false;
        // A body that is not a bare number cannot be checked.
        QTest::newRow("html page")
            << 200 << QByteArray("<html><body>2.1</body></html>") << false << unable << false;
        QTest::newRow("not found") << 404 << QByteArray() << false << unable << false;
        // A server that never answers ends in the same text once the 500 ms limit set below runs
        // out.
        QTest::newRow("no answer") << 200 << QByteArray() << true << unable << false;
    }
    void versionCheckOnTheWelcomePage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(QString, text);
        QFETCH(bool, offered);

        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        // Each row serves "/update.txt" in a different way: no answer at all, an HTML 404 error,
        // or the row's body with its status.
        HttpServer server;
        QVERIFY(server.listen());
        if (stall)
            server.stall("/update.txt");
        else if (status == 404)
            server.answerHtmlError("/update.txt", 404);
        else
            server.answer("/update.txt", body, status);
        // Points the program's update source at the local server.
        WindowEnvironment::writeFile(ProgramFolder::filePath("UpdateSource.txt"),
                                     server.address("/").toUtf8() + "\n");

        MainWindow window;
        auto *bar = child<QProgressBar>(window, "progressBar_Update");
        auto *label = child<QLabel>(window, "label_updateStatus");
        auto *button = child<QPushButton>(window, "UpdateBtn");
        // The start-up check is on its way.
        QVERIFY(bar->isVisibleTo(&window));
        QVERIFY(!label->isVisibleTo(&window));
        QVERIFY(!button->isVisibleTo(&window));

        // Checked again from the menu, from another page, with a short time
        // limit.
        window.findChild<VersionCheck *>()->setTimeout(500);
        // Another page is made current first, so the check can be seen returning the window to the
        // welcome page.
        child<QStackedWidget>(window, "MainStackWidget")->setCurrentIndex(MainPages::ClientsPage);
        window.findChild<QAction *>("actionCheck_For_Updates")->trigger();
        QCOMPARE(child<QStackedWidget>(window, "MainStackWidget")->currentIndex(),
                 int(MainPages::WelcomePage));
        QVERIFY(bar->isVisibleTo(&window));
        // A range whose maximum is 0 makes QProgressBar show a busy indicator instead of a
        // percentage.
        QCOMPARE(bar->maximum(), 0);

        // Waits up to 10 s for the check to finish; the stalled row needs the 500 ms limit to have
        // taken effect.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisibleTo(&window), 10000);
        QVERIFY(label->isVisibleTo(&window));
        QCOMPARE(label->text(), text);
        QCOMPARE(button->isVisibleTo(&window), offered);
        // The tray balloon appears exactly when the update button is offered.
        QCOMPARE(env.tray.lastBalloon().title == "Update Zelvan", offered);
        // The request did reach the local server.
        QVERIFY(server.requestedPaths().contains("/update.txt"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, with each _data
// slot supplying rows to the test of the same name.
QTEST_MAIN(TestStartupSequence)
#include "test_startupsequence.moc"
