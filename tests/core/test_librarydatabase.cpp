/*
 * Tests the library schema and its writer on a fresh library file under a temporary home. Each
 * test calls programFolder() before opening ProgramFolder::libraryPath(), and runs createSchema()
 * before any insert. Rows are then written either by plain SQL or through LibraryDatabase::Writer,
 * and read back to check columns, step order, key allocation and the stored total time. The two
 * static helpers return a table's column names and a therapy's steps as "frequency:runtime"
 * strings.
 */
#include "Database.h"
#include "LibraryDatabase.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtSql>
#include <QtTest>

class TestLibraryDatabase : public QObject
{
    Q_OBJECT

    static QStringList columns(Database &db, const QString &table)
    {
        QSqlQuery q = db.query();
        QStringList names;
        q.exec("PRAGMA table_info(" + table + ")");
        while (q.next())
            names << q.value(1).toString();
        return names;
    }

    // There is no ORDER BY, so schemaAndStepOrder checks that a plain DOCID lookup already returns
    // each therapy's steps in the order they were inserted.
    static QStringList steps(Database &db, qint64 docId)
    {
        QSqlQuery q = db.query();
        QStringList rows;
        Database::exec(q, "SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ?",
                       {QString::number(docId)}); // the editor binds DOCID as text
        while (q.next())
            rows << q.value("Frequancy").toString() + ":" + q.value("RunTime").toString();
        return rows;
    }

private Q_SLOTS:
    void schemaAndStepOrder()
    {
        TempHome home;
        home.programFolder();
        Database db(ProgramFolder::libraryPath(), Database::CreateFile);
        QVERIFY(LibraryDatabase::createSchema(db.handle()));

        QCOMPARE(columns(db, "Medical"), QStringList({"DOCID", "ItemCode", "ScientificName",
                                                      "CommonName", "Description", "TotalTime"}));
        // Of the four RifeSeq columns, only the last three are checked by name and position.
        const QStringList seq = columns(db, "RifeSeq");
        QCOMPARE(seq.size(), 4);
        QCOMPARE(seq.mid(1), QStringList({"DOCID", "Frequancy", "RunTime"}));
        // The column keeps the spelling Frequancy, and no column spelled Frequency may exist
        // beside it.
        QVERIFY(db.handle().record("RifeSeq").indexOf("Frequency") < 0);
        {
            QSqlQuery q = db.query();
            // Exactly one index on RifeSeq may have DOCID as its whole key, as matched on the
            // index SQL stored in sqlite_master.
            QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                           "tbl_name = 'RifeSeq' AND sql LIKE '%(DOCID)%'") &&
                    q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }

        // Two therapies whose steps arrive interleaved still read back in the
        // order each was inserted, and frequencies keep their text.
        QVERIFY(db.exec("INSERT INTO Medical (ItemCode) VALUES ('A')"));
        QVERIFY(db.exec("INSERT INTO Medical (ItemCode) VALUES ('B')"));
        const char *insert = "INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) VALUES (?, ?, ?)";
        // Frequencies go in as text, and the read-back must match exactly: "880.50" must not
        // become 880.5, and "1e3" must not become 1000.
        QVERIFY(db.exec(insert, {"1", "880.50", "3000"}));
        QVERIFY(db.exec(insert, {"2", "7.830", "1000"}));
        QVERIFY(db.exec(insert, {"1", "20", "60000"}));
        QVERIFY(db.exec(insert, {"2", "1e3", "2000"}));
        QVERIFY(db.exec(insert, {"1", "440", "1500"}));
        QCOMPARE(steps(db, 1), QStringList({"880.50:3000", "20:60000", "440:1500"}));
        QCOMPARE(steps(db, 2), QStringList({"7.830:1000", "1e3:2000"}));
    }

    void keysAreNeverReused()
    {
        TempHome home;
        home.programFolder();
        Database db(ProgramFolder::libraryPath(), Database::CreateFile);
        QVERIFY(LibraryDatabase::createSchema(db.handle()));
        LibraryDatabase::Writer writer(db.handle());
        LibraryDatabase::Therapy t;
        t.ItemCode = "C1";
        t.steps = {{"100", 1000}};
        // Keys start at 1. After DOCID 2 is deleted, the next insert gets 3, so a deleted
        // therapy's key is never handed out again.
        QCOMPARE(writer.insert(t), qint64(1));
        QCOMPARE(writer.insert(t), qint64(2));
        QVERIFY(db.exec("DELETE FROM Medical WHERE DOCID = 2"));
        QCOMPARE(writer.insert(t), qint64(3));
    }

    void writerStoresTheWholeTherapy()
    {
        TempHome home;
        home.programFolder();
        Database db(ProgramFolder::libraryPath(), Database::CreateFile);
        QVERIFY(LibraryDatabase::createSchema(db.handle()));
        LibraryDatabase::Therapy t;
        t.ItemCode = "C007";
        t.ScientificName = "Sweep";
        t.CommonName = "Other";
        t.Description = "Two lines\nof text";
        // The run times add up to 3600000 + 61500 + 500 = 3662000 ms, which is 1 h 1 min 2 s; this
        // is the "01:01:02" checked in TotalTime below.
        t.steps = {{"100.10", 3600000}, {"200", 61500}, {"100.10", 500}};
        LibraryDatabase::Writer writer(db.handle());
        const qint64 id = writer.insert(t);
        QVERIFY2(id > 0, qPrintable(writer.lastError()));

        QSqlQuery q = db.query();
        // SELECT * positions follow the declaration order checked in schemaAndStepOrder: 1
        // ItemCode, 2 ScientificName, 3 CommonName, 4 Description, 5 TotalTime.
        QVERIFY(Database::exec(q, "SELECT * FROM Medical WHERE DOCID = ?", {id}) && q.next());
        QCOMPARE(q.value(1).toString(), QString("C007"));
        QCOMPARE(q.value(2).toString(), QString("Sweep"));
        QCOMPARE(q.value(3).toString(), QString("Other"));
        QCOMPARE(q.value(4).toString(), QString("Two lines\nof text"));
        QCOMPARE(q.value(5).toString(), QString("01:01:02"));
        QCOMPARE(steps(db, id), QStringList({"100.10:3600000", "200:61500", "100.10:500"}));
    }
};

QTEST_GUILESS_MAIN(TestLibraryDatabase)
#include "test_librarydatabase.moc"
