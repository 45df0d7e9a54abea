/*
 * Tests the two tray balloons MainWindow raises: the warning when the program folder grows beyond
 * the size chosen in settings, and the notice offering removal when the other product's folder
 * sits at the drive's root. Tests grow the folder to an exact byte count with a padding file, then
 * call GetWorkingDirSizeUsed or checkForParvexTMX directly instead of waiting for timers. The
 * balloons, their click handler and the tray's visibility are read back from the tray fake in
 * WindowEnvironment. A later balloon replaces the earlier one's click handler, and the handler
 * does not outlive the window.
 */
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

// The tray balloons: the disk-usage warning and the other-product notice.
class TestTrayNotices : public QObject
{
    Q_OBJECT

private:
    // Makes the program folder exactly `total` bytes big with a sparse file,
    // so that gigabytes cost no disk space.
    static bool growProgramFolderTo(qint64 total)
    {
        // Removes any earlier padding first so its size is not counted. Example: a 1000-byte
        // folder grown to 1 GiB + 1 gets padding of 1 GiB + 1 − 1000 bytes. A target smaller than
        // the folder already is makes `rest` negative and returns false without opening the file.
        const QString padding = ProgramFolder::filePath("padding.bin");
        QFile::remove(padding);
        const qint64 rest = total - dirSize(ProgramFolder::path());
        QFile file(padding);
        return rest >= 0 && file.open(QIODevice::WriteOnly) && file.resize(rest);
    }

    // Sums only file sizes, hidden and system files included, through all subfolders; folders
    // themselves add nothing.
    static qint64 dirSize(const QString &path)
    {
        qint64 total = 0;
        QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        return total;
    }

private Q_SLOTS:
    void diskUsageWarning_data()
    {
        // The size index and the notify flag are given as the strings written into the settings
        // file.
        QTest::addColumn<QString>("diskSize");
        QTest::addColumn<QString>("notify");
        QTest::addColumn<qint64>("folderSize");
        QTest::addColumn<QString>("warning"); // empty: none

        const qint64 GiB = 1024LL * 1024 * 1024;
        // The limits are strict: a folder of exactly the limit raises no warning, and one byte
        // more does. Index "0" stands for 1 GiB, "3" for 4 GiB.
        QTest::newRow("1 GiB, exactly") << "0"
                                        << "true" << GiB << QString();
        QTest::newRow("1 GiB, one byte over") << "0"
                                              << "true" << GiB + 1 << "1.00 GB";
        QTest::newRow("4 GiB, exactly") << "3"
                                        << "true" << 4 * GiB << QString();
        QTest::newRow("4 GiB, one byte over") << "3"
                                              << "true" << 4 * GiB + 1 << "4.00 GB";
        // An index the file cannot hold reads as the default, 4 GiB.
        QTest::newRow("unknown index, 1 GiB over") << "9"
                                                   << "true" << GiB + 1 << QString();
        // A folder 1 GiB over the 1 GiB limit stays silent under the default, while one byte over
        // 4 GiB warns with the 4 GiB text.
        QTest::newRow("unknown index, 4 GiB over") << "9"
                                                   << "true" << 4 * GiB + 1 << "4.00 GB";
        // Index "6" with 15 GiB in use stays silent.
        QTest::newRow("20 GiB, well below") << "6"
                                            << "true" << 15 * GiB << QString();
        // With notification off, even 3 GiB raises nothing.
        QTest::newRow("warning off") << "0"
                                     << "false" << 3 * GiB << QString();
    }

    void diskUsageWarning()
    {
        QFETCH(QString, diskSize);
        QFETCH(QString, notify);
        QFETCH(qint64, folderSize);
        QFETCH(QString, warning);

        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({{"DiskSize", diskSize}, {"NotifyDiskUsage", notify}});
        MainWindow window;
        // The folder is grown only after construction, so the start itself does not add to the
        // balloon count.
        QVERIFY(growProgramFolderTo(folderSize));
        // The padding must have produced the exact size, or the threshold rows would test nothing.
        QCOMPARE(dirSize(ProgramFolder::path()), folderSize);

        window.GetWorkingDirSizeUsed();
        if (warning.isEmpty()) {
            QVERIFY(environment.tray.balloons().isEmpty());
            return;
        }
        QCOMPARE(environment.tray.balloons().size(), 1);
        const auto balloon = environment.tray.lastBalloon();
        QCOMPARE(balloon.title, QStringLiteral("Zelvan"));
        // The warning names the limit it passed, not the size in use.
        QCOMPARE(balloon.message,
                 "The working directory is using over \n" + warning + " of Hard-drive space...");
        QCOMPARE(balloon.icon, QSystemTrayIcon::Warning);
        QCOMPARE(balloon.milliseconds, 10000);
    }

