/*
 * Tests ClientImport's replace and merge of a chosen client database into the program's own
 * register. FakeFileDialogs and FakeMessageBoxes answer the file picker and the confirmation box.
 * Before each test, init deletes both files and writeOwn rebuilds the register. Each test then
 * writes the external file with writeClientDb, runs the import through runImport, and reads the
 * result back with small queries that render rows as colon-joined text for comparison. Failure
 * cases check that the register's file hash is unchanged and which file the error box names.
 */
#include "ClientImport.h"
#include "DamagedFiles.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "TempHome.h"

#include <QDir>
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

namespace {

using Mode = ClientImport::Mode;
using Outcome = ClientImport::Outcome;

// Because of the default last name, two specs with the same first name also share a last name, for
// example Ben gives "LastBen" on both sides. The merge tests use this to stand for the same
// person.
struct ClientSpec
{
    qint64 id;
    QString firstName;
    QString therapyName;
    QString lastName = QString(); // empty: "Last" followed by the first name
};
// One queue row. Its hiveId is the row key, and ascending HiveID is the order in which a client's
// therapies play.
struct RowSpec
{
    qint64 hiveId;
    qint64 clientId;
    qint64 therapyId;
};

// A client database with the program's schema holding exactly these rows.
void writeClientDb(const QString &path, const QVector<ClientSpec> &clients,
                   const QVector<RowSpec> &queue)
{
    // The external file lives in a folder named elsewhere that may not exist yet. A failing
    // QVERIFY here returns only from this helper; the calling test is marked failed but goes on
    // running.
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(ClientDatabase::create(path));
    Database db(path, Database::ExistingFile, "FixtureClients");
    QVERIFY(db.isOpen());
    // Ids are given explicitly so they can collide with the register's own. Every client gets the
    // same 6-byte avatar and the rating "2".
    for (const ClientSpec &c : clients)
        QVERIFY(
            db.exec("INSERT INTO Clients (ClientID, FirstName, LastName, Avatar, Rating, "
                    "ClientTherapyName) VALUES (?, ?, ?, ?, ?, ?)",
                    {c.id, c.firstName, c.lastName.isEmpty() ? "Last" + c.firstName : c.lastName,
                     QByteArray("\xff\xd8jpeg", 6), "2", c.therapyName}));
    for (const RowSpec &r : queue)
        QVERIFY(db.exec("INSERT INTO ClientsTherapyQueList (HiveID, ClientID, TherapyID) VALUES "
                        "(?, ?, ?)",
                        {r.hiveId, r.clientId, r.therapyId}));
}

// "id:FirstName:title" for every client, by id.
QStringList clientsOf(const QString &path)
{
    QStringList out;
    Database db(path, Database::ExistingFile, "FixtureRead");
    QSqlQuery q = db.query();
    Database::exec(q, "SELECT ClientID, FirstName, ClientTherapyName, Avatar, Rating FROM "
                      "Clients ORDER BY ClientID");
    // Only id, first name and title make up the text. For example, client 5 Zed with an empty
    // title gives "5:Zed:".
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}
                   .join(':');
    return out;
}

// "hive:client:therapy" for every queue row, by HiveID.
QStringList queueOf(const QString &path)
{
    QStringList out;
    Database db(path, Database::ExistingFile, "FixtureRead");
    QSqlQuery q = db.query();
    Database::exec(q, "SELECT HiveID, ClientID, TherapyID FROM ClientsTherapyQueList ORDER BY "
                      "HiveID");
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}
                   .join(':');
    return out;
}

// Every client's queue, its TherapyIDs in playing order (ascending HiveID).
QMap<QString, QStringList> queuesByClient(const QString &path)
{
    QMap<QString, QStringList> queues;
    Database db(path, Database::ExistingFile, "FixtureRead");
    QSqlQuery q = db.query();
    // Rows are read in HiveID order before being grouped, so each list is in playing order. The
    // QMap keys are text, so "10" sorts before "2".
    Database::exec(q, "SELECT ClientID, TherapyID FROM ClientsTherapyQueList ORDER BY HiveID");
    while (q.next())
        queues[q.value(0).toString()] << q.value(1).toString();
    return queues;
}

