#include "Snapshot.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT
    TempHome home;
    const QLocale english{QLocale::English, QLocale::UnitedStates};

private Q_SLOTS:
    void fileName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << QDate(2026, 12, 15) << english
                                 << "2026-12-15-(Tuesday-15-December-2026).zvdb";
        QTest::newRow("zero-padded day and month")
            << QDate(2027, 3, 5) << english << "2027-03-05-(Friday-05-March-2027).zvdb";
        // Weekday and month names with blanks ("Thứ Ba", "tháng 12").
        QTest::newRow("blanks in names")
            << QDate(2026, 12, 15) << QLocale(QLocale::Vietnamese)
            << QString::fromUtf8("2026-12-15-(Thứ-Ba-15-tháng-12-2026).zvdb");
    }
    void fileName()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, locale);
        const QString name = Snapshot::fileName(date, locale);
        QTEST(name, "name");
        for (const QChar c : name)
            QVERIFY(!c.isSpace());
    }

    void neverOverwritesTheDaysSnapshot()
    {
        const QString folder = home.programFolder();
        const QString database = folder + "/clients.zvdb";
        const QString backup = folder + "/Backup";
        const QDate today(2026, 12, 15);
        QVERIFY(writeFile(database, "morning"));

        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(Snapshot::make(database, backup, today, english));
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        QCOMPARE(readFile(snapshot), QByteArray("morning"));

        QVERIFY(writeFile(database, "afternoon"));
        QVERIFY(!Snapshot::make(database, backup, today, english));
        QCOMPARE(readFile(snapshot), QByteArray("morning"));

        // The next day gets its own snapshot.
        QVERIFY(Snapshot::make(database, backup, today.addDays(1), english));
        QCOMPARE(readFile(backup + "/2026-12-16-(Wednesday-16-December-2026).zvdb"),
                 QByteArray("afternoon"));
    }

    void firstStartWithoutProgramFolder()
    {
        QTemporaryDir empty;
        const QString folder = empty.path() + "/Zelvan";
        QVERIFY(!Snapshot::make(folder + "/clients.zvdb", folder + "/Backup", QDate(2026, 12, 15),
                                english));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(Snapshot::removeOlderThan(folder + "/Backup", 15, QDate(2026, 12, 15)), 0);
    }

    void noDatabaseNoSnapshot()
    {
        QTemporaryDir dir;
        QVERIFY(!Snapshot::make(dir.path() + "/clients.zvdb", dir.path() + "/Backup",
                                QDate(2026, 12, 15), english));
        QVERIFY(QDir(dir.path() + "/Backup").isEmpty());
    }

    // Files are created now; "today" is moved forward instead of the files back,
    // since a file's creation time cannot be set.
    void removesOnlyOldSnapshots_data()
    {
        QTest::addColumn<int>("snapshotDays");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<bool>("kept");
        QTest::newRow("made today") << 15 << 0 << true;
        QTest::newRow("age 15 of 15 stays") << 15 << 15 << true;
        QTest::newRow("age 16 of 15 goes") << 15 << 16 << false;
        QTest::newRow("age 1 of 1 stays") << 1 << 1 << true;
        QTest::newRow("age 2 of 1 goes") << 1 << 2 << false;
        QTest::newRow("age 100 of 100 stays") << 100 << 100 << true;
    }
    void removesOnlyOldSnapshots()
    {
        QFETCH(int, snapshotDays);
        QFETCH(int, daysLater);
        QFETCH(bool, kept);

        QTemporaryDir dir;
        const QString backup = dir.path() + "/Backup";
        QVERIFY(QDir().mkpath(backup + "/old.zvdb"));
        QVERIFY(QDir().mkpath(backup + "/sub"));
        // Its name is dated months back; only its creation time counts.
        const QString snapshot = backup + "/2026-09-01-(Tuesday-01-September-2026).zvdb";
        const QStringList others = {backup + "/notes.txt", backup + "/clients.zvdb.bak",
                                    backup + "/sub/inner.zvdb", backup + "/old.zvdb/inner.zvdb"};
        QVERIFY(writeFile(snapshot, "s"));
        for (const QString &path : others)
            QVERIFY(writeFile(path, "x"));

        const QDateTime created = QFileInfo(snapshot).birthTime();
        if (!created.isValid())
            QSKIP("This file system records no creation times");
        const QDate today = created.toLocalTime().date().addDays(daysLater);
        QCOMPARE(Snapshot::ageInDays(QFileInfo(snapshot), today), qint64(daysLater));

        QCOMPARE(Snapshot::removeOlderThan(backup, snapshotDays, today), kept ? 0 : 1);
        QCOMPARE(QFileInfo::exists(snapshot), kept);
        for (const QString &path : others)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(backup + "/old.zvdb").isDir());
    }
};

QTEST_GUILESS_MAIN(TestSnapshot)
#include "test_snapshot.moc"
