#include "Database.h"
#include "FakeClock.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "Snapshot.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The snapshot of the client database that every start makes, and the
// clean-up of old snapshots with the loaded SnapshotDays.
class TestDailySnapshot : public QObject
{
    Q_OBJECT

private:
    static QString backup() { return ProgramFolder::path() + "/Backup"; }

    // The first names of a snapshot's clients, by id.
    static QStringList firstNames(const QString &snapshot)
    {
        QStringList names;
        Database db(snapshot, Database::ExistingFile, "SnapshotReader");
        QSqlQuery q = db.query();
        if (Database::exec(q, "SELECT FirstName FROM Clients ORDER BY ClientID"))
            while (q.next())
                names << q.value(0).toString();
        return names;
    }

    static QString snapshotOf(const QDate &day)
    {
        return backup() + '/' + Snapshot::fileName(day, QLocale::system());
    }

private Q_SLOTS:
    void firstStartMakesNoSnapshot()
    {
        WindowEnvironment environment;
        FakeClock clock(QDate(2026, 12, 15));
        MainWindow window;
        QVERIFY(QFileInfo::exists(ProgramFolder::clientDatabasePath()));
        // Writing the default settings made the program folder, so the
        // snapshot folder may exist; it holds nothing.
        QVERIFY(QDir(backup()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(environment.boxes.shown().isEmpty());
    }

    void oneSnapshotADayNeverOverwritten()
    {
        WindowEnvironment environment;
        const QDate day(2026, 12, 15);
        FakeClock clock(QDateTime(day, QTime(8, 0)));
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna")));
        {
            MainWindow window;
        }
        const QByteArray morning = WindowEnvironment::readFile(snapshotOf(day));
        QCOMPARE(firstNames(snapshotOf(day)), QStringList{"Anna"});

        QVERIFY(ViewData::addClient(2, ViewData::named("Bob")));
        clock.setNow(QDateTime(day, QTime(16, 0)));
        {
            MainWindow window;
        }
        QCOMPARE(WindowEnvironment::readFile(snapshotOf(day)), morning);

        clock.setNow(QDateTime(day.addDays(1), QTime(8, 0)));
        {
            MainWindow window;
        }
        QCOMPARE(firstNames(snapshotOf(day.addDays(1))), (QStringList{"Anna", "Bob"}));
        QCOMPARE(QDir(backup()).entryList(QDir::Files).size(), 2);
    }

    // A snapshot's age counts from its creation time; the clock is moved
    // forward instead of the file back.
    void cleanUpUsesTheLoadedSnapshotDays_data()
    {
        QTest::addColumn<QString>("snapshotDays");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<bool>("kept");
        QTest::newRow("15: age 15 stays") << "15" << 15 << true;
        QTest::newRow("15: age 16 goes") << "15" << 16 << false;
        QTest::newRow("3: age 3 stays") << "3" << 3 << true;
        QTest::newRow("3: age 4 goes") << "3" << 4 << false;
        QTest::newRow("bad value reads 15: age 15 stays") << "0" << 15 << true;
        QTest::newRow("bad value reads 15: age 16 goes") << "0" << 16 << false;
    }
    void cleanUpUsesTheLoadedSnapshotDays()
    {
        QFETCH(QString, snapshotDays);
        QFETCH(int, daysLater);
        QFETCH(bool, kept);

        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({{"SnapshotDays", snapshotDays}});
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(QDir().mkpath(backup() + "/old.zvdb"));
        // Named months back; only the creation time counts.
        const QString snapshot = backup() + "/2026-09-01-(Tuesday-01-September-2026).zvdb";
        const QStringList others = {backup() + "/notes.txt", backup() + "/old.zvdb/inner.zvdb"};
        WindowEnvironment::writeFile(snapshot, "old snapshot");
        for (const QString &path : others)
            WindowEnvironment::writeFile(path, "x");
        const QDateTime created = QFileInfo(snapshot).birthTime();
        if (!created.isValid())
            QSKIP("This file system records no creation times");

        FakeClock clock(created.toLocalTime().date().addDays(daysLater));
        MainWindow window;
        QCOMPARE(QFileInfo::exists(snapshot), kept);
        for (const QString &path : others)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(backup() + "/old.zvdb").isDir());
    }

    // A link at today's snapshot name, even one that points nowhere, is
    // never written through: the start goes on without the day's snapshot,
    // and nothing holding the register appears where the link points.
    void aLinkAtTodaysNameGetsNoCopyOfTheRegister()
    {
        WindowEnvironment environment;
        const QDate day(2026, 12, 15);
        FakeClock clock(QDateTime(day, QTime(8, 0)));
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna")));
        QTemporaryDir outside;
        const QString nowhere = outside.filePath("register.zvdb");
        QVERIFY(QDir().mkpath(backup()));
        QVERIFY(QFile::link(nowhere, snapshotOf(day)));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Snapshot of .*clients.zvdb failed: .+"));
        {
            MainWindow window;
        }
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(QFileInfo(snapshotOf(day)).isSymLink());
        QCOMPARE(QDir(backup()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(snapshotOf(day)).fileName()});
    }

    // What a snapshot cut short left (its copy of the register on the way,
    // SQLite's journal of it) goes at the next start; everything else stays.
    void aSnapshotCutShortIsRemovedAtStart()
    {
        WindowEnvironment environment;
        const QDate day(2026, 12, 15);
        FakeClock clock(QDateTime(day, QTime(8, 0)));
        QVERIFY(ViewData::createClientDatabase());
        const QString cutShort = snapshotOf(day.addDays(-1)) + ".qWeRty.partial";
        const QStringList leftovers{cutShort, cutShort + "-journal"};
        const QString kept = backup() + "/notes.partial";
        for (const QString &path : leftovers + QStringList{kept})
            WindowEnvironment::writeFile(path, "client data");
        {
            MainWindow window;
        }
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(WindowEnvironment::readFile(kept), QByteArray("client data"));
        QVERIFY(QFileInfo::exists(snapshotOf(day)));
    }
};

QTEST_MAIN(TestDailySnapshot)
#include "test_dailysnapshot.moc"
