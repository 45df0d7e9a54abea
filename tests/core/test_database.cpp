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
        QTest::newRow("odd characters") << "a b#c?d%e ü.zvdb";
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
            QVERIFY(!db.exec("CREATE TABLE t (a)"));
        }
        QSqlDatabase handle;
        QVERIFY(!Database::open(handle, path));
        QString scratch;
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
            Database create(path, Database::CreateFile);
        }

        QSqlDatabase clientDb;
        QString connectionNameScratch;
        QVERIFY(Database::open(clientDb, path));
        QCOMPARE(clientDb.connectionName(), Database::defaultConnectionName());
        QVERIFY(QSqlDatabase::contains(Database::defaultConnectionName()));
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
        QVERIFY(db.lastError().contains("nothing"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