    void startIsQuietBeforeTheTrayIsShown()
    {
        // Settings are applied before the tray shows, so the first warning
        // comes from the delayed check, not from the constructor.
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({{"DiskSize", "0"}});
        // Here the folder is already over 1 GiB before the window exists.
        QVERIFY(growProgramFolderTo(1024LL * 1024 * 1024 + 1));
        MainWindow window;
        QVERIFY(environment.tray.isVisible());
        QCOMPARE(environment.tray.iconPath(), QStringLiteral(":/assets/Zelvan.png"));
        QCOMPARE(environment.tray.toolTip(), QStringLiteral("Zelvan"));
        // The constructor raised no balloon even though the limit is passed.
        QVERIFY(environment.tray.balloons().isEmpty());
        window.GetWorkingDirSizeUsed();
        // The first explicit check raises the only warning.
        QCOMPARE(environment.tray.balloons().size(), 1);
    }

    void otherProductNotice()
    {
        WindowEnvironment environment;
        MainWindow window;
        QAction *removal = window.findChild<QAction *>("actionRemove_Parvex_TMX_from_your_PC");

        // With nothing at the drive's root, the action stays hidden and no balloon appears.
        window.checkForParvexTMX();
        QVERIFY(!removal->isVisible());
        QVERIFY(environment.tray.balloons().isEmpty());

        // A plain file of that name at the drive's root is none of its
        // leftovers: nothing to offer.
        WindowEnvironment::writeFile(environment.drive.rootPath() + "Parvex-TMX", "left over");
        window.checkForParvexTMX();
        QVERIFY(!removal->isVisible());
        QVERIFY(environment.tray.balloons().isEmpty());
        QVERIFY(QFile::remove(environment.drive.rootPath() + "Parvex-TMX"));

        // Its folder is.
        QVERIFY(QDir().mkpath(environment.drive.rootPath() + "Parvex-TMX"));
        // Only a folder counts: the action shows and a balloon with a click handler appears.
        window.checkForParvexTMX();
        QVERIFY(removal->isVisible());
        QCOMPARE(environment.tray.balloons().size(), 1);
        const auto balloon = environment.tray.lastBalloon();
        QCOMPARE(balloon.title, QStringLiteral("About Parvex-TMX"));
        QCOMPARE(balloon.message, QStringLiteral("Parvex-TMX was found\nconsider removing it ?"));
        QCOMPARE(balloon.icon, QSystemTrayIcon::Warning);
        // This notice stays ten times longer than the disk warning.
        QCOMPARE(balloon.milliseconds, 100000);
        QVERIFY(environment.tray.hasClickHandler());

        QVERIFY(QDir(environment.drive.rootPath() + "Parvex-TMX").removeRecursively());
        // Once the folder is gone, the next check hides the action again.
        window.checkForParvexTMX();
        QVERIFY(!removal->isVisible());
    }

    void diskWarningLeavesTheBalloonWithoutReaction()
    {
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({{"DiskSize", "0"}});
        MainWindow window;
        QVERIFY(QDir().mkpath(environment.drive.rootPath() + "Parvex-TMX"));
        window.checkForParvexTMX();
        QVERIFY(environment.tray.hasClickHandler());

        // A disk warning after the notice takes away the notice's click handler, so clicking the
        // latest balloon does nothing.
        QVERIFY(growProgramFolderTo(1024LL * 1024 * 1024 + 1));
        window.GetWorkingDirSizeUsed();
        QCOMPARE(environment.tray.balloons().size(), 2);
        QVERIFY(!environment.tray.hasClickHandler());
        QVERIFY(!environment.tray.clickBalloon());
    }

    void theTrayLeavesWithTheWindow()
    {
        WindowEnvironment environment;
        {
            MainWindow window;
            QVERIFY(QDir().mkpath(environment.drive.rootPath() + "Parvex-TMX"));
            window.checkForParvexTMX();
        }
        // Destroying the window hides the tray.
        QVERIFY(!environment.tray.isVisible());
        // The handler died with the window: a late click reaches nothing.
        QVERIFY(!environment.tray.clickBalloon());
    }
};

// Runs each private slot as a test under a test application object.
QTEST_MAIN(TestTrayNotices)
#include "test_traynotices.moc"
