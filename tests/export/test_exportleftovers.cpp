#include "ExportLeftovers.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using TestFiles::contentOf;
using TestFiles::write;

// What the clean-up at start and at each export takes for the leftovers of an
// export that never ended, and that it takes nothing while an export runs.
class TestExportLeftovers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        home->programFolder();
    }
    void cleanup() { home.reset(); }

    // Only the program's own names of temporary files, where it makes them.
    void leftoverRule_data()
    {
        QTest::addColumn<QString>("path"); // inside the program folder
        QTest::addColumn<bool>("removed");
        QTest::newRow("an export's WAV file") << "temp.exporting-a1B2c3.wav" << true;
        QTest::newRow("the WAV file of earlier versions") << "temp.wav" << true;
        QTest::newRow("an unfinished encoding")
            << "Exported Therapies/Ann Lee/.Ann Lee-(Plan)-00-30-09.k3Qx9a.mp3.part" << true;
        QTest::newRow("in the library therapies' folder")
            << "Exported Therapies/Therapy Export/.(C1)-X-00-01-00.Zz9Zz9.mp3.part" << true;
        QTest::newRow("in a hidden client's folder")
            << "Exported Therapies/.Dot Kim/.-Dot Kim-(Night)-00-01-00.a1B2c3.mp3.part" << true;
        // Hidden files that merely end in ".mp3.part" are someone else's.
        QTest::newRow("a user's hidden .mp3.part file")
            << "Exported Therapies/Ann Lee/.notes.mp3.part" << false;
        QTest::newRow("without the six characters")
            << "Exported Therapies/Ann Lee/.Ann Lee-(Plan)-00-30-09.mp3.part" << false;
        QTest::newRow("a finished export")
            << "Exported Therapies/Ann Lee/Ann Lee-(Plan)-00-30-09.mp3" << false;
        QTest::newRow("a user's own .mp3.part file")
            << "Exported Therapies/Ann Lee/Ann Lee-(Plan)-00-30-09.mp3.part" << false;
        QTest::newRow("a short one") << "Exported Therapies/Ann Lee/x.mp3.part" << false;
        QTest::newRow("nothing before .mp3.part")
            << "Exported Therapies/Ann Lee/.mp3.part" << false;
        QTest::newRow("another .part file") << "Exported Therapies/Ann Lee/notes.part" << false;
        QTest::newRow("one level deeper")
            << "Exported Therapies/Ann Lee/old/.Ann Lee-(Plan)-00-30-09.k3Qx9a.mp3.part" << false;
        QTest::newRow("directly in Exported Therapies")
            << "Exported Therapies/.Ann Lee-(Plan)-00-30-09.k3Qx9a.mp3.part" << false;
        QTest::newRow("seven characters") << "temp.exporting-Backup1.wav" << false;
        QTest::newRow("a user's WAV file") << "my temp.wav" << false;
        QTest::newRow("temp.wav in an export folder")
            << "Exported Therapies/Ann Lee/temp.wav" << false;
    }
    void leftoverRule()
    {
        QFETCH(QString, path);
        QFETCH(bool, removed);
        const QString file = ProgramFolder::filePath(path);
        QVERIFY(write(file, "x"));
        QVERIFY(ExportLeftovers::removeAll());
        QCOMPARE(QFileInfo::exists(file), !removed);
    }

    // A link with a leftover's name goes nowhere, and nothing is removed
    // through a link to a folder.
    void linksAndWhatTheyLeadToStay()
    {
        const QString elsewhere = home->path() + "/elsewhere";
        QVERIFY(write(elsewhere + "/notes.txt", "notes"));
        QVERIFY(write(elsewhere + "/.x.mp3.part", "someone's"));
        const QString wavLink = ProgramFolder::filePath("temp.exporting-a1B2c3.wav");
        const QString folderLink = ProgramFolder::exportedTherapiesPath() + "/Linked";
        QVERIFY(QDir().mkpath(ProgramFolder::exportedTherapiesPath()));
        QVERIFY(QFile::link(elsewhere + "/notes.txt", wavLink));
        QVERIFY(QFile::link(elsewhere, folderLink));
        QVERIFY(ExportLeftovers::removeAll());
        QVERIFY(QFileInfo(wavLink).isSymLink());
        QCOMPARE(contentOf(elsewhere + "/notes.txt"), QByteArray("notes"));
        QCOMPARE(contentOf(elsewhere + "/.x.mp3.part"), QByteArray("someone's"));
    }

    // While an export runs, any file that looks left over may be one it is
    // still writing: nothing goes until it has ended. Each RunningExport and
    // each clean-up opens the lock file for itself, so in one process they
    // meet as two copies of the program would.
    void nothingGoesWhileAnExportRuns()
    {
        const QStringList leftovers{ProgramFolder::filePath("temp.exporting-a1B2c3.wav"),
                                    ProgramFolder::exportedTherapiesPath() +
                                        "/Ann Lee/.Ann Lee-(Plan)-00-30-09.k3Qx9a.mp3.part"};
        for (const QString &path : leftovers)
            QVERIFY(write(path, "being written"));
        {
            ExportLeftovers::RunningExport first;
            ExportLeftovers::RunningExport second;
            QVERIFY(!ExportLeftovers::removeAll());
            for (const QString &path : leftovers)
                QCOMPARE(contentOf(path), QByteArray("being written"));
        }
        QVERIFY(ExportLeftovers::removeAll());
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // A link at the lock file's name, even one that points nowhere, is never
    // followed: nothing is made where it points, no lock can be had, and so
    // the clean-up removes nothing (a running export could not say it runs).
    void aLinkAtTheLockFileIsNeverFollowed()
    {
        const QString nowhere = home->path() + "/elsewhere/lock";
        QVERIFY(QDir().mkpath(home->path() + "/elsewhere"));
        QVERIFY(QFile::link(nowhere, ProgramFolder::filePath(".exports.lock")));
        const QString leftover = ProgramFolder::filePath("temp.exporting-a1B2c3.wav");
        QVERIFY(write(leftover, "perhaps being written"));
        {
            ExportLeftovers::RunningExport running;
            QVERIFY(!ExportLeftovers::removeAll());
        }
        QVERIFY(!ExportLeftovers::removeAll());
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(
            QDir(home->path() + "/elsewhere").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());
        QCOMPARE(contentOf(leftover), QByteArray("perhaps being written"));
        QVERIFY(QFileInfo(ProgramFolder::filePath(".exports.lock")).isSymLink());
    }

    // Each export's WAV file is a new file of its own.
    void eachExportGetsItsOwnWavFile()
    {
        const QString first = ExportLeftovers::newTemporaryWav();
        const QString second = ExportLeftovers::newTemporaryWav();
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        for (const QString &path : {first, second}) {
            QCOMPARE(QFileInfo(path).absolutePath(), ProgramFolder::path());
            QVERIFY(ExportLeftovers::isTemporaryWavName(QFileInfo(path).fileName()));
            QCOMPARE(QFileInfo(path).size(), qint64(0));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportLeftovers)
#include "test_exportleftovers.moc"
