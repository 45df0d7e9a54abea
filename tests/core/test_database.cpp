/*
 * Tests the Database wrapper around a Qt SQL connection. It covers opening only existing files
 * unless CreateFile is given, the static open and close used with a bare QSqlDatabase handle,
 * named connections, error text and transactions. Each test makes its own TempHome and file, so
 * nothing carries over between tests. Closing must also remove the connection from Qt's list,
 * which several tests check through QSqlDatabase::contains. The transaction test runs
 * Database::run statements inside Database::inTransaction and checks the rows left and that no
 * transaction stays open.
 */
#include "Database.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtSql>
#include <QtTest>

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMissingFileIsNeitherOpenedNorCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("library") << "iX.zvdb";
        // A space, '#', '?', '%' and a non-ASCII letter in the name, none of which may change
        // which file is meant.
        QTest::newRow("odd characters") << "a b#c?d%e ü.zvdb";
        // The folder itself is missing as well.
        QTest::newRow("missing folder") << "nowhere/iX.zvdb";
    }
    void aMissingFileIsNeitherOpenedNorCreated()
    {
        QFETCH(QString, name);
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::filePath(name);
        {
            Database db(path);
            QVERIFY(!db.isOpen());
            QVERIFY(!db.lastError().isEmpty());
            // A failed open leaves the object usable: its statements simply fail.
            QVERIFY(!db.exec("CREATE TABLE t (a)"));
        }
        QSqlDatabase handle;
        QVERIFY(!Database::open(handle, path));
        QString scratch;
        // close is called even after a failed open, and it must still leave no connection behind.
        Database::close(handle, scratch);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QSqlDatabase::contains(Database::defaultConnectionName()));
    }

    void anExistingFileOpensWhateverItsName()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::filePath("a b#c?d%e ü.zvdb");
        {
            Database db(path, Database::CreateFile);
            QVERIFY(db.isOpen());
            QVERIFY(db.exec("CREATE TABLE t (a TEXT)"));
            QVERIFY(db.exec("INSERT INTO t (a) VALUES (?)", {"kept"}));
        }
        QVERIFY(QFileInfo::exists(path));
        Database db(path);
        QVERIFY2(db.isOpen(), qPrintable(db.lastError()));
        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT a FROM t WHERE a = ?", {"kept"}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("kept"));
    }

    void handlesCloseTheWayTheWindowDoes()
    {
        TempHome home;
        home.programFolder();
        const QString path = ProgramFolder::filePath("clients.zvdb");
        {
            // The block only creates the file and closes it again before the static open.
            Database create(path, Database::CreateFile);
        }

        QSqlDatabase clientDb;
        QString connectionNameScratch;
        QVERIFY(Database::open(clientDb, path));
        QCOMPARE(clientDb.connectionName(), Database::defaultConnectionName());
        QVERIFY(QSqlDatabase::contains(Database::defaultConnectionName()));
        // close writes the name of the connection it removed into the scratch string and leaves
        // the handle invalid.
        Database::close(clientDb, connectionNameScratch);
        QCOMPARE(connectionNameScratch, Database::defaultConnectionName());
        QVERIFY(!clientDb.isValid());
        QVERIFY(!QSqlDatabase::contains(Database::defaultConnectionName()));
    }

    void aNamedConnectionLeavesTheDefaultAlone()
    {
        TempHome home;
        home.programFolder();
        const QString a = ProgramFolder::filePath("a.zvdb");
        const QString b = ProgramFolder::filePath("b.zvdb");
        Database first(a, Database::CreateFile);
        {
            // The path b doubles as the connection name. Closing this Database must not disturb
            // first, which uses the default connection.
            Database second(b, Database::CreateFile, b);
            QVERIFY(second.isOpen());
            QCOMPARE(second.handle().connectionName(), b);
        }
        QVERIFY(first.isOpen());
        QVERIFY(first.exec("CREATE TABLE t (a)"));
        QVERIFY(!QSqlDatabase::contains(b));
    }

    void failedStatementsReportWhy()
    {
        TempHome home;
        home.programFolder();
        Database db(ProgramFolder::filePath("x.zvdb"), Database::CreateFile);
        QVERIFY(!db.exec("INSERT INTO nothing VALUES (1)"));
        // The error text names the missing table, so callers can pass on the database's reason.
        QVERIFY(db.lastError().contains("nothing"));
    }

    // All of the statements or none, and the reason of the one that failed.
    void aTransactionKeepsAllOrNothing_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("reason");
        QTest::newRow("both work") << "INSERT INTO t VALUES ('b')" << true
                                   << QStringList{"a", "b"} << QString();
        QTest::newRow("the second fails") << "INSERT INTO nothing VALUES ('b')" << false
                                          << QStringList{} << "nothing";
        QTest::newRow("a trigger aborts the second")
            << "INSERT INTO t VALUES ('abort')" << false << QStringList{} << "refused";
    }
    void aTransactionKeepsAllOrNothing()
    {
        QFETCH(QString, second);
        QFETCH(bool, done);
        QFETCH(QStringList, rows);
        QFETCH(QString, reason);
        TempHome home;
        home.programFolder();
        Database db(ProgramFolder::filePath("x.zvdb"), Database::CreateFile);
        QVERIFY(db.exec("CREATE TABLE t (a TEXT)"));
        // The trigger aborts only inserts of 'abort', so the same statement with another value
        // succeeds.
        QVERIFY(db.exec("CREATE TRIGGER no BEFORE INSERT ON t WHEN NEW.a = 'abort' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

        QString error;
        const bool result = Database::inTransaction(db.handle(), &error, [&] {
            // The && skips the second statement when the first fails, and error holds the reason
            // of whichever one failed.
            return Database::run(db.handle(), "INSERT INTO t VALUES (?)", {"a"}, &error) &&
                   Database::run(db.handle(), second, {}, &error);
        });
        QCOMPARE(result, done);
        QVERIFY2(reason.isEmpty() ? error.isEmpty() : error.contains(reason), qPrintable(error));

        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT a FROM t ORDER BY rowid"));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        // When the second statement fails, the first insert is rolled back too and the table stays
        // empty.
        QCOMPARE(found, rows);
        // No transaction is left open: the next one can begin.
        QVERIFY(db.handle().transaction());
        QVERIFY(db.handle().rollback());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
