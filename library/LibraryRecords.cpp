/*
 * Reads and writes therapy records in the library. `Medical` holds one row per therapy and
 * `RifeSeq` holds its steps under the same DOCID, read back in insertion order. Each function
 * opens the library for its own call. `update`, `insert` and the library part of `deleteTherapy`
 * run their statements in one transaction, so a therapy and its steps change together.
 * `deleteTherapy` then also removes the id from client queues.
 */
#include "LibraryRecords.h"

#include "Database.h"
#include "ProgramFolder.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Inserts the steps of one therapy under docId, in order.
bool insertSteps(Database &db, const QString &docId, const QVector<TherapyStep> &steps,
                 QString *error)
{
    // Prepared once and bound again for each step. The first failing step stops the loop and
    // returns false, so the caller's transaction fails as a whole.
    QSqlQuery insert = db.query();
    if (!insert.prepare(QStringLiteral("INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) "
                                       "VALUES (:DOCID, :Frequancy, :RunTime)"))) {
        setError(error, insert.lastError().text());
        return false;
    }
    for (const TherapyStep &step : steps) {
        insert.bindValue(QStringLiteral(":DOCID"), docId);
        insert.bindValue(QStringLiteral(":Frequancy"), step.frequency);
        insert.bindValue(QStringLiteral(":RunTime"), step.runTime);
        if (!insert.exec()) {
            setError(error, insert.lastError().text());
            return false;
        }
    }
    return true;
}

} // namespace

