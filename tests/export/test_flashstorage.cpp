/*
 * Tests the rules FlashStorage applies to removable drives: which mounted volumes qualify, how
 * free space maps to a percentage, a colour and a size in MiB, what text a file name shows, which
 * files count as MP3s, and whether a root is still mounted. Each data-driven slot pairs with a
 * `_data` slot that fills a table, and QtTest runs the slot once per row, reading the columns with
 * QFETCH. The mount and copy tests fill a FakeMountedVolumes in scope and expect FlashStorage and
 * CopyOperation to see exactly that list, so removing its last entry acts as pulling the drive
 * out.
 */
#include "CopyOperation.h"
#include "FakeMountedVolumes.h"
#include "FlashStorage.h"
#include "TempHome.h"

#include <QtTest>

using Volume = MountedVolumes::Volume;

namespace {

// Baseline qualifying volume: valid, ready, FAT, 8 GiB total (8 << 30 bytes) with 1 GiB free. Each
// row below changes one field of it, so a failing row points at that one field.
Volume stick()
{
    Volume v;
    v.valid = true;
    v.ready = true;
    v.displayName = "STICK";
    v.rootPath = "/media/stick";
    v.fileSystemType = "vfat";
    v.bytesTotal = 8LL << 30;
    v.bytesAvailable = 1LL << 30;
    return v;
}

// Creates an empty file, making its parent folders first. QVERIFY returns only from this helper,
// so the calling test carries on to its own comparisons.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// Needed so QTest::addColumn<Volume> and QFETCH can carry a Volume through QVariant.
Q_DECLARE_METATYPE(Volume)

// Which volumes count as flash storage, how full a drive looks, and which
// files are offered for copying.
class TestFlashStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down that the size limit is strict (SizeLimit - 1 qualifies, SizeLimit does
    // not), that "System Reserved" is excluded only in that exact case, and that FAT-family types
    // match regardless of case.
    void qualifyingVolumes_data()
    {
        QTest::addColumn<Volume>("volume");
        QTest::addColumn<bool>("qualifies");
        QTest::newRow("FAT stick") << stick() << true;
        // The two size rows share one modified copy; every later change starts again from stick()
        // so only one field differs from the baseline.
        Volume v = stick();
        v.bytesTotal = FlashStorage::SizeLimit - 1;
        QTest::newRow("one byte under 32 GiB") << v << true;
        v.bytesTotal = FlashStorage::SizeLimit;
        QTest::newRow("exactly 32 GiB") << v << false;
        v = stick();
        v.valid = false;
        QTest::newRow("not valid") << v << false;
        v = stick();
        v.ready = false;
        QTest::newRow("not ready") << v << false;
        v = stick();
        v.displayName = "System Reserved";
        QTest::newRow("System Reserved") << v << false;
        v.displayName = "system reserved";
        QTest::newRow("name compared exactly") << v << true;
        v = stick();
        v.readOnly = true;
        QTest::newRow("read-only") << v << false;
        for (const char *type : {"vfat", "VFAT", "msdos", "exfat", "fuse.fusefat"}) {
            v = stick();
            v.fileSystemType = type;
            QTest::newRow(type) << v << true;
        }
        // Besides ordinary non-FAT types, an empty type string must also be rejected.
        for (const char *type : {"ntfs", "ext4", "fuseblk", "tmpfs", ""}) {
            v = stick();
            v.fileSystemType = type;
            // The type is quoted in the row name because the empty type would otherwise give an
            // empty, unreadable tag.
            QTest::newRow(qPrintable(QString("type '%1'").arg(type))) << v << false;
        }
    }
    void qualifyingVolumes()
    {
        QFETCH(Volume, volume);
        QFETCH(bool, qualifies);
        QCOMPARE(FlashStorage::qualifies(volume), qualifies);
    }

    // The rows show the percentage is floored and the colour thresholds are: 30 % or more green,
    // 10 to 29 % orange, under 10 % red. A total under 1 MiB or a vanished drive (-1, -1) gives 0
    // % and red.
    void freeSpaceColours_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("colour");
        const qint64 MiB = 1 << 20;
        QTest::newRow("30 % green") << 100 * MiB << 30 * MiB << 30 << "#00CC00";
        // 30 MiB - MiB / 10 is 31352423 bytes of 104857600, i.e. 29.9 %, which floors to 29 and so
        // drops below the green threshold.
        QTest::newRow("29.9 % orange") << 100 * MiB << 30 * MiB - MiB / 10 << 29 << "#FF8000";
        QTest::newRow("10 % orange") << 100 * MiB << 10 * MiB << 10 << "#FF8000";
        QTest::newRow("9 % red") << 100 * MiB << 9 * MiB << 9 << "#FF0000";
        QTest::newRow("total 0 MiB red") << MiB - 1 << MiB - 1 << 0 << "#FF0000";
        QTest::newRow("drive gone") << qint64(-1) << qint64(-1) << 0 << "#FF0000";
        QTest::newRow("empty 8 GiB") << 8192 * MiB << 8192 * MiB << 100 << "#00CC00";
    }
    void freeSpaceColours()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, available);
        QFETCH(int, percent);
        QFETCH(QString, colour);
        const FlashStorage::FreeSpace space = FlashStorage::freeSpace(total, available);
        QCOMPARE(space.percentFree, percent);
        QCOMPARE(space.colour, colour);
        // totalMiB truncates toward zero: MiB - 1 bytes and -1 bytes both give 0.
        QCOMPARE(space.totalMiB, int(total / (1 << 20)));
        // The style text only has to embed the colour string it was given.
        QVERIFY(FlashStorage::freeSpaceStyle(colour).contains(colour));
    }

    // The rows show rowText cuts at the first lower-case ".mp3" and leaves names with an
    // upper-case extension whole.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::newRow("lower case") << "song.mp3"
                                    << "song";
        QTest::newRow("upper case stays whole") << "X.MP3"
                                                << "X.MP3";
        QTest::newRow("first .mp3") << "a.mp3.b.mp3"
                                    << "a";
    }
    void rowTexts()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QCOMPARE(FlashStorage::rowText(fileName), text);
    }

    // Hidden folders too: a client's name may begin with ".". An encoding
    // that never finished is not an MP3 file.
    void mp3FilesInEveryFolder()
    {
        TempHome home;
        const QString root = home.path() + "/Exported Therapies";
        touch(root + "/Ann Lee/a.mp3");
        touch(root + "/Ann Lee/B.MP3");
        touch(root + "/Ann Lee/notes.txt");
        touch(root + "/Therapy Export/(C1)-x.mp3");
        touch(root + "/Therapy Export/deeper/d.mp3");
        touch(root + "/.hidden/h.mp3");
        touch(root + "/Ann Lee/.h.mp3");
        touch(root + "/Ann Lee/.Ann Lee-(Plan)-00-30-09.mp3.part");
        QDir().mkpath(root + "/folder.mp3");

        // The search order is not fixed, so the result is sorted before comparing. The
        // case-sensitive sort puts "." before capitals before lower case, hence ".hidden" < "Ann
        // Lee" < "Therapy Export" and ".h.mp3" < "B.MP3" < "a.mp3". The expected list leaves out
        // notes.txt, the .part file and the folder named folder.mp3, and includes the upper-case
        // B.MP3.
        QStringList found = FlashStorage::findMp3Files(root);
        found.sort();
        QCOMPARE(found, (QStringList{root + "/.hidden/h.mp3", root + "/Ann Lee/.h.mp3",
                                     root + "/Ann Lee/B.MP3", root + "/Ann Lee/a.mp3",
                                     root + "/Therapy Export/(C1)-x.mp3",
                                     root + "/Therapy Export/deeper/d.mp3"}));
        // A root that does not exist gives an empty list.
        QVERIFY(FlashStorage::findMp3Files(root + "/missing").isEmpty());
    }

    // The drive must still be mounted at its root, and still qualify, at the
    // moment of the copy.
    void mountedAtTheListedRoot_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("mounted");
        QTest::newRow("as listed") << ""
                                   << "/media/stick" << true;
        QTest::newRow("asked with a trailing slash") << ""
                                                     << "/media/stick/" << true;
        QTest::newRow("unmounted") << "unmounted"
                                   << "/media/stick" << false;
        QTest::newRow("read-only now") << "read-only"
                                       << "/media/stick" << false;
        QTest::newRow("another file system") << "ntfs"
                                             << "/media/stick" << false;
        // The computer's own volume at "/" contains this path, yet the answer must be false: only
        // an exact root matches, not the volume holding the path.
        QTest::newRow("a folder on the drive") << ""
                                               << "/media/stick/music" << false;
        QTest::newRow("nothing asked") << ""
                                       << "" << false;
    }
    void mountedAtTheListedRoot()
    {
        QFETCH(QString, change);
        QFETCH(QString, asked);
        QFETCH(bool, mounted);
        FakeMountedVolumes volumes;
        Volume computer = stick();
        // The computer's own disk sits first, so removeLast() and last() below always act on the
        // stick.
        computer.rootPath = "/";
        computer.fileSystemType = "ext4";
        computer.bytesTotal = 500LL << 30;
        volumes.volumes = {computer, stick()};
        if (change == "unmounted")
            volumes.volumes.removeLast();
        else if (change == "read-only")
            volumes.volumes.last().readOnly = true;
        else if (change == "ntfs")
            volumes.volumes.last().fileSystemType = "ntfs";
        QCOMPARE(FlashStorage::isMountedAt(asked), mounted);
    }

    // The copier asks before every file: a drive gone during the copy gets
    // nothing more (its empty mount point is the computer's own disk), and
    // every such file is a failure.
    void theCopierWritesNothingOnADriveThatIsGone_data()
    {
        // With -1 the progress count never matches, so the drive stays.
        QTest::addColumn<int>("pulledAfter"); // files copied before the drive goes; -1 never
        QTest::addColumn<QStringList>("landed");
        QTest::newRow("drive there") << -1 << QStringList{"a.mp3", "b.mp3", "c.mp3"};
        QTest::newRow("drive gone before the copy") << 0 << QStringList();
        QTest::newRow("drive pulled after the first file") << 1 << QStringList{"a.mp3"};
        QTest::newRow("drive pulled after the second file") << 2 << QStringList{"a.mp3", "b.mp3"};
    }
    void theCopierWritesNothingOnADriveThatIsGone()
    {
        QFETCH(int, pulledAfter);
        QFETCH(QStringList, landed);
        TempHome home;
        const QString drive = home.path() + "/drive";
        QVERIFY(QDir().mkpath(drive));
        const QStringList names{"a.mp3", "b.mp3", "c.mp3"};
        QVector<FlashStorage::CopyEntry> entries;
        for (const QString &name : names) {
            touch(home.path() + "/" + name);
            // Each source file is created in the home folder and given a flat destination in the
            // drive folder.
            entries.append(FlashStorage::copyEntry(home.path() + "/" + name, drive));
        }
        FakeMountedVolumes volumes;
        Volume computer = stick();
        computer.rootPath = "/";
        computer.fileSystemType = "ext4";
        computer.bytesTotal = 500LL << 30;
        Volume stickThere = stick();
        stickThere.rootPath = drive;
        volumes.volumes = {computer, stickThere};
        // Taking the stick out of the list is how a pulled drive is simulated.
        const auto pull = [&volumes] { volumes.volumes.removeLast(); };
        if (pulledAfter == 0)
            pull();

        CopyOperation copier;
        QStringList failed;
        QObject::connect(&copier, &CopyOperation::CopyFailed,
                         [&failed](const QString &source) { failed << source; });
        // The handler pulls the drive once the reported count equals pulledAfter, so every later
        // file must be refused.
        QObject::connect(&copier, &CopyOperation::WorkProgress, [&](int done) {
            if (done == pulledAfter)
                pull();
        });
        // The results are checked straight after, so the test expects DoWork to finish and emit
        // all its signals before returning.
        copier.DoWork(entries);

        // Failures are expected as source paths, in entry order, for every name that did not land.
        QStringList expectedFailures;
        for (const QString &name : names) {
            if (!landed.contains(name))
                expectedFailures << home.path() + "/" + name;
        }
        QCOMPARE(failed, expectedFailures);
        // Hidden files are listed too, so any leftover partial file on the drive would make this
        // comparison fail.
        QCOMPARE(QDir(drive).entryList(QDir::Files | QDir::Hidden, QDir::Name), landed);
    }

    // The source's folders are dropped: the destination is the drive root plus the bare file name,
    // and a root that already ends in "/" gets no second slash.
    void copiesGoFlatIntoTheRoot()
    {
        const FlashStorage::CopyEntry entry = FlashStorage::copyEntry(
            "/home/u/Zelvan/Exported Therapies/Ann/a b.mp3", "/media/stick");
        QCOMPARE(entry.source, QString("/home/u/Zelvan/Exported Therapies/Ann/a b.mp3"));
        QCOMPARE(entry.destination, QString("/media/stick/a b.mp3"));
        QCOMPARE(FlashStorage::copyEntry("/x/y.mp3", "E:/").destination, QString("E:/y.mp3"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under QCoreApplication, without a GUI. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFlashStorage)
#include "test_flashstorage.moc"
