/*
 * A Qt Test suite that lays out fake leftovers under a fresh temporary home folder and a fake
 * system drive root inside it, then checks ParvexLeftovers and the RemoveParvexTMX dialog. The
 * checks cover name matching, the store search and its limits, the dialog's four indicators and
 * labels, the confirmation box and what the cleanup deletes or keeps. Every test makes its files
 * before it builds the dialog, because indicators and labels are read straight after construction
 * with no refresh. init makes the home first, then the drive rooted inside it, then the
 * message-box fake, and cleanup releases them in reverse order.
 */
#include "ParvexLeftovers.h"
#include "RemoveParvexTMX.h"

#include "FakeFileRemover.h"
#include "FakeMessageBoxes.h"
#include "FakeSystemDrive.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Paths relative to the home folder; Store and StartMenu are folders and Desktop is a single file.
const QString Store = QStringLiteral("/AppData/Local/Apps");
const QString StartMenu =
    QStringLiteral("/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/PRV");
const QString Desktop = QStringLiteral("/Desktop/Parvex TMX.appref-ms");

// Makes the parent folders, then writes exactly size bytes of 'p'. It returns false when the open
// fails or the write comes up short, so the caller's QVERIFY catches it. For example, 2048 gives a
// 2048-byte file.
bool makeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(QByteArray(int(size), 'p')) == size;
}

// Reads indicator label_PhaseN by comparing its pixmap's image with each of the four resource
// icons, and returns the first match. "?" means no icon matched, so a failed QCOMPARE prints a
// readable value.
QString colour(const RemoveParvexTMX &dialog, int item)
{
    const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("label_Phase%1").arg(item));
    const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
    for (const char *name : {"Clear", "Red", "Green", "Yellow"}) {
        if (shown ==
            QPixmap(QStringLiteral(":/assets/Icon_Transparent_%1.png").arg(name)).toImage())
            return QString::fromLatin1(name);
    }
    return QStringLiteral("?");
}

// Indicators 1 to 4 in order. The detection rows tie 1 to the working folder, 2 to store entries
// and 4 to the desktop file.
QStringList colours(const RemoveParvexTMX &dialog)
{
    return {colour(dialog, 1), colour(dialog, 2), colour(dialog, 3), colour(dialog, 4)};
}

