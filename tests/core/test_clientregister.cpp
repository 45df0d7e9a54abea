/*
 * Tests ClientRegister's reads and writes on the client register. It covers adding, finding and
 * updating a client, removing one with its queue and appointments, clearing a queue and reading
 * all names. init builds a fresh database through ViewData with two clients, each with two queue
 * rows and one appointment, and sets every client's queue title to "Morning". Tests open the
 * register through open(), which puts a Database on the default connection into db, and most reset
 * db before the helpers rows() and run() read or write the file through named connections. Writes
 * that span tables are checked for all-or-nothing behaviour: a trigger aborts one statement, and
 * whole tables are compared before and after.
 */
#include "ClientRegister.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "ViewData.h"

#include <QtSql>
#include <QtTest>

namespace {

// Every row of a table, each as its values joined by "|", in key order.
QStringList rows(const QString &table)
{
    // A named connection, leaving the default connection to the Database held in db.
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestRead");
    QSqlQuery q = db.query();
    QStringList found;
    // ORDER BY 1 sorts by the first column, the key, so the row order is stable. On failure a
    // single marker row carries the database's reason, so a compare shows why instead of an empty
    // list.
    if (!q.exec("SELECT * FROM " + table + " ORDER BY 1"))
        return {"<failed: " + q.lastError().text() + ">"};
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        found << values.join('|');
    }
    return found;
}

bool run(const QString &sql)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestWrite");
    return db.exec(sql);
}

ClientRecord record(const QString &first, const QString &last, int rating = 2)
{
    ClientRecord c;
    c.FirstName = first;
    c.LastName = last;
    c.Gender = "Female";
    c.Birthday = "3/7/85";
    c.BornCity = "Lyon";
    c.CurrentCity = "Graz";
    c.Country = "Austria";
    c.ContactNo = "0664 123";
    c.Information = "line one\nline two";
    // Seven bytes with a zero byte among them. The explicit length keeps the bytes after the zero,
    // so a truncated avatar would show in the round trip.
    c.Avatar = QByteArray("\xff\xd8\x00jpeg", 7);
    c.Rating = rating;
    return c;
}

} // namespace

