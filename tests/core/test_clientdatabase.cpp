#include "ClientDatabase.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtSql>
#include <QtTest>

namespace {

// Column names and declared types of a table, in order.
QStringList tableInfo(const QString &path, const QString &table)
{
    Database db(path);
    QSqlQuery q = db.query();
    QStringList columns;
    if (!q.exec("PRAGMA table_info(" + table + ")"))
        return columns;
    while (q.next())
        columns << q.value(1).toString() + " " + q.value(2).toString();
    return columns;
}

int pragmaValue(const QString &path, const QString &pragma)
{
    Database db(path);
    QSqlQuery q = db.query();
    if (!q.exec("PRAGMA " + pragma) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The expected columns as "name type", in table order, with ClientTherapyName last.
const QStringList ClientsColumns = {
    "ClientID INTEGER",      "FirstName VARCHAR(30)", "LastName VARCHAR(30)", "Gender VARCHAR(15)",
    "Birthday TEXT",         "BornCity TEXT",         "CurrentCity TEXT",     "Country TEXT",
    "ContactNo VARCHAR(15)", "Information TEXT",      "Avatar BLOB",          "Rating VARCHAR(1)",
    "ClientTherapyName TEXT"};
const QStringList QueueColumns = {"HiveID INTEGER", "ClientID INT", "TherapyID INT"};

} // namespace

class TestClientDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Every operation must leave the default connection removed.
        QVERIFY(!QSqlDatabase::contains(Database::defaultConnectionName()));
    }

    void newDatabaseHasTheExactSchema()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::clientDatabasePath();
        QVERIFY(ClientDatabase::create(path));
        QCOMPARE(tableInfo(path, "Clients"), ClientsColumns);
        QCOMPARE(tableInfo(path, "ClientsTherapyQueList"), QueueColumns);
        // SQLite reports auto_vacuum as 1 for full mode.
        QCOMPARE(pragmaValue(path, "auto_vacuum"), 1);

        // Rating is not null and defaults to 0.
        Database db(path);
        QVERIFY(db.exec("INSERT INTO Clients (FirstName) VALUES (?)", {"Ada"}));
        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT Rating FROM Clients WHERE FirstName = ?", {"Ada"}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0"));
        // An explicit NULL is refused even though Rating has a default, since a default only fills
        // a column that the insert leaves out.
        QVERIFY(!db.exec("INSERT INTO Clients (FirstName, Rating) VALUES ('Bo', NULL)"));
    }

    void upgradeOfACurrentDatabaseChangesNothing()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::clientDatabasePath();
        QVERIFY(ClientDatabase::create(path));
        // ignoreMessage also fails the test when the message never arrives, so each upgrade call
        // must emit the log line.
        QTest::ignoreMessage(QtDebugMsg, ClientDatabase::UpgradeLogLine);
        QVERIFY(ClientDatabase::upgrade(path));
        QTest::ignoreMessage(QtDebugMsg, ClientDatabase::UpgradeLogLine);
        // A second upgrade of the already upgraded file must also succeed and leave the schema as
        // created.
        QVERIFY(ClientDatabase::upgrade(path));
        QCOMPARE(tableInfo(path, "Clients"), ClientsColumns);
        QCOMPARE(tableInfo(path, "ClientsTherapyQueList"), QueueColumns);
    }

    void upgradeOfAnOlderDatabaseKeepsItsClients()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::clientDatabasePath();
        {
            // The register as it was before therapy queues existed.
            Database db(path, Database::CreateFile);
            QVERIFY(db.exec(ClientDatabase::AutoVacuumSql));
            QVERIFY(db.exec("CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "FirstName VARCHAR(30), LastName VARCHAR(30), Gender VARCHAR(15), "
                            "Birthday TEXT, BornCity TEXT, CurrentCity TEXT, Country TEXT, "
                            "ContactNo VARCHAR(15), Information TEXT, Avatar BLOB, "
                            "Rating VARCHAR(1) DEFAULT 0 NOT NULL)"));
            // The five inserts get ids 1 to 5. Deleting 2 and 5 leaves 1, 3 and 4, while the
            // highest id handed out stays 5.
            for (const char *name : {"Ann", "Ben", "Cai", "Dov", "Eve"})
                QVERIFY(db.exec("INSERT INTO Clients (FirstName, Rating) VALUES (?, '2')", {name}));
            // Gaps in the ids: deleted clients' ids are never handed out again.
            QVERIFY(db.exec("DELETE FROM Clients WHERE ClientID IN (2, 5)"));
        }
        QTest::ignoreMessage(QtDebugMsg, ClientDatabase::UpgradeLogLine);
        QVERIFY(ClientDatabase::upgrade(path));

        QCOMPARE(tableInfo(path, "Clients"), ClientsColumns);
        QCOMPARE(tableInfo(path, "ClientsTherapyQueList"), QueueColumns);
        Database db(path);
        {
            QSqlQuery q = db.query();
            QVERIFY(q.exec("SELECT ClientID, FirstName, Rating, ClientTherapyName FROM Clients "
                           "ORDER BY ClientID"));
            QStringList rows;
            while (q.next())
                rows << QString("%1 %2 %3 %4")
                            .arg(q.value(0).toInt())
                            .arg(q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).isNull() ? "null" : "set");
            // Each surviving client keeps its id, name and rating, and the new ClientTherapyName
            // column is null for them.
            QCOMPARE(rows, QStringList({"1 Ann 2 null", "3 Cai 2 null", "4 Dov 2 null"}));
            QVERIFY(q.exec("SELECT COUNT(*) FROM ClientsTherapyQueList") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QVERIFY(db.exec("INSERT INTO Clients (FirstName) VALUES ('Fay')"));
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT MAX(ClientID) FROM Clients") && q.next());
        // The next client gets 6 and not 5, so the upgrade must keep the AUTOINCREMENT counter of
        // the old table.
        QCOMPARE(q.value(0).toInt(), 6);
    }

    void upgradeNeverCreatesAMissingFile()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::clientDatabasePath();
        QTest::ignoreMessage(QtDebugMsg, ClientDatabase::UpgradeLogLine);
        // Even without a file, the upgrade logs its line, returns false and leaves no file behind.
        QVERIFY(!ClientDatabase::upgrade(path));
        QVERIFY(!QFileInfo::exists(path));
    }

    void upgradeOfAFileThatIsNoClientDatabaseFails()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::clientDatabasePath();
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are no SQLite file header, so opening the file as a database must
        // fail.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QTest::ignoreMessage(QtDebugMsg, ClientDatabase::UpgradeLogLine);
        QVERIFY(!ClientDatabase::upgrade(path));
    }
};

QTEST_GUILESS_MAIN(TestClientDatabase)
#include "test_clientdatabase.moc"
