/*
 * Tests SyntheticData, which writes library and client databases of requested sizes. Each test
 * writes into its own TempHome directory, reopens the file through Database and checks row counts,
 * value ranges and content with SQL. One test hashes whole tables to show that equal specs give
 * equal files and a changed seed does not. Another shows that neither writer overwrites a file
 * that already exists.
 */
#include "Database.h"
#include "SyntheticData.h"
#include "TempHome.h"

#include <QtSql>
#include <QtTest>

namespace {

// Runs a single-value query and returns its first column as an int. It returns -1 if the query
// fails or yields no row, so a bad statement can never match an expected count of 0 or more.
int count(Database &db, const QString &sql)
{
    QSqlQuery q = db.query();
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Everything in a file, for comparing two runs.
QByteArray digest(const QString &path, const QStringList &selects)
{
    Database db(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &sql : selects) {
        QSqlQuery q = db.query();
        // A select that fails adds nothing to the hash.
        q.exec(sql);
        // Each value is followed by the 0x1f separator, so rows such as ("ab","c") and ("a","bc")
        // hash differently.
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                hash.addData(q.value(i).toByteArray() + '\x1f');
    }
    return hash.result();
}

} // namespace

class TestSyntheticData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libraryHasTheRequestedCounts()
    {
        TempHome home;
        const QString path = home.path() + "/lib.zvdb";
        SyntheticData::LibrarySpec spec;
        spec.therapies = 400;
        spec.steps = 5000;
        SyntheticData::Counts made;
        QString error;
        QVERIFY2(SyntheticData::writeLibrary(path, spec, &made, &error), qPrintable(error));
        QCOMPARE(made.therapies, 400);
        QCOMPARE(made.steps, 5000);

        Database db(path);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM Medical"), 400);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM RifeSeq"), 5000);
        // Every therapy in Medical has at least one step in RifeSeq with its DOCID.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM Medical m WHERE NOT EXISTS "
                           "(SELECT 1 FROM RifeSeq s WHERE s.DOCID = m.DOCID)"),
                 0);
        // Every filter has something to do.
        QVERIFY(count(db, "SELECT COUNT(*) FROM RifeSeq WHERE CAST(Frequancy AS REAL) > 20000") >
                0);
        QVERIFY(count(db, "SELECT COUNT(*) FROM RifeSeq WHERE CAST(Frequancy AS REAL) < 20") > 0);
        // Matches a step followed, at the next SeqID of the same DOCID, by a step with the same
        // Frequancy, which is a duplicate pair.
        QVERIFY(count(db, "SELECT COUNT(*) FROM RifeSeq a JOIN RifeSeq b ON b.SeqID = a.SeqID + 1 "
                          "AND a.DOCID = b.DOCID AND a.Frequancy = b.Frequancy") > 0);
    }

    void clientsHaveTheRequestedCountsAndPhotos()
    {
        TempHome home;
        const QString path = home.path() + "/clients.zvdb";
        SyntheticData::ClientSpec spec;
        spec.clients = 300;
        spec.libraryTherapies = 50;
        spec.maxQueue = 6;
        SyntheticData::Counts made;
        QString error;
        QVERIFY2(SyntheticData::writeClients(path, spec, &made, &error), qPrintable(error));
        QCOMPARE(made.clients, 300);
        QCOMPARE(made.photos, 300);

        Database db(path);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM Clients"), 300);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ClientsTherapyQueList"), made.queueRows);
        // With maxQueue at 6, more than 300 rows means at least some clients have more than one
        // queued therapy.
        QVERIFY(made.queueRows > 300);
        // Queued TherapyIDs stay within 1 to libraryTherapies, here 50.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM ClientsTherapyQueList "
                           "WHERE TherapyID < 1 OR TherapyID > 50"),
                 0);
        // SQLite reports 1 for full auto_vacuum.
        QCOMPARE(count(db, "PRAGMA auto_vacuum"), 1);
        QSqlQuery q = db.query();
        QVERIFY(q.exec("SELECT Avatar FROM Clients WHERE ClientID = 7") && q.next());
        QImage photo;
        // Client 7's Avatar must decode as a JPEG of 48 by 48 pixels, and made.photos equals the
        // client count.
        QVERIFY(photo.loadFromData(q.value(0).toByteArray(), "JPG"));
        QCOMPARE(photo.size(), QSize(48, 48));
    }

    void theSameSeedGivesTheSameContent()
    {
        TempHome home;
        SyntheticData::LibrarySpec lib;
        lib.therapies = 50;
        lib.steps = 400;
        SyntheticData::ClientSpec clients;
        clients.clients = 40;
        QVERIFY(SyntheticData::writeLibrary(home.path() + "/a.zvdb", lib));
        QVERIFY(SyntheticData::writeLibrary(home.path() + "/b.zvdb", lib));
        QVERIFY(SyntheticData::writeClients(home.path() + "/c.zvdb", clients));
        QVERIFY(SyntheticData::writeClients(home.path() + "/d.zvdb", clients));
        // Only the seed differs for e.zvdb, so its digest must differ from a.zvdb's. The pairs a/b
        // and c/d are written from identical specs and must match.
        lib.seed = 2;
        QVERIFY(SyntheticData::writeLibrary(home.path() + "/e.zvdb", lib));

        const QStringList libSelects = {"SELECT * FROM Medical", "SELECT * FROM RifeSeq"};
        const QStringList clientSelects = {"SELECT * FROM Clients",
                                           "SELECT * FROM ClientsTherapyQueList"};
        QCOMPARE(digest(home.path() + "/a.zvdb", libSelects),
                 digest(home.path() + "/b.zvdb", libSelects));
        QCOMPARE(digest(home.path() + "/c.zvdb", clientSelects),
                 digest(home.path() + "/d.zvdb", clientSelects));
        QVERIFY(digest(home.path() + "/a.zvdb", libSelects) !=
                digest(home.path() + "/e.zvdb", libSelects));
    }

    void anExistingFileIsNeverTouched()
    {
        TempHome home;
        const QString path = home.path() + "/clients.zvdb";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QString error;
        // Uses default specs and a null counts pointer. Both writers must refuse, report an error
        // mentioning that the file exists, and leave its bytes as written.
        QVERIFY(!SyntheticData::writeClients(path, {}, nullptr, &error));
        QVERIFY(!SyntheticData::writeLibrary(path, {}, nullptr, &error));
        QVERIFY(error.contains("exists"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
    }
};

QTEST_GUILESS_MAIN(TestSyntheticData)
#include "test_syntheticdata.moc"