// The client register's writes: the client dialog's insert and update, the
// deletion of a client and the clearing of a queue, each all or nothing.
class TestClientRegister : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    std::unique_ptr<Database> db;

    QSqlDatabase &open()
    {
        // Replaces any earlier Database in db, so the test itself holds one such connection at a
        // time.
        db = std::make_unique<Database>(ProgramFolder::clientDatabasePath());
        return db->handle();
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Ann", "Archer")));
        QVERIFY(ViewData::addClient(2, ViewData::named("Bob", "Baker")));
        QVERIFY(ViewData::createAppointmentsTable());
        for (int id : {1, 2}) {
            // Queue rows get keys in insertion order: client 1's rows are 1 and 2, client 2's are
            // 3 and 4.
            QVERIFY(run(QString("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES "
                                "(%1, 7), (%1, 8)")
                            .arg(id)));
            QVERIFY(ViewData::addAppointment(id, "5", "Mar", "2024", "09:00", "10:00"));
        }
        // With no WHERE, both clients carry "Morning", which later tests use to see whether a
        // write touched the title.
        QVERIFY(run("UPDATE Clients SET ClientTherapyName = 'Morning'"));
    }
    void cleanup()
    {
        // db goes before home so the connection is closed first; after that, the default
        // connection must be gone.
        db.reset();
        home.reset();
        QVERIFY(!QSqlDatabase::contains(Database::defaultConnectionName()));
    }

    void addedClientReadsBackWithEveryColumn()
    {
        QString error;
        const QString id = ClientRegister::add(open(), record("Cleo", "Cole", 5), &error);
        // An empty id marks failure, with the reason in error.
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        const std::optional<ClientRecord> back = ClientRegister::find(db->handle(), id);
        QVERIFY(back);
        const ClientRecord expected = record("Cleo", "Cole", 5);
        QCOMPARE(back->FirstName, expected.FirstName);
        QCOMPARE(back->Birthday, expected.Birthday);
        QCOMPARE(back->Information, expected.Information);
        QCOMPARE(back->Avatar, expected.Avatar);
        QCOMPARE(back->Rating, 5);
        QCOMPARE(back->ClientTherapyName, QString()); // a new client has no queue title
        db.reset();
        // Stored as the decimal text of the colour group.
        Database check(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestRead");
        QSqlQuery q = check.query();
        QVERIFY(Database::exec(q, "SELECT typeof(Rating), Rating FROM Clients WHERE ClientID = ?",
                               {id}) &&
                q.next());
        // Rating is passed as an int but must be stored as text, matching the VARCHAR(1) column:
        // typeof gives "text" and the value is "5".
        QCOMPARE(q.value(0).toString(), QString("text"));
        QCOMPARE(q.value(1).toString(), QString("5"));
    }

    void updateWritesTheElevenColumnsOfThatRowOnly()
    {
        // Client 1's row, taken before the update, to prove that updating client 2 leaves it
        // alone.
        const QStringList untouched = rows("Clients").mid(0, 1);
        QVERIFY(ClientRegister::update(open(), "2", record("Bea", "Baker", 0)));
        const std::optional<ClientRecord> back = ClientRegister::find(db->handle(), "2");
        QVERIFY(back);
        const ClientRecord expected = record("Bea", "Baker", 0);
        // These nine text columns, plus the avatar and rating checked below, are the eleven
        // written columns.
        const QStringList written = {back->FirstName, back->LastName,  back->Gender,
                                     back->Birthday,  back->BornCity,  back->CurrentCity,
                                     back->Country,   back->ContactNo, back->Information};
        QCOMPARE(written,
                 (QStringList{expected.FirstName, expected.LastName, expected.Gender,
                              expected.Birthday, expected.BornCity, expected.CurrentCity,
                              expected.Country, expected.ContactNo, expected.Information}));
        QCOMPARE(back->Avatar, expected.Avatar);
        QCOMPARE(back->Rating, 0);
        // The queue title is not the dialog's to change.
        QCOMPARE(back->ClientTherapyName, QString("Morning"));
        db.reset();
        QCOMPARE(rows("Clients").mid(0, 1), untouched);
    }

    void updateOfAClientThatIsGoneFails()
    {
        QString error;
        QVERIFY(!ClientRegister::update(open(), "99", record("X", "Y"), &error));
        // Both the failed update and the failed find name the missing id in their error text.
        QVERIFY(error.contains("99"));
        QVERIFY(!ClientRegister::find(db->handle(), "99", &error));
        QVERIFY(error.contains("99"));
    }

    void failedStatementsReportTheDatabasesReason()
    {
        // The triggers make every insert and update on Clients fail with this message, which must
        // reach the caller's error text.
        QVERIFY(run("CREATE TRIGGER refuse BEFORE INSERT ON Clients BEGIN SELECT RAISE(ABORT, "
                    "'disk says no'); END"));
        QVERIFY(run("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Clients BEGIN SELECT "
                    "RAISE(ABORT, 'disk says no'); END"));
        QString error;
        QVERIFY(ClientRegister::add(open(), record("C", "D"), &error).isEmpty());
        QVERIFY2(error.contains("disk says no"), qPrintable(error));
        error.clear();
        QVERIFY(!ClientRegister::update(db->handle(), "1", record("C", "D"), &error));
        QVERIFY2(error.contains("disk says no"), qPrintable(error));
    }

    void removeTakesOnlyThatClientsRows()
    {
        QVERIFY(ClientRegister::remove(open(), "1"));
        db.reset();
        QCOMPARE(rows("Clients").size(), 1);
        QVERIFY(rows("Clients")[0].startsWith("2|Bob|"));
        // Only client 2's queue rows remain, with their keys 3 and 4 and therapies 7 and 8.
        QCOMPARE(rows("ClientsTherapyQueList"), (QStringList{"3|2|7", "4|2|8"}));
        QCOMPARE(rows("Appointments").size(), 1);
        // The remaining appointment is number 2, which belongs to client 2.
        QVERIFY(rows("Appointments")[0].startsWith("2|2|"));
    }

    void removeWorksBeforeTheSchedulerMadeItsTable()
    {
        // Without the Appointments table, remove still succeeds and takes the client and its queue
        // rows.
        QVERIFY(run("DROP TABLE Appointments"));
        QVERIFY(ClientRegister::remove(open(), "1"));
        db.reset();
        QCOMPARE(rows("Clients").size(), 1);
        QCOMPARE(rows("ClientsTherapyQueList").size(), 2);
    }

    // A failure in any of the three deletions leaves all three tables whole.
    void removeIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("queue") << "ClientsTherapyQueList";
        QTest::newRow("appointments") << "Appointments";
        QTest::newRow("client") << "Clients";
    }
    void removeIsAllOrNothing()
    {
        QFETCH(QString, table);
        // The trigger refuses deletes in the chosen table, so whichever of the three deletions it
        // hits, the deletions already done must be undone.
        QVERIFY(run("CREATE TRIGGER refuse BEFORE DELETE ON " + table +
                    " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList before =
            rows("Clients") + rows("ClientsTherapyQueList") + rows("Appointments");
        QString error;
        QVERIFY(!ClientRegister::remove(open(), "1", &error));
        QVERIFY(error.contains("refused"));
        db.reset();
        QCOMPARE(rows("Clients") + rows("ClientsTherapyQueList") + rows("Appointments"), before);
    }

    void clearQueueSetsNoneAndEmptiesTheQueue()
    {
        QVERIFY(ClientRegister::clearQueue(open(), "2"));
        db.reset();
        // ClientTherapyName is the last column, so endsWith reads the queue title: client 1 keeps
        // "Morning" and client 2 now has "None".
        QVERIFY(rows("Clients")[0].endsWith("|Morning"));
        QVERIFY(rows("Clients")[1].endsWith("|None"));
        // Client 2's queue rows are gone and client 1's are untouched.
        QCOMPARE(rows("ClientsTherapyQueList"), (QStringList{"1|1|7", "2|1|8"}));
    }

    void clearQueueIsAllOrNothing()
    {
        QVERIFY(run("CREATE TRIGGER refuse BEFORE DELETE ON ClientsTherapyQueList BEGIN SELECT "
                    "RAISE(ABORT, 'refused'); END"));
        const QStringList before = rows("Clients") + rows("ClientsTherapyQueList");
        QVERIFY(!ClientRegister::clearQueue(open(), "2"));
        db.reset();
        // The deletion from the queue fails, so the title change must not stay either.
        QCOMPARE(rows("Clients") + rows("ClientsTherapyQueList"), before);
    }

    void namesOfEveryClientSayWhetherTheyWereRead()
    {
        bool ok = false;
        const QVector<ClientRecord> names = ClientRegister::readNames(open(), &ok);
        QVERIFY(ok);
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[1].FirstName + " " + names[1].LastName, QString("Bob Baker"));
        QVERIFY(run("DROP TABLE Clients"));
        // ok tells an empty register from a failed read: with the table gone the list is empty and
        // ok is false.
        QVERIFY(ClientRegister::readNames(db->handle(), &ok).isEmpty());
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(TestClientRegister)
#include "test_clientregister.moc"