// Every client's queue as "client:therapy,therapy,...", by client.
QStringList queueTexts(const QString &path)
{
    QStringList texts;
    const QMap<QString, QStringList> queues = queuesByClient(path);
    // Keys come out in text order. For example, Ann with rows 100 and 101 gives "1:100,101".
    for (auto q = queues.cbegin(); q != queues.cend(); ++q)
        texts << q.key() + ':' + q.value().join(',');
    return texts;
}

// Every column of one client as text, the photograph as hex.
QStringList clientRow(const QString &path, qint64 id)
{
    QStringList row;
    Database db(path, Database::ExistingFile, "FixtureRow");
    QSqlQuery q = db.query();
    // An absent client gives an empty list, so comparing a row that was never imported against
    // before-import data works.
    if (!Database::exec(q, "SELECT * FROM Clients WHERE ClientID = ?", {id}) || !q.next())
        return row;
    // The 13 columns are read in schema order: id, first, last, gender, birthday, born city,
    // current city, country, contact, information, avatar, rating, title. Index 10 is the avatar
    // blob, rendered as hex so that any byte survives the comparison.
    for (int i = 0; i < 13; ++i)
        row << (i == 10 ? QString::fromLatin1(q.value(i).toByteArray().toHex())
                        : q.value(i).toString());
    return row;
}

// Returns the key SQLite assigned, which shows the next AUTOINCREMENT value, or -1 when the
// statement fails. It is also used for a DELETE, where the result is ignored.
qint64 insertAndGetId(const QString &path, const QString &sql)
{
    Database db(path, Database::ExistingFile, "FixtureInsert");
    QSqlQuery q = db.query();
    if (!Database::exec(q, sql))
        return -1;
    return q.lastInsertId().toLongLong();
}

} // namespace

class TestClientImport : public QObject
{
    Q_OBJECT

    TempHome home;
    // Path of the program's register, taken from ProgramFolder.
    QString own;
    // Path of the file to import, kept outside the program folder.
    QString external;

    // The program's register: clients 1..3 with queue rows 1..4, one appointment.
    void writeOwn()
    {
        // Ann (1) holds hive rows 1 and 2 (therapies 100 and 101), Ben (2) holds row 3 (102), and
        // Cid (3) holds row 4 (103).
        writeClientDb(own, {{1, "Ann", "Own1"}, {2, "Ben", "Own2"}, {3, "Cid", "None"}},
                      {{1, 1, 100}, {2, 1, 101}, {3, 2, 102}, {4, 3, 103}});
        // The CREATE below has no IF NOT EXISTS, so it relies on ClientDatabase::create not making
        // Appointments. The appointment references Ben's id 2.
        Database db(own, Database::ExistingFile, "FixtureAppointments");
        QVERIFY(db.exec("CREATE TABLE Appointments (HiveID INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "ClientID INT, Day TEXT, Month TEXT, Year TEXT, TimeStart TEXT, TimeStop "
                        "TEXT, TimeStamp TIMESTAMP)"));
        QVERIFY(db.exec("INSERT INTO Appointments (ClientID, Day, Month, Year) VALUES (2, '5', "
                        "'Mar', '2024')"));
    }

    // Queues the file answer and the box answer, then runs one import.
    Outcome runImport(Mode mode, const QString &path, QMessageBox::StandardButton answer,
                      FakeMessageBoxes &boxes)
    {
        FakeFileDialogs dialogs;
        dialogs.answerNext(path);
        boxes.answerNext(answer);
        const Outcome outcome = ClientImport().run(mode);
        // The dialog is checked only when it was asked exactly once. The checks sit in an
        // immediately called lambda because QCOMPARE returns from the enclosing function on
        // failure, and this function has to return an Outcome.
        if (dialogs.requests().size() == 1) {
            const FileDialogs::Request r = dialogs.last();
            [&] {
                QCOMPARE(r.kind, FileDialogs::Kind::OpenFile);
                QCOMPARE(r.caption, QString("Select Client database"));
                QCOMPARE(r.filter, QString("Zelvan Client Database (clients.zvdb)"));
                QVERIFY(r.directory.isEmpty());
            }();
        }
        return outcome;
    }

