/*
 * Builds the library and client databases from scratch in the program folder, and reads back what
 * ended up in them, so tests can check what the code under test wrote. The make functions delete
 * any earlier file, create the schema through LibraryDatabase or ClientDatabase, insert all rows
 * in one transaction, and return the new ids as text. The read functions all go through select,
 * which opens an existing file and turns each row into texts. Each function opens its Database
 * locally under the one name held in Connection and keeps it no longer than its own call.
 */
#include "LibraryFixture.h"

#include "ClientDatabase.h"
#include "Database.h"
#include "LibraryDatabase.h"
#include "ProgramFolder.h"
#include "TimeText.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtTest>

namespace {

// The connection name every function below passes to Database; none of them keeps its Database
// past its own return.
const QString Connection = QStringLiteral("fixture");

// Returns the first `columns` values of each row as text. A file that does not open, or a failing
// statement (which is logged), gives no rows rather than a test failure, so callers then see an
// empty list.
QVector<QStringList> select(const QString &path, const QString &sql, const QVariantList &values,
                            int columns)
{
    QVector<QStringList> rows;
    Database db(path, Database::ExistingFile, Connection);
    if (!db.isOpen())
        return rows;
    QSqlQuery q = db.query();
    if (!Database::exec(q, sql, values)) {
        qWarning() << "fixture query failed:" << q.lastError().text();
        return rows;
    }
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i).isNull() ? QString() : q.value(i).toString());
        rows.append(row);
    }
    return rows;
}

// Flattens each row into one text: {"7.83","300000"} with ":" gives "7.83:300000". With an empty
// separator, a one-column row gives its single value unchanged.
QStringList joined(const QVector<QStringList> &rows, const QString &separator)
{
    QStringList texts;
    for (const QStringList &row : rows)
        texts.append(row.join(separator));
    return texts;
}

} // namespace