namespace LibraryRecords {

// Takes the code of the highest DOCID, not the highest code. It returns nullopt when the library
// cannot be read and an empty string when it holds no therapy, which `ItemCode::propose` turns
// into prefix + "00010".
std::optional<QString> newestItemCode()
{
    Database db(ProgramFolder::libraryPath());
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery q = db.query();
    if (!Database::exec(q,
                        QStringLiteral("SELECT ItemCode FROM Medical ORDER BY DOCID DESC LIMIT 1")))
        return std::nullopt;
    const QString code = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return code;
}

Outcome load(const QString &docId, TherapyRecord &record)
{
    // Cleared first so nothing from an earlier record remains. If the steps query fails, the
    // header fields read so far stay filled.
    record = TherapyRecord();
    Database db(ProgramFolder::libraryPath());
    if (!db.isOpen()) {
        qDebug() << "ERROR Opening SQL Database";
        return Outcome::CannotOpen;
    }
    QSqlQuery medical = db.query();
    if (!Database::exec(medical, QStringLiteral("SELECT * FROM Medical WHERE DOCID = ?"), {docId}))
        return Outcome::StatementFailed;
    if (!medical.next())
        return Outcome::NoRecord;
    record.DOCID = medical.value(0).toString();
    record.ItemCode = medical.value(1).toString();
    record.ScientificName = medical.value(2).toString();
    record.CommonName = medical.value(3).toString();
    record.Description = medical.value(4).toString();
    record.TotalTime = medical.value(5).toString();
    // The first result is released before the second query runs on the same database.
    medical.finish();

    QSqlQuery rows = db.query();
    rows.setForwardOnly(true);
    // `ORDER BY rowid` gives the steps back in the order `insertSteps` wrote them.
    if (!Database::exec(rows,
                        QStringLiteral("SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ? "
                                       "ORDER BY rowid ASC"),
                        {docId}))
        return Outcome::StatementFailed;
    while (rows.next())
        record.steps.append({rows.value(0).toString(), rows.value(1).toString()});
    return Outcome::Done;
}

Outcome update(const TherapyRecord &record, QString *error)
{
    // A record without a key is refused before the library is even opened.
    if (record.DOCID.isEmpty())
        return Outcome::NoRecord;
    Database db(ProgramFolder::libraryPath());
    if (!db.isOpen()) {
        setError(error, db.lastError());
        return Outcome::CannotOpen;
    }
    Outcome failure = Outcome::StatementFailed;
    const bool done = Database::inTransaction(db.handle(), error, [&] {
        {
            QSqlQuery q = db.query();
            if (!Database::exec(q,
                                QStringLiteral("UPDATE Medical SET ItemCode = :ItemCode, "
                                               "ScientificName = :ScientificName, CommonName = "
                                               ":CommonName, Description = :Description, "
                                               "TotalTime = :TotalTime WHERE DOCID = :DOCID"),
                                {record.ItemCode, record.ScientificName, record.CommonName,
                                 record.Description, record.TotalTime, record.DOCID})) {
                setError(error, q.lastError().text());
                return false;
            }
            // Writing steps for a key without a record would leave rows no
            // therapy owns; the caller tells the user instead.
            if (q.numRowsAffected() < 1) {
                failure = Outcome::NoRecord;
                setError(error, QStringLiteral("No therapy has the key %1.").arg(record.DOCID));
                return false;
            }
        }
        // Old steps are removed and the new ones written inside the same transaction. If either
        // part fails, the record and its steps stay as they were.
        return Database::run(db.handle(), QStringLiteral("DELETE FROM RifeSeq WHERE DOCID = ?"),
                             {record.DOCID}, error) &&
               insertSteps(db, record.DOCID, record.steps, error);
    });
    return done ? Outcome::Done : failure;
}

// `record.DOCID` is not read. The library assigns the key, and `record` gets it only once the
// whole transaction has succeeded.
Outcome insert(TherapyRecord &record, QString *error)
{
    Database db(ProgramFolder::libraryPath());
    if (!db.isOpen()) {
        setError(error, db.lastError());
        return Outcome::CannotOpen;
    }
    QString docId;
    const bool done = Database::inTransaction(db.handle(), error, [&] {
        {
            QSqlQuery q = db.query();
            if (!Database::exec(q,
                                QStringLiteral("INSERT INTO Medical (ItemCode, ScientificName, "
                                               "CommonName, Description, TotalTime) VALUES "
                                               "(:ItemCode, :ScientificName, :CommonName, "
                                               ":Description, :TotalTime)"),
                                {record.ItemCode, record.ScientificName, record.CommonName,
                                 record.Description, record.TotalTime})) {
                setError(error, q.lastError().text());
                return false;
            }
            docId = q.lastInsertId().toString();
        }
        // Without a key the steps would belong to no therapy, so the transaction is abandoned.
        if (docId.isEmpty()) {
            setError(error, QStringLiteral("The library assigned no key to the new therapy."));
            return false;
        }
        return insertSteps(db, docId, record.steps, error);
    });
    if (!done)
        return Outcome::StatementFailed;
    record.DOCID = docId;
    return Outcome::Done;
}

Deletion deleteTherapy(const QString &docId, QString *error)
{
    if (docId.isEmpty())
        return Deletion::NotDeleted;
    {
        Database library(ProgramFolder::libraryPath());
        if (!library.isOpen()) {
            setError(error, library.lastError());
            return Deletion::NotDeleted;
        }
        QSqlDatabase &db = library.handle();
        // Steps go first, then the record, both in one transaction.
        if (!Database::inTransaction(db, error, [&] {
                return Database::run(db, QStringLiteral("DELETE FROM RifeSeq WHERE DOCID = ?"),
                                     {docId}, error) &&
                       Database::run(db, QStringLiteral("DELETE FROM Medical WHERE DOCID = ?"),
                                     {docId}, error);
            }))
            return Deletion::NotDeleted;
    }
    // The library is closed before the client database opens on the same
    // connection. A first open that fails is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Database clients(ProgramFolder::clientDatabasePath());
        if (!clients.isOpen()) {
            setError(error, clients.lastError());
            continue;
        }
        // Deleting zero rows also counts as `Deleted`, since no queue named the id.
        if (clients.exec(QStringLiteral("DELETE FROM ClientsTherapyQueList WHERE TherapyID = ?"),
                         {docId}))
            return Deletion::Deleted;
        setError(error, clients.lastError());
        return Deletion::QueuesKeptIt;
    }
    // Both opens failed. The library deletion stands, but the queues still hold the id.
    return Deletion::QueuesKeptIt;
}

} // namespace LibraryRecords