    void expectDone(const FakeMessageBoxes &boxes)
    {
        // The success box uses a 64-pixel picture, where the error boxes use 50.
        QCOMPARE(boxes.last().title, QString("Client Import Done"));
        QCOMPARE(boxes.last().pictureSize, 64);
        QVERIFY(boxes.last().text.startsWith("<b>External client database was imported</b>"));
    }

    // The chosen file could not be read: the box says so and names it.
    void expectError(const FakeMessageBoxes &boxes, const QString &file = QString())
    {
        QCOMPARE(boxes.last().title, QString("Importing Error"));
        QCOMPARE(boxes.last().picture, MessageBoxes::logo());
        QCOMPARE(boxes.last().pictureSize, 50);
        // Without a file name, as after a cancelled dialog, the text is exactly the first line.
        // With a name, the native-separator path follows a blank line.
        if (file.isEmpty()) {
            QCOMPARE(boxes.last().text, QString("Invalid client batabase file ...<br>"));
            return;
        }
        QVERIFY(boxes.last().text.startsWith("Invalid client batabase file ...<br><br>"));
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(boxes.last().text));
    }

    // The register could not take the import: the box names it, not the
    // chosen file.
    void expectWriteError(const FakeMessageBoxes &boxes)
    {
        // Either register write failure must blame the register's path and never the reading error
        // text or the external path.
        QCOMPARE(boxes.last().title, QString("Importing Error"));
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("Nothing was imported: your client database could not be "
                                 "written."),
                 qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(own)), qPrintable(text));
        QVERIFY(!text.contains("Invalid client batabase file"));
        QVERIFY(!text.contains(QDir::toNativeSeparators(external)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The program folder is prepared before own is read from ProgramFolder. The external path
        // is built under the temporary home in a folder of its own.
        home.programFolder();
        own = ProgramFolder::clientDatabasePath();
        external = home.path() + "/elsewhere/clients.zvdb";
    }

    void init()
    {
        // Removing both files means every test starts from writeOwn's register, with no external
        // file left over from another test.
        QFile::remove(own);
        QFile::remove(external);
        writeOwn();
    }

    void replaceTakesTheOtherRegisterWithItsIds()
    {
        // Replace keeps the imported ids as they are, so Zed keeps id 5 even though the register
        // never used it.
        writeClientDb(external, {{1, "Xia", "Ext1"}, {2, "Yan", "Ext2"}, {5, "Zed", ""}},
                      {{10, 1, 200}, {11, 5, 201}});
        const QByteArray externalBefore = Fixtures::fileHash(external);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Replace, external, QMessageBox::Yes, boxes), Outcome::Imported);

        // Exactly two boxes appear: the confirmation first, then the success box.
        QCOMPARE(boxes.count(), 2);
        const MessageBoxes::Box confirm = boxes.shown().at(0);
        QCOMPARE(confirm.title, QString("Confirm Client Database Import"));
        QCOMPARE(confirm.picture, QString(":/assets/Warning.png"));
        // The confirmation offers No as its default button.
        QCOMPARE(confirm.defaultButton, QMessageBox::No);
        QVERIFY(confirm.text.contains("<b>override</b>"));
        expectDone(boxes);

        QCOMPARE(clientsOf(own), QStringList({"1:Xia:Ext1", "2:Yan:Ext2", "5:Zed:"}));
        QCOMPARE(queueOf(own), QStringList({"10:1:200", "11:5:201"}));
        // The key counters start after the imported ids.
        QCOMPARE(insertAndGetId(own, "INSERT INTO Clients (FirstName) VALUES ('New')"), 6);
        // HiveID 12 follows the imported 11, not the register's former highest value of 4.
        QCOMPARE(insertAndGetId(own, "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) "
                                     "VALUES (6, 1)"),
                 12);
        // Appointments stay; the external file was only read.
        Database db(own, Database::ExistingFile, "Check");
        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT COUNT(*) FROM Appointments"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // An identical hash shows the external file was only read.
        QCOMPARE(Fixtures::fileHash(external), externalBefore);
    }

    // Two registers that both count their ids from 1: nothing of either is
    // lost, and every queue stays with its client.
    void mergeOfTwoRegistersKeepsEveryClientAndQueueRow()
    {
        // The register: 1 Ann, 2 Ben, 3 Cid; queue rows 1..4 (Ann 100, 101;
        // Ben 102; Cid 103).
        writeClientDb(
            external,
            {{1, "Xia", "Ext1"}, {2, "Ben", "Ext2"}, {4, "Dee", "Ext4"}, {7, "Gus", "Ext7"}},
            {{1, 1, 200},
             {2, 1, 201},
             {3, 2, 202},
             {4, 4, 203},
             {5, 7, 204},
             {6, 7, 205},
             {9, 99, 206}});
        FakeMessageBoxes boxes;
        // In the external file, Xia's id 1 belongs to Ann and Ben matches Ben in first and last
        // name. Ids 4 and 7 are free in the register, and row 9 points to a client 99 who does not
        // exist.
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        QVERIFY(boxes.shown().at(0).text.contains("<b>merge</b>"));
        expectDone(boxes);

        // Ann (1) stays; Xia, whose id 1 is Ann's, comes in under a new id.
        // Ben (2) is the same person: his record stays as the register has it.
        // Dee (4) and Gus (7) keep their free ids.
        QCOMPARE(clientsOf(own), QStringList({"1:Ann:Own1", "2:Ben:Own2", "3:Cid:None",
                                              "4:Dee:Ext4", "7:Gus:Ext7", "8:Xia:Ext1"}));
        // Every queue as client:therapy in playing order.
        const QMap<QString, QStringList> queues = queuesByClient(own);
        QCOMPARE(queues.value("1"), QStringList({"100", "101"}));
        QCOMPARE(queues.value("2"), QStringList({"102", "202"}));
        QCOMPARE(queues.value("3"), QStringList({"103"}));
        QCOMPARE(queues.value("4"), QStringList({"203"}));
        QCOMPARE(queues.value("7"), QStringList({"204", "205"}));
        // Xia's rows 200 and 201 follow her to her new id 8, which is the highest id in use (Gus's
        // 7) plus one. Ben's external row 202 joins his queue after his own 102.
        QCOMPARE(queues.value("8"), QStringList({"200", "201"}));
        // The register's own rows kept their ids; the row of no client (99)
        // was left out.
        const QStringList rows = queueOf(own);
        for (const QString &row : QStringList{"1:1:100", "2:1:101", "3:2:102", "4:3:103"})
            QVERIFY2(rows.contains(row), qPrintable(row));
        // The register keeps its 4 own rows and gains 6 imported ones, 200 through 205. Row 206
        // belongs to no client and is dropped.
        QCOMPARE(rows.size(), 4 + 6);
        QVERIFY(!queues.contains("99"));
        // New ids go on from the highest.
        QCOMPARE(insertAndGetId(own, "INSERT INTO Clients (FirstName) VALUES ('New')"), 9);
    }

    // A new person comes in with every column; a person the register holds
    // keeps every value of its own (contact, notes, photograph, queue title).
    void mergeTakesEveryColumnOfANewClientOnly_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("added");
        QTest::newRow("same person: the record stays") << "Ben" << 2 << false;
        QTest::newRow("another person: added under a new id") << "Bea" << 4 << true;
    }

    void mergeTakesEveryColumnOfANewClientOnly()
    {
        QFETCH(QString, firstName);
        QFETCH(int, id);
        QFETCH(bool, added);
        // Taken before the import. For id 4 the row is empty, because the register has no client
        // 4.
        const QStringList before = clientRow(own, id);
        // The external client has id 2. As "Ben" it matches the register's Ben, including the last
        // name "LastBen". As "Bea" it collides with id 2 and gets 4, one past the register's
        // highest id of 3.
        writeClientDb(external, {{2, firstName, "Ext2"}}, {});
        {
            Database db(external, Database::ExistingFile, "Edit");
            QVERIFY(db.exec("UPDATE Clients SET Gender = 'F', Birthday = '1990-01-02', BornCity "
                            "= 'Oslo', CurrentCity = 'Rome', Country = 'IT', ContactNo = '123', "
                            "Information = 'notes', Avatar = ?, Rating = '4' WHERE ClientID = 2",
                            {QByteArray("photo-bytes")}));
        }
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        if (!added) {
            // All 13 columns stay unchanged, the avatar included, even though every external
            // column differs.
            QCOMPARE(clientRow(own, id), before);
            return;
        }
        // Every column arrives as written in the external file, with the default last name
        // "LastBea" and the title "Ext2".
        QCOMPARE(
            clientRow(own, id),
            QStringList({QString::number(id), firstName, "Last" + firstName, "F", "1990-01-02",
                         "Oslo", "Rome", "IT", "123", "notes",
                         QString::fromLatin1(QByteArray("photo-bytes").toHex()), "4", "Ext2"}));
    }

    // Which clients a merge takes for the register's own, which ids it gives,
    // and where the queue rows go. The register: 1 Ann (100, 101), 2 Ben
    // (102), 3 Cid (103), an appointment of Ben.
    void mergeCases_data()
    {
        // A statement run on the register before the import, or empty for none.
        QTest::addColumn<QString>("localSql");
        QTest::addColumn<QStringList>("importedClients"); // "id:first:last"
        QTest::addColumn<QStringList>("importedRows");    // "hive:client:therapy"
        QTest::addColumn<QStringList>("clients");         // "id:first:title"
        QTest::addColumn<QStringList>("queues");          // "client:therapy,..."

        const QStringList own = {"1:Ann:Own1", "2:Ben:Own2", "3:Cid:None"};
        const QStringList ownQueues = {"1:100,101", "2:102", "3:103"};
        // Another last name makes this a different person: the client gets id 4, and external row
        // 5 follows the client there.
        QTest::newRow("same first name, another last name: someone else")
            << "" << QStringList{"2:Ben:Other"} << QStringList{"5:2:200"}
            << own + QStringList{"4:Ben:Ext2"} << ownQueues + QStringList{"4:200"};
        // New ids are given in the order of the imported clients: Xia gets 4 and Yan gets 5.
        QTest::newRow("two clients on taken ids: two new ids")
            << "" << QStringList{"1:Xia:Xu", "2:Yan:Yu"} << QStringList{"1:1:200", "2:2:201"}
            << own + QStringList{"4:Xia:Ext1", "5:Yan:Ext2"}
            << ownQueues + QStringList{"4:200", "5:201"};
        // Id 9 has no Clients row, but an appointment references it, so Ivy gets 10 rather than 9.
        QTest::newRow("an id only an appointment uses is taken")
            << "INSERT INTO Appointments (ClientID, Day) VALUES (9, '1')"
            << QStringList{"9:Ivy:Ide"} << QStringList{} << own + QStringList{"10:Ivy:Ext9"}
            << ownQueues;
        // Imported rows 10 and 11 are free, but they are lower than Ann's row 20, so keeping them
        // would play them before 110. They play after it instead: 100, 101, 110, 300, 301.
        QTest::newRow("free row ids below the client's own rows come after them")
            << "INSERT INTO ClientsTherapyQueList (HiveID, ClientID, TherapyID) VALUES (20, 1, "
               "110)"
            << QStringList{"1:Ann:LastAnn"} << QStringList{"10:1:300", "11:1:301"} << own
            << QStringList{"1:100,101,110,300,301", "2:102", "3:103"};
        // Each imported therapy is matched against one existing entry. 101 and the first 100 are
        // already in Ann's queue, while 105 and the second 100 are not, so those two are appended.
        QTest::newRow("entries the client's queue holds are not added again")
            << "" << QStringList{"1:Ann:LastAnn"}
            << QStringList{"7:1:101", "8:1:100", "9:1:105", "10:1:100"} << own
            << QStringList{"1:100,101,105,100", "2:102", "3:103"};
    }

    void mergeCases()
    {
        QFETCH(QString, localSql);
        QFETCH(QStringList, importedClients);
        QFETCH(QStringList, importedRows);
        QFETCH(QStringList, clients);
        QFETCH(QStringList, queues);
        if (!localSql.isEmpty()) {
            Database db(own, Database::ExistingFile, "Local");
            QVERIFY(db.exec(localSql));
        }
        QVector<ClientSpec> imported;
        for (const QString &c : importedClients) {
            const QStringList parts = c.split(':');
            // parts[2] is the last name, and the title is built as "Ext" plus the id, for example
            // "Ext9".
            imported.append({parts[0].toLongLong(), parts[1], "Ext" + parts[0], parts[2]});
        }
        QVector<RowSpec> rows;
        for (const QString &r : importedRows) {
            const QStringList parts = r.split(':');
            rows.append({parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong()});
        }
        writeClientDb(external, imported, rows);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        QCOMPARE(clientsOf(own), clients);
        QCOMPARE(queueTexts(own), queues);
    }

    // Merging an older copy of the register (from another computer, or a
    // snapshot) after local edits: the edits stay and nothing is doubled.
    void mergingAnOlderCopyKeepsTheNewerLocalEdits()
    {
        // The copy is a snapshot of the register taken before the edits below.
        QVERIFY(QFile::copy(own, external));
        {
            Database db(own, Database::ExistingFile, "Edit");
            QVERIFY(db.exec("UPDATE Clients SET ContactNo = '555', Information = 'newer notes', "
                            "Avatar = ?, Rating = '5', ClientTherapyName = 'Newer' WHERE "
                            "ClientID = 1",
                            {QByteArray("newer photo")}));
            // Saving a queue writes its rows anew: the same therapies, new ids.
            QVERIFY(db.exec("DELETE FROM ClientsTherapyQueList WHERE ClientID = 1"));
            // Ann's queue now holds 101 then 100 under new hive ids, so the snapshot's rows 1 and
            // 2 no longer exist in the register.
            QVERIFY(db.exec("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (1, "
                            "101), (1, 100)"));
        }
        const QStringList ann = clientRow(own, 1);
        const QStringList clientsBefore = clientsOf(own);
        const QStringList queuesBefore = queueTexts(own);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        // The snapshot's Ann matches the edited Ann, so none of her older values come back. Her
        // old 100 and 101 rows match entries she already has, so nothing is added to her queue.
        QCOMPARE(clientRow(own, 1), ann);
        QCOMPARE(clientsOf(own), clientsBefore);
        QCOMPARE(queueTexts(own), queuesBefore);
    }

    // Merging the register's own copy (say from another computer) adds
    // nothing twice.
    void mergingACopyOfTheRegisterChangesNothing()
    {
        // A byte-for-byte copy: every client and row matches one the register already holds.
        QVERIFY(QFile::copy(own, external));
        const QStringList clientsBefore = clientsOf(own);
        const QStringList queueBefore = queueOf(own);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        QCOMPARE(clientsOf(own), clientsBefore);
        QCOMPARE(queueOf(own), queueBefore);
    }

    // A queue whose row ids are partly taken gets new ids throughout, so it
    // plays in the order it had.
    void aQueueWithTakenIdsKeepsItsOrder()
    {
        // Eve's id 5 is free. Her rows play 3 (301), 4 (303), 8 (302), and ids 3 and 4 are taken.
        // Renumbering all three keeps the order 301, 303, 302, where renumbering only the taken
        // ones could place 302 first.
        writeClientDb(external, {{5, "Eve", "Ext5"}}, {{3, 5, 301}, {8, 5, 302}, {4, 5, 303}});
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        QCOMPARE(queuesByClient(own).value("5"), QStringList({"301", "303", "302"}));
        QCOMPARE(queuesByClient(own).value("3"), QStringList({"103"})); // row 4 stays Cid's
    }

    // A full disk is the register's failure, not the chosen file's.
    void aFullDiskNamesTheRegister_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace") << int(Mode::Replace);
        QTest::newRow("merge") << int(Mode::Merge);
    }

    void aFullDiskNamesTheRegister()
    {
        QFETCH(int, mode);
        writeClientDb(external, {{9, "Ivy", "Ext9"}}, {{20, 9, 1}});
        const QByteArray before = Fixtures::fileHash(own);
        FakeMessageBoxes boxes;
        Outcome outcome = Outcome::Imported;
        {
            // Only the import runs inside this scope, so the checks below read the register
            // outside it.
            FullDisk full;
            outcome = runImport(Mode(mode), external, QMessageBox::Yes, boxes);
        }
        QCOMPARE(outcome, Outcome::Failed);
        expectWriteError(boxes);
        QCOMPARE(Fixtures::fileHash(own), before);
        // Besides the unchanged hash, no leftover journal file may remain beside the register.
        QVERIFY(!QFileInfo::exists(own + "-journal"));
    }

    void olderFormatImportsWithEmptyTitles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace") << int(Mode::Replace);
        QTest::newRow("merge") << int(Mode::Merge);
    }

    void olderFormatImportsWithEmptyTitles()
    {
        QFETCH(int, mode);
        // Before queues existed: no ClientTherapyName, no ClientsTherapyQueList.
        QDir().mkpath(QFileInfo(external).path());
        {
            Database db(external, Database::CreateFile, "Old");
            QVERIFY(db.exec("CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "FirstName VARCHAR(30), LastName VARCHAR(30), Gender VARCHAR(15), "
                            "Birthday TEXT, BornCity TEXT, CurrentCity TEXT, Country TEXT, "
                            "ContactNo VARCHAR(15), Information TEXT, Avatar BLOB, Rating "
                            "VARCHAR(1) DEFAULT 0 NOT NULL)"));
            QVERIFY(db.exec("INSERT INTO Clients (ClientID, FirstName) VALUES (4, 'Old')"));
        }
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode(mode), external, QMessageBox::Yes, boxes), Outcome::Imported);
        expectDone(boxes);
        if (Mode(mode) == Mode::Replace) {
            // Replace leaves only client 4, with an empty title and no queue rows, since the old
            // file has no queue table.
            QCOMPARE(clientsOf(own), QStringList({"4:Old:"}));
            QVERIFY(queueOf(own).isEmpty());
        } else {
            // Merge adds client 4 at a free id after the register's three clients, and keeps the
            // register's four rows unchanged.
            QCOMPARE(clientsOf(own).last(), QString("4:Old:"));
            QCOMPARE(queueOf(own).size(), 4);
        }
        Database db(own, Database::ExistingFile, "Check");
        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT ClientTherapyName FROM Clients WHERE ClientID = 4"));
        QVERIFY(q.next());
        QVERIFY(!q.value(0).isNull()); // an empty title, not a missing one
    }

    void unreadableFilesChangeNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("kind");
        for (Mode m : {Mode::Replace, Mode::Merge}) {
            const char *name = m == Mode::Replace ? "replace" : "merge";
            const int mi = int(m);
            // Each kind is run for both modes, with the mode named in the row title.
            QTest::addRow("%s: text file named clients.zvdb", name) << mi << "text";
            QTest::addRow("%s: damaged database", name) << mi << "corrupt";
            QTest::addRow("%s: database without Clients", name) << mi << "no Clients";
            QTest::addRow("%s: missing file", name) << mi << "missing";
        }
    }

    void unreadableFilesChangeNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, kind);
        QDir().mkpath(QFileInfo(external).path());
        if (kind == "text") {
            // The content is plain text, not a SQLite file.
            QVERIFY(Fixtures::writeText(external, "Name, Phone\nAnn, 123\n"));
        } else if (kind == "corrupt") {
            writeClientDb(external, {{1, "Xia", "Ext1"}, {2, "Yan", "Ext2"}}, {{1, 1, 1}});
            QFile f(external);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            // Keep the header, scramble every page after the first.
            for (int i = 4096; i < bytes.size(); ++i)
                bytes[i] = char(0xA5 ^ i);
            // The same number of bytes is written back, so the file keeps its size and header.
            f.seek(0);
            f.write(bytes);
        } else if (kind == "no Clients") {
            // A valid SQLite file that simply has no Clients table.
            Database db(external, Database::CreateFile, "Empty");
            QVERIFY(db.exec("CREATE TABLE Other (x INT)"));
        }
        const QByteArray before = Fixtures::fileHash(own);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode(mode), external, QMessageBox::Yes, boxes), Outcome::Failed);
        expectError(boxes, external);
        QCOMPARE(Fixtures::fileHash(own), before);
        // For the other kinds the file still exists, so a failed read leaves the chosen file in
        // place.
        QCOMPARE(kind == "missing", !QFile::exists(external)); // never created
    }

    void aFailedInsertRollsBackTheWholeImport_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace") << int(Mode::Replace);
        QTest::newRow("merge") << int(Mode::Merge);
    }

    void aFailedInsertRollsBackTheWholeImport()
    {
        QFETCH(int, mode);
        writeClientDb(external, {{1, "Xia", "Ext1"}, {7, "Gus", "Ext7"}, {8, "Hal", "Ext8"}},
                      {{20, 7, 1}, {21, 8, 2}});
        {
            // The register refuses the third queue row written into it.
            Database db(own, Database::ExistingFile, "Trigger");
            // Hal's row 21 is refused. Whatever the import wrote before that row, such as clients
            // 7 and 8 and row 20, must be undone along with it.
            QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON ClientsTherapyQueList WHEN "
                            "NEW.HiveID = 21 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        const QStringList clientsBefore = clientsOf(own);
        const QStringList queueBefore = queueOf(own);
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode(mode), external, QMessageBox::Yes, boxes), Outcome::Failed);
        expectWriteError(boxes);
        QCOMPARE(clientsOf(own), clientsBefore);
        QCOMPARE(queueOf(own), queueBefore);
    }

    void theProgramsOwnFileChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace") << int(Mode::Replace);
        QTest::newRow("merge") << int(Mode::Merge);
    }

    void theProgramsOwnFileChangesNothing()
    {
        QFETCH(int, mode);
        // Some deleted clients: a re-import must not hand their ids out again.
        QCOMPARE(insertAndGetId(own, "INSERT INTO Clients (FirstName) VALUES ('Gone')"), 4);
        insertAndGetId(own, "DELETE FROM Clients WHERE ClientID = 4");
        const QByteArray before = Fixtures::fileHash(own);
        FakeMessageBoxes boxes;
        // Through another spelling of the same path.
        const QString samePath = home.path() + "/Zelvan/../Zelvan/clients.zvdb";
        // The same file reached through ".." is recognised and left alone. The success box is
        // shown all the same.
        QCOMPARE(runImport(Mode(mode), samePath, QMessageBox::Yes, boxes), Outcome::Unchanged);
        expectDone(boxes);
        QCOMPARE(Fixtures::fileHash(own), before);
    }

    void cancellingTheFileDialogShowsTheError()
    {
        const QByteArray before = Fixtures::fileHash(own);
        FakeMessageBoxes boxes;
        // Nothing is queued, so the dialog returns no file. The run then shows only the error box
        // with no file name, and no confirmation is asked.
        FakeFileDialogs dialogs; // nothing queued: cancelled
        QCOMPARE(ClientImport().run(Mode::Replace), Outcome::Cancelled);
        QCOMPARE(boxes.count(), 1);
        expectError(boxes);
        QCOMPARE(Fixtures::fileHash(own), before);
    }

    void answeringNoChangesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("replace") << int(Mode::Replace);
        QTest::newRow("merge") << int(Mode::Merge);
    }

    void answeringNoChangesNothing()
    {
        QFETCH(int, mode);
        writeClientDb(external, {{9, "Ivy", "Ext9"}}, {});
        const QByteArray before = Fixtures::fileHash(own);
        FakeMessageBoxes boxes;
        // Answering No at the confirmation ends the run, so only that one box is shown.
        QCOMPARE(runImport(Mode(mode), external, QMessageBox::No, boxes), Outcome::Declined);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(Fixtures::fileHash(own), before);
    }

    void theExternalConnectionIsGoneAfterwards()
    {
        writeClientDb(external, {{9, "Ivy", "Ext9"}}, {});
        FakeMessageBoxes boxes;
        QCOMPARE(runImport(Mode::Merge, external, QMessageBox::Yes, boxes), Outcome::Imported);
        // No connection named by the external path and no default connection may remain open after
        // the import.
        QVERIFY(!QSqlDatabase::contains(external));
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
    }
};

QTEST_MAIN(TestClientImport)
#include "test_clientimport.moc"