namespace LibraryFixture {

// Removing the file first means the schema is made on an empty file rather than on one left by an
// earlier test. If opening, the schema or the transaction fails, the returned list is empty.
QStringList makeLibrary(const QVector<Therapy> &therapies)
{
    QDir().mkpath(ProgramFolder::path());
    QFile::remove(ProgramFolder::libraryPath());
    QStringList ids;
    Database db(ProgramFolder::libraryPath(), Database::CreateFile, Connection);
    if (!db.isOpen() || !LibraryDatabase::createSchema(db.handle()) || !db.transaction())
        return ids;
    for (const Therapy &t : therapies) {
        qint64 total = 0;
        for (const Step &s : t.steps)
            total += s.runTime;
        QSqlQuery medical = db.query();
        Database::exec(medical,
                       "INSERT INTO Medical (ItemCode, ScientificName, CommonName, Description, "
                       "TotalTime) VALUES (?, ?, ?, ?, ?)",
                       {t.ItemCode, t.ScientificName, t.CommonName, t.Description,
                        t.TotalTime.isEmpty() ? msToTime(total) : t.TotalTime});
        // The new row's id, as text, is written as the DOCID of each of this therapy's RifeSeq
        // rows and returned in the order of `therapies`.
        const QString id = medical.lastInsertId().toString();
        ids.append(id);
        for (const Step &s : t.steps) {
            QSqlQuery step = db.query();
            Database::exec(step, "INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) VALUES (?, ?, ?)",
                           {id, s.frequency, s.runTime});
        }
    }
    // The ids were collected from inserts inside the open transaction; the rows become part of the
    // file with this commit.
    db.commit();
    return ids;
}

// Same pattern for the client file. Each client's row is inserted first, then one
// ClientsTherapyQueList row per queue entry in list order, so a queue may repeat a TherapyID. The
// ids are written as given and are not checked against the library.
QStringList makeClients(const QVector<Client> &clients)
{
    QDir().mkpath(ProgramFolder::path());
    QFile::remove(ProgramFolder::clientDatabasePath());
    QStringList ids;
    Database db(ProgramFolder::clientDatabasePath(), Database::CreateFile, Connection);
    if (!db.isOpen() || !ClientDatabase::createSchema(db.handle()) || !db.transaction())
        return ids;
    for (const Client &c : clients) {
        QSqlQuery q = db.query();
        Database::exec(q,
                       "INSERT INTO Clients (FirstName, LastName, ClientTherapyName) "
                       "VALUES (?, ?, ?)",
                       {c.FirstName, c.LastName, c.ClientTherapyName});
        const QString id = q.lastInsertId().toString();
        ids.append(id);
        for (const QString &therapy : c.queue) {
            QSqlQuery row = db.query();
            Database::exec(row,
                           "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)",
                           {id, therapy});
        }
    }
    db.commit();
    return ids;
}

// Stops at the first statement that fails, after logging it. No transaction is opened here, so
// statements before a failing one are not undone by this function.
bool run(const QString &path, const QStringList &statements)
{
    Database db(path, Database::ExistingFile, Connection);
    if (!db.isOpen())
        return false;
    for (const QString &sql : statements) {
        if (!db.exec(sql)) {
            qWarning() << "fixture statement failed:" << db.lastError();
            return false;
        }
    }
    return true;
}

// The statements only describe the triggers; pass them to run to install them. For n = 3 the abort
// condition is a count of at least 2, so the first two inserts pass and the third is stopped. With
// n = 1 the count starts at 0 >= 0, so the very first insert is aborted. CREATE TABLE fails when
// InsertCount already exists, so this works once per file.
QStringList abortNthInsert(const QString &table, int n)
{
    // Inserts that went through are counted after the fact; the nth one finds
    // n - 1 counted and is aborted, and every later one too.
    return {QStringLiteral("CREATE TABLE InsertCount (n INTEGER)"),
            QStringLiteral("INSERT INTO InsertCount VALUES (0)"),
            QStringLiteral("CREATE TRIGGER CountInserts AFTER INSERT ON %1 BEGIN "
                           "UPDATE InsertCount SET n = n + 1; END")
                .arg(table),
            QStringLiteral("CREATE TRIGGER AbortInsert BEFORE INSERT ON %1 "
                           "WHEN (SELECT n FROM InsertCount) >= %2 BEGIN "
                           "SELECT RAISE(ABORT, 'made to fail by the test'); END")
                .arg(table)
                .arg(n - 1)};
}

// Six columns are read by position, so the column order of Medical in the schema decides which
// text is which.
QVector<QStringList> medicalRows()
{
    return select(ProgramFolder::libraryPath(), "SELECT * FROM Medical ORDER BY DOCID", {}, 6);
}

// Ordered by rowid, that is by insertion, so repeated or unsorted frequencies come back as they
// were written.
QStringList steps(const QString &docId)
{
    return joined(select(ProgramFolder::libraryPath(),
                         "SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ? ORDER BY rowid",
                         {docId}, 2),
                  ":");
}

QStringList allSteps()
{
    QStringList texts;
    for (const QStringList &row :
         select(ProgramFolder::libraryPath(),
                "SELECT DOCID, Frequancy, RunTime FROM RifeSeq ORDER BY rowid", {}, 3))
        texts.append(row.at(0) + "/" + row.at(1) + ":" + row.at(2));
    return texts;
}

QString title(const QString &clientId)
{
    const auto rows =
        select(ProgramFolder::clientDatabasePath(),
               "SELECT ClientTherapyName FROM Clients WHERE ClientID = ?", {clientId}, 1);
    // A client with no row also gives a null QString, the same as a stored NULL.
    return rows.isEmpty() ? QString() : rows.first().first();
}

QStringList queue(const QString &clientId)
{
    // The empty separator leaves each one-column row as its bare TherapyID.
    return joined(select(ProgramFolder::clientDatabasePath(),
                         "SELECT TherapyID FROM ClientsTherapyQueList WHERE ClientID = ? "
                         "ORDER BY HiveID",
                         {clientId}, 1),
                  "");
}

QStringList allQueueRows()
{
    return joined(select(ProgramFolder::clientDatabasePath(),
                         "SELECT ClientID, TherapyID FROM ClientsTherapyQueList ORDER BY HiveID",
                         {}, 2),
                  "/");
}

// A failed open is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test goes on unless it checks QTest::currentTestFailed.
void writeSettings(const QStringList &lines)
{
    QDir().mkpath(ProgramFolder::path());
    QFile file(ProgramFolder::settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write("[Settings]\n" + lines.join('\n').toUtf8() + "\n");
}

} // namespace LibraryFixture
