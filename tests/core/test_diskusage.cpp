/*
 * Tests DiskUsage's free functions. formatSize turns a byte count into text with two decimals.
 * dirSizeInBytes gives the byte limit for an id, and exceedsDiskLimit compares a size against that
 * limit. dirSize adds up every regular file under a folder, including hidden ones, with totals
 * past 32 bits, without following links, and returns 0 for a folder that does not exist. Test
 * files are made with resize, so multi-gigabyte trees are cheap.
 */
#include "DiskUsage.h"
#include "TempHome.h"

#include <QtTest>

class TestDiskUsage : public QObject
{
    Q_OBJECT

    static void makeFile(const QString &path, qint64 size)
    {
        // Creates any missing parent folders, so deep paths can be made in one call.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: gigabytes cost no disk space
    }

private Q_SLOTS:
    void formatSize_data()
    {
        QTest::addColumn<qlonglong>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0LL << "0.00 Bytes";
        // Values below 1024 stay in Bytes; 1536 / 1024 = 1.5 gives "1.50 KB".
        QTest::newRow("1023") << 1023LL << "1023.00 Bytes";
        QTest::newRow("1024") << 1024LL << "1.00 KB";
        QTest::newRow("1536") << 1536LL << "1.50 KB";
        QTest::newRow("1 MiB") << 1048576LL << "1.00 MB";
        QTest::newRow("4 GiB") << 4294967296LL << "4.00 GB";
        // The extra byte disappears in the two-decimal rounding.
        QTest::newRow("4 GiB + 1") << 4294967297LL << "4.00 GB";
        QTest::newRow("5 GiB") << 5368709120LL << "5.00 GB";
        QTest::newRow("1 TiB") << 1099511627776LL << "1.00 TB";
        QTest::newRow("1 PiB") << 1125899906842624LL << "1.00 PB";
        // 2^60 bytes is 1024 PiB. PB is the largest unit, so the count stays at 1024.
        QTest::newRow("beyond PB") << 1152921504606846976LL << "1024.00 PB";
    }
    void formatSize()
    {
        QFETCH(qlonglong, size);
        QFETCH(QString, text);
        QCOMPARE(::formatSize(size), text);
    }

    void limits_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<qint64>("bytes");
        const qint64 GiB = 1073741824;
        // Ids 0 to 6 map to 1, 2, 3, 4, 5, 10 and 20 GiB. Ids 7, 9 and -1 all give the 1 GiB
        // fallback.
        QTest::newRow("0") << 0 << GiB;
        QTest::newRow("1") << 1 << 2 * GiB;
        QTest::newRow("2") << 2 << 3 * GiB;
        QTest::newRow("3") << 3 << 4 * GiB;
        QTest::newRow("4") << 4 << 5 * GiB;
        QTest::newRow("5") << 5 << 10 * GiB;
        QTest::newRow("6") << 6 << 20 * GiB;
        QTest::newRow("7") << 7 << GiB;
        QTest::newRow("9") << 9 << GiB;
        QTest::newRow("-1") << -1 << GiB;
    }
    void limits()
    {
        QFETCH(int, id);
        QFETCH(qint64, bytes);
        QCOMPARE(dirSizeInBytes(id), bytes);
        // The limit is inclusive: exactly the limit is allowed, and one byte more exceeds it.
        QVERIFY(!exceedsDiskLimit(bytes, id));
        QVERIFY(exceedsDiskLimit(bytes + 1, id));
    }

    void countsEveryFileInTheTreeBeyond32Bits()
    {
        TempHome home;
        const QString root = home.programFolder();
        // 3 GiB + (1 GiB − 100) + 60 + 40 = 4294967296, exactly 4 GiB and beyond what 32 bits can
        // hold. The hidden folder and the hidden file both count.
        makeFile(root + "/Exported Therapies/Ann Lee/one.mp3", 3 * 1073741824LL);
        makeFile(root + "/Exported Therapies/Ann Lee/two.mp3", 1073741824LL - 100);
        makeFile(root + "/.hidden/inside", 60);
        makeFile(root + "/.settings-copy", 40);
        QCOMPARE(dirSize(root), 4294967296LL);
        // Id 3 allows 4 GiB, so exactly 4 GiB does not exceed it.
        QVERIFY(!exceedsDiskLimit(dirSize(root), 3));

        makeFile(root + "/Backup/one-more-byte", 1);
        // One byte more gives 4294967297, which exceeds id 3 but still formats as 4.00 GB.
        QCOMPARE(dirSize(root), 4294967297LL);
        QVERIFY(exceedsDiskLimit(dirSize(root), 3));
        QCOMPARE(::formatSize(dirSize(root)), QString("4.00 GB"));
    }

    void linksAreNotFollowed()
    {
        TempHome home;
        const QString root = home.programFolder();
        makeFile(root + "/a/b/file", 10);
        // Following either of these links would recurse without end.
        QVERIFY(QFile::link(root, root + "/a/b/loop"));      // back to the top
        QVERIFY(QFile::link(root + "/a", root + "/a/self")); // a folder into itself
        makeFile(home.path() + "/outside/big", 5000);
        QVERIFY(QFile::link(home.path() + "/outside/big", root + "/linked-file"));
        QVERIFY(QFile::link(home.path() + "/outside", root + "/linked-folder"));
        // Only the 10-byte file counts: linked files and folders add nothing, and the 5000-byte
        // outside file is not reached.
        QCOMPARE(dirSize(root), 10LL);
    }

    void aMissingFolderCountsNothing()
    {
        TempHome home;
        QCOMPARE(dirSize(home.path() + "/nothing-here"), 0LL);
    }
};

QTEST_GUILESS_MAIN(TestDiskUsage)
#include "test_diskusage.moc"