QString text(const RemoveParvexTMX &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

// The removal tool, with temporary folders as the system drive's root and the
// home folder, and boxes answered by the test.
class TestParvexRemoval : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Supplies root(). boxes records every message box and hands out the queued answers (count,
    // last, answerNext).
    std::unique_ptr<FakeSystemDrive> drive;
    std::unique_ptr<FakeMessageBoxes> boxes;

    // Callers append names directly, as in root() + "Parvex-TMX", so the root given in init ends
    // with a slash.
    QString root() const { return drive->rootPath(); }
    // relative must start with a slash, as every constant above does.
    QString at(const QString &relative) const { return home->path() + relative; }

    // Other applications of the store, which must never be touched: among
    // them a plug-in named like the product inside another application's
    // entry, and a look-alike entry of another maker.
    static QStringList otherApplicationPaths()
    {
        // Relative to Store. None of these parent folders is product-named by the rules tested in
        // entryNames, and the last one sits beside "2.0" rather than under it.
        return {"/2.0/AB12/CD34/othe..tion_0000_0001.0000_aa/Other.exe",
                "/2.0/AB12/CD34/othe..tion_0000_0001.0000_aa/Parvex-TMX.dll",
                "/2.0/AB12/CD34/othe..tion_0000_0001.0000_aa/plugins/Parvex-TMX/x.dll",
                "/2.0/AB12/CD34/parv..tion_0000_0002.0000_bb/Unknown.exe",
                "/2.0/AB12/CD34/ParvexTMXtra_1.0/Tool.exe",
                "/2.0/AB12/CD34/Parvex-TMX Companion by OtherCo/Companion.exe",
                "/2.0/Data/settings.dat",
                "/Tools/Parvex-TMX.exe"};
    }

    // Each file is 10 bytes. A failing QVERIFY returns only from this helper, but the test is
    // still recorded as failed.
    void putOtherApplications()
    {
        for (const QString &path : otherApplicationPaths())
            QVERIFY(makeFile(at(Store + path), 10));
    }

    // Absolute paths, used to check that every one of them survives a removal.
    QStringList otherApplicationFiles() const
    {
        QStringList files;
        for (const QString &path : otherApplicationPaths())
            files << at(Store + path);
        return files;
    }

    // The sizes feed the confirmation numbers: folder 2048+1024 = 3072 bytes (3.00 KB), store
    // entry 1024, menu link 100, desktop 200. That is 4396 bytes in all, which is 4.29 KB.
    void putEverything()
    {
        QVERIFY(makeFile(root() + "Parvex-TMX/bin/parvex.exe", 2048));
        QVERIFY(makeFile(root() + "Parvex-TMX/.settings", 1024));
        QVERIFY(
            makeFile(at(Store + "/2.0/AB12/CD34/parvex-tmx_1.0.0.0_cafe/Parvex-TMX.exe"), 1024));
        QVERIFY(makeFile(at(StartMenu + "/Parvex TMX.lnk"), 100));
        QVERIFY(makeFile(at(Desktop), 200));
        putOtherApplications();
    }

private Q_SLOTS:
    // The home must exist first because the drive's root lies inside it. The root folder is made
    // here so the drive starts with an existing root.
    void init()
    {
        home = std::make_unique<TempHome>();
        drive = std::make_unique<FakeSystemDrive>(home->path() + "/drive/");
        QVERIFY(QDir().mkpath(root()));
        boxes = std::make_unique<FakeMessageBoxes>();
    }
    // Reverse order of creation, so the fakes go before the temporary folders they point into.
    void cleanup()
    {
        boxes.reset();
        drive.reset();
        home.reset();
    }

    // The rows pin down the name rule. Any case of the exact name matches. So does the name
    // followed by dot suffixes (".exe", ".exe.manifest") or by an underscore, version and hash. A
    // blank, another word after a dot or underscore, a longer word, a missing hyphen or a leading
    // prefix do not match.
    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("product");
        QTest::newRow("the name itself") << "Parvex-TMX" << true;
        QTest::newRow("any case") << "parvex-tmx" << true;
        QTest::newRow("a program file") << "Parvex-TMX.exe" << true;
        QTest::newRow("a store folder") << "parvex-tmx_1.0.0.0_0123456789abcdef" << true;
        QTest::newRow("its manifest") << "Parvex-TMX.exe.manifest" << true;
        QTest::newRow("with a blank") << "Parvex-TMX Data" << false;
        QTest::newRow("a look-alike of another maker")
            << "Parvex-TMX Companion by OtherCo" << false;
        QTest::newRow("another word after a dot") << "Parvex-TMX.Companion" << false;
        QTest::newRow("another word after an underscore") << "Parvex-TMX_Companion" << false;
        QTest::newRow("a longer word") << "Parvex-TMXtra" << false;
        QTest::newRow("shortened by the store") << "parv..tion_0000_0001.0000_aa" << false;
        QTest::newRow("without the hyphen") << "ParvexTMX" << false;
        QTest::newRow("inside another name") << "Not-Parvex-TMX" << false;
    }
    // Runs the static check alone, with no files involved.
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, product);
        QCOMPARE(ParvexLeftovers::isProductEntryName(name), product);
    }

    // The "present" keys are turned into files by detection(). The sizes chosen there give the
    // expected space strings.
    void detection_data()
    {
        QTest::addColumn<QStringList>(
            "present"); // "folder", "entries", "menu", "desktop", "others"
        QTest::addColumn<QStringList>("indicators");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("space");

        // Shared by every row where nothing counts as detected. A desktop file alone still turns
        // indicator 4 red but leaves this status and "No Space Wasted".
        const QString clean = "Parvex-TMX was not detected your system is clean";
        QTest::newRow("nothing") << QStringList() << QStringList{"Clear", "Clear", "Clear", "Clear"}
                                 << clean << "No Space Wasted";
        QTest::newRow("only the desktop file")
            << QStringList{"desktop"} << QStringList{"Clear", "Clear", "Clear", "Red"} << clean
            << "No Space Wasted";
        // 2048 + 1024 = 3072 bytes, shown as 3.00 KB.
        QTest::newRow("only the working folder")
            << QStringList{"folder"} << QStringList{"Red", "Clear", "Clear", "Clear"}
            << "Left over directories of Parvex-TMX was detected on your system"
            << "Wasting 3.00 KB of Hard-drive space...";
        // 1024 + 512 = 1536 bytes, shown as 1.50 KB.
        QTest::newRow("only store entries")
            << QStringList{"entries"} << QStringList{"Clear", "Red", "Clear", "Clear"}
            << "Application directory of Parvex-TMX was detected on your system"
            << "Wasting 1.50 KB of Hard-drive space...";
        // 3072 + 1536 = 4608 bytes = 4.50 KB. The menu link and desktop file (300 bytes) are not
        // in the space label, unlike the confirmation total.
        QTest::newRow("everything")
            << QStringList{"folder", "entries", "menu", "desktop", "others"}
            << QStringList{"Red", "Red", "Red", "Red"} << "Parvex-TMX was detected on your system"
            << "Wasting 4.50 KB of Hard-drive space...";
        // Files of other applications, including product-named ones inside them, light no
        // indicator.
        QTest::newRow("other applications only")
            << QStringList{"others"} << QStringList{"Clear", "Clear", "Clear", "Clear"} << clean
            << "No Space Wasted";
    }
    void detection()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, indicators);
        QFETCH(QString, status);
        QFETCH(QString, space);
        if (present.contains("folder")) {
            QVERIFY(makeFile(root() + "Parvex-TMX/bin/parvex.exe", 2048));
            QVERIFY(makeFile(root() + "Parvex-TMX/.settings", 1024));
        }
        if (present.contains("entries")) {
            // One entry sits at the applications' level and one is a manifest inside a generated
            // folder, so both store levels are covered.
            QVERIFY(
                makeFile(at(Store + "/2.0/AB12/CD34/parvex-tmx_1.0_cafe/Parvex-TMX.exe"), 1024));
            QVERIFY(makeFile(at(Store + "/2.0/AB12/Parvex-TMX.manifest"), 512));
        }
        if (present.contains("menu"))
            QVERIFY(makeFile(at(StartMenu + "/Parvex TMX.lnk"), 100));
        if (present.contains("desktop"))
            QVERIFY(makeFile(at(Desktop), 200));
        if (present.contains("others"))
            putOtherApplications();

        RemoveParvexTMX dialog;
        QCOMPARE(dialog.windowTitle(), QString("Remove Parvex-TMX"));
        QCOMPARE(colours(dialog), indicators);
        QCOMPARE(text(dialog, "label_Status"), status);
        QCOMPARE(text(dialog, "label_SpaceUsed"), space);
    }

    // The store's own folders are "2.0", "2.0/Data" and two levels of
    // generated short names below each; the level below those holds the
    // applications' entries, and a folder there is an application's own,
    // however short its name. A product-named file inside one stays.
    void storeEntriesFoundOnlyAtTheStoresOwnLevels_data()
    {
        // A path below Store, without its leading slash.
        QTest::addColumn<QString>("file");  // made in the store
        QTest::addColumn<QString>("entry"); // the entry found, or empty

        QTest::newRow("a version folder among the applications")
            << "2.0/AB12/CD34/parvex-tmx_1.0.0.0_cafe/Parvex-TMX.exe"
            << "2.0/AB12/CD34/parvex-tmx_1.0.0.0_cafe";
        QTest::newRow("its data among the applications' data")
            << "2.0/Data/AB12/CD34/parvex-tmx_1.0.0.0_cafe/Data/user.config"
            << "2.0/Data/AB12/CD34/parvex-tmx_1.0.0.0_cafe";
        // The store's folder names are read in any case, as the system
        // that makes them does.
        QTest::newRow("its data in a lower-case data folder")
            << "2.0/data/AB12/CD34/parvex-tmx_1.0.0.0_cafe/Data/user.config"
            << "2.0/data/AB12/CD34/parvex-tmx_1.0.0.0_cafe";
        // Here the product-named file itself sits at the entries' level, so the file is the entry.
        QTest::newRow("its data in an upper-case data folder")
            << "2.0/DATA/AB12/CD34/Parvex-TMX.exe"
            << "2.0/DATA/AB12/CD34/Parvex-TMX.exe";
        // A product-named file directly inside a generated folder is found as itself.
        QTest::newRow("a program file in a generated folder") << "2.0/AB12/Parvex-TMX.exe.manifest"
                                                              << "2.0/AB12/Parvex-TMX.exe.manifest";

        // Another application's folders with short names.
        QTest::newRow("a library in a short-named application")
            << "2.0/ABCD1234.XYZ/EFGH5678.UVW/OtherCo/Parvex-TMX.dll"
            << "";
        QTest::newRow("a manifest in a short-named application")
            << "2.0/ABCD1234.XYZ/EFGH5678.UVW/OtherCo/Parvex-TMX.exe.manifest"
            << "";
        QTest::newRow("a short-named application's data")
            << "2.0/Data/AB12/CD34/OtherCo/Parvex-TMX.exe"
            << "";
        QTest::newRow("a generated-looking folder inside the data")
            << "2.0/Data/AB12/CD34/EF56/Parvex-TMX.exe"
            << "";
        // Names too long to be generated by the store, at every level.
        QTest::newRow("a long-named application") << "2.0/AB12/CD34/OtherCoCompanion/Parvex-TMX.exe"
                                                  << "";
        QTest::newRow("a long name below the version") << "2.0/OtherCoCompanion/Parvex-TMX.exe"
                                                       << "";
        QTest::newRow("a long name below a generated folder")
            << "2.0/AB12/OtherCoCompanion/Parvex-TMX.exe"
            << "";
        QTest::newRow("a long name below the data folder")
            << "2.0/Data/OtherCoCompanion/Parvex-TMX.exe"
            << "";
        QTest::newRow("a long extension") << "2.0/AB12.CDEF/Parvex-TMX.exe"
                                          << "";
        QTest::newRow("beside the version") << "Tools/Parvex-TMX.exe"
                                            << "";
    }
    // remove(AppEntries) must report true even when nothing was found. The made file must vanish
    // exactly when it was an entry, and the Store folder itself always stays.
    void storeEntriesFoundOnlyAtTheStoresOwnLevels()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        const QString made = at(Store + "/" + file);
        QVERIFY(makeFile(made, 10));
        const ParvexLeftovers leftovers = ParvexLeftovers::ofThisComputer();
        const QStringList expected =
            entry.isEmpty() ? QStringList() : QStringList{at(Store + "/" + entry)};

        QCOMPARE(leftovers.appEntries(), expected);
        QCOMPARE(leftovers.exists(ParvexLeftovers::AppEntries), !entry.isEmpty());
        QCOMPARE(leftovers.remove(ParvexLeftovers::AppEntries), true);
        QCOMPARE(QFileInfo::exists(made), entry.isEmpty());
        QVERIFY(QFileInfo(at(Store)).isDir());
    }

    // The search goes through the store's own folders only: never through a
    // link to a folder, wherever it leads.
    void theStoreSearchNeverFollowsAFolderLink_data()
    {
        // Where under Store the link replaces a real folder.
        QTest::addColumn<QString>("linkAt");
        QTest::newRow("the version folder") << "/2.0";
        QTest::newRow("a generated folder") << "/2.0/AB12";
        QTest::newRow("the data folder") << "/2.0/Data";
    }
    // The product-looking entry lives outside the store, reachable only through the link.
    // Searching, detecting and clicking cleanup must all leave it alone, with no box shown.
    void theStoreSearchNeverFollowsAFolderLink()
    {
        QFETCH(QString, linkAt);
        const QString outside = home->path() + "/elsewhere";
        const QString theirs = outside + "/CD34/parvex-tmx_1.0_cafe/Parvex-TMX.exe";
        QVERIFY(makeFile(theirs, 1024));
        // Makes the link's parent so QFile::link has a folder to create it in.
        QVERIFY(QDir().mkpath(QFileInfo(at(Store + linkAt)).path()));
        QVERIFY(QFile::link(outside, at(Store + linkAt)));

        QCOMPARE(ParvexLeftovers::ofThisComputer().appEntries(), QStringList());
        RemoveParvexTMX dialog;
        QCOMPARE(colours(dialog), (QStringList{"Clear", "Clear", "Clear", "Clear"}));
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();
        QCOMPARE(boxes->count(), 0);
        QVERIFY(QFileInfo::exists(theirs));
    }

    // A plain file at the drive's root named like the product's folder is
    // none of its leftovers: not found, not reported, not deleted.
    void aPlainFileAtTheRootIsNoLeftover()
    {
        // The name matches the product folder, but a plain file must keep all four indicators
        // clear and survive the click.
        QVERIFY(makeFile(root() + "Parvex-TMX", 100));
        RemoveParvexTMX dialog;
        QCOMPARE(colours(dialog), (QStringList{"Clear", "Clear", "Clear", "Clear"}));
        QCOMPARE(text(dialog, "label_Status"),
                 QString("Parvex-TMX was not detected your system is clean"));
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();
        QCOMPARE(boxes->count(), 0);
        QVERIFY(QFileInfo(root() + "Parvex-TMX").isFile());
    }

    // Confirming with Yes must delete each product item and keep everything listed in
    // otherApplicationPaths.
    void removesAfterConfirmationAndNothingElse()
    {
        putEverything();
        RemoveParvexTMX dialog;
        boxes->answerNext(QMessageBox::Yes);
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();

        // Exactly one question, defaulting to No, so an unanswered box deletes nothing.
        QCOMPARE(boxes->count(), 1);
        const auto question = boxes->last();
        QCOMPARE(question.title, QString("Confirm Removal"));
        QCOMPARE(question.defaultButton, QMessageBox::No);
        // The paths are compared in native separators and HTML-escaped form, as they appear in the
        // box text.
        for (const QString &path :
             {root() + "Parvex-TMX", at(Store + "/2.0/AB12/CD34/parvex-tmx_1.0.0.0_cafe"),
              at(StartMenu), at(Desktop)})
            QVERIFY2(question.text.contains(QDir::toNativeSeparators(path).toHtmlEscaped()),
                     qPrintable(path));
        // Per-item size of the working folder, 3072 bytes, and the overall 4396 bytes from
        // putEverything.
        QVERIFY(question.text.contains("(3.00 KB)"));
        QVERIFY(question.text.contains("4.29 KB in all"));

        QCOMPARE(colours(dialog), (QStringList{"Green", "Green", "Green", "Green"}));
        QCOMPARE(text(dialog, "label_Status"),
                 QString("Parvex-TMX was successfully removed from your system"));
        QCOMPARE(text(dialog, "label_SpaceUsed"), QString("No Space Wasted"));
        QVERIFY(!QFileInfo::exists(root() + "Parvex-TMX"));
        QVERIFY(!QFileInfo::exists(at(StartMenu)));
        // Only the product's own PRV folder goes; its parent Programs folder is kept.
        QVERIFY(QFileInfo(at(StartMenu)).dir().exists()); // Programs stays
        QVERIFY(!QFileInfo::exists(at(Desktop)));
        QVERIFY(QFileInfo(at(Store)).isDir());
        for (const QString &file : otherApplicationFiles())
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }

    // With no answer queued, the fake returns the default No, so files, indicators and status all
    // stay as detected.
    void answeringNoTouchesNothing()
    {
        putEverything();
        RemoveParvexTMX dialog;
        dialog.findChild<QPushButton *>("button_DoCleanup")->click(); // default: No
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(colours(dialog), (QStringList{"Red", "Red", "Red", "Red"}));
        QVERIFY(QFileInfo::exists(root() + "Parvex-TMX/bin/parvex.exe"));
        QVERIFY(QFileInfo::exists(at(StartMenu + "/Parvex TMX.lnk")));
        QVERIFY(QFileInfo::exists(at(Desktop)));
        QCOMPARE(text(dialog, "label_Status"), QString("Parvex-TMX was detected on your system"));
    }

    // One refused file inside the working folder turns only indicator 1 yellow. The status and
    // space label then point to the yellow indicators instead of claiming success.
    void whatCannotBeDeletedTurnsYellow()
    {
        putEverything();
        QVERIFY(makeFile(root() + "Parvex-TMX/in use.dat", 10));
        // Must live until after the click, because the refusal applies while the dialog deletes.
        FakeFileRemover remover;
        remover.refuse(root() + "Parvex-TMX/in use.dat");
        RemoveParvexTMX dialog;
        boxes->answerNext(QMessageBox::Yes);
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();

        QCOMPARE(colours(dialog), (QStringList{"Yellow", "Green", "Green", "Green"}));
        QCOMPARE(text(dialog, "label_Status"),
                 QString("Some parts of Parvex-TMX was not removed from your system"));
        QCOMPARE(text(dialog, "label_SpaceUsed"), QString("See Yellow Indicators"));
        // Everything else in the folder went; the folder stays with the one file.
        QCOMPARE(QDir(root() + "Parvex-TMX")
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"in use.dat"});
    }

    // A folder link inside the working folder, a desktop entry that is a link to a file, and a
    // product-named link at the store root all point outside. Removal must delete the links and
    // leave their targets.
    void linksOutOfAnItemAreDeletedAsLinks()
    {
        const QString outside = home->path() + "/precious";
        QVERIFY(makeFile(outside + "/client notes.txt", 500));
        QVERIFY(makeFile(home->path() + "/elsewhere.appref-ms", 300));
        QVERIFY(makeFile(root() + "Parvex-TMX/readme.txt", 100));
        QVERIFY(QFile::link(outside, root() + "Parvex-TMX/shared"));
        QVERIFY(QDir().mkpath(at("/Desktop")));
        QVERIFY(QFile::link(home->path() + "/elsewhere.appref-ms", at(Desktop)));
        QVERIFY(QDir().mkpath(at(Store)));
        QVERIFY(QFile::link(outside, at(Store + "/Parvex-TMX")));

        // Only readme.txt's 100 bytes count. The 500-byte target behind both folder links is not
        // measured, and the desktop link is not part of the space label anyway.
        RemoveParvexTMX dialog;
        // The link's target takes no space of the product's.
        QCOMPARE(text(dialog, "label_SpaceUsed"),
                 QString("Wasting 100.00 Bytes of Hard-drive space..."));
        boxes->answerNext(QMessageBox::Yes);
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();

        QCOMPARE(text(dialog, "label_Status"),
                 QString("Parvex-TMX was successfully removed from your system"));
        QVERIFY(!QFileInfo::exists(root() + "Parvex-TMX"));
        QVERIFY(!QFileInfo(at(Desktop)).isSymLink());
        QVERIFY(!QFileInfo(at(Store + "/Parvex-TMX")).isSymLink());
        QVERIFY(QFileInfo::exists(outside + "/client notes.txt"));
        QVERIFY(QFileInfo::exists(home->path() + "/elsewhere.appref-ms"));
    }

    // With nothing found, no question is asked. The dialog still reports success with clear
    // indicators.
    void withNothingThereTheButtonOnlyReports()
    {
        RemoveParvexTMX dialog;
        dialog.findChild<QPushButton *>("button_DoCleanup")->click();
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(colours(dialog), (QStringList{"Clear", "Clear", "Clear", "Clear"}));
        QCOMPARE(text(dialog, "label_Status"),
                 QString("Parvex-TMX was successfully removed from your system"));
        QCOMPARE(text(dialog, "label_SpaceUsed"), QString("No Space Wasted"));
    }

    // A new dialog per button, each shown first, so hiding can be checked for both.
    void doneAndCloseBothClose()
    {
        for (const char *name : {"button_Done", "button_Close"}) {
            RemoveParvexTMX dialog;
            dialog.show();
            dialog.findChild<QPushButton *>(QLatin1String(name))->click();
            QVERIFY(!dialog.isVisible());
        }
    }
};

// Builds the application object and runs each private slot as a test, with init before it and
// cleanup after it.
QTEST_MAIN(TestParvexRemoval)
#include "test_parvexremoval.moc"
