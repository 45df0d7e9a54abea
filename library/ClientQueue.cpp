/*
 * Reads and writes one client's therapy queue. `loadStored` gets the title and the queued ids from
 * the client database, `libraryRows` turns those ids into `QueueRow` values from the library,
 * `allTherapies` lists the whole library, and `save` writes the title and replaces the queue in
 * one transaction. Each function makes its own `Database` for the length of the call. `loadStored`
 * is finished with the client database before a caller moves on to `libraryRows`. `QueueTitle`
 * decides which titles are accepted and turns the stored "None" into an empty title.
 */
#include "ClientQueue.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "QueueCompiler.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace {

// Opens a database, trying a second time when the first attempt fails.
std::unique_ptr<Database> openWithRetry(const QString &path)
{
    // The failed database is dropped with reset() before the second one is built, so two never
    // exist at once on the same connection.
    auto db = std::make_unique<Database>(path);
    if (!db->isOpen()) {
        db.reset();
        db = std::make_unique<Database>(path);
    }
    return db;
}

// Takes columns 0 to 3 and 5 of a `SELECT *` row from `Medical` and skips column 4, the
// description, so it depends on the table's column order.
QueueRow rowFrom(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(5).toString()};
}

// Every caller may pass a null error pointer; the text is then dropped.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// The comparisons are exact, so " None" with a space or "00" is accepted.
bool QueueTitle::isAcceptable(const QString &title)
{
    return !title.isEmpty() && title != QLatin1String("None") && title != QLatin1String("none") &&
           title != QLatin1String("0");
}

QString QueueTitle::forDisplay(const QString &stored)
{
    return stored == QLatin1String("None") ? QString() : stored;
}

namespace ClientQueue {

// The title stays empty when no `Clients` row matches, yet the queued ids are still read for that
// id.
Stored loadStored(const QString &clientId)
{
    Stored stored;
    auto db = openWithRetry(ProgramFolder::clientDatabasePath());
    if (!db->isOpen())
        return stored;
    {
        // The query lives in its own block so it is gone before `readClientQueue` uses the same
        // handle.
        QSqlQuery q = db->query();
        if (Database::exec(
                q, QStringLiteral("SELECT ClientTherapyName FROM Clients WHERE ClientID = ?"),
                {clientId}) &&
            q.next())
            stored.title = QueueTitle::forDisplay(q.value(0).toString());
    }
    stored.therapyIds = readClientQueue(db->handle(), clientId);
    return stored;
}

// One prepared statement serves every id. For ids "7", "9", "12" where 9 has no record, it returns
// two rows: 7, then 12.
QVector<QueueRow> libraryRows(const QStringList &therapyIds)
{
    QVector<QueueRow> rows;
    if (therapyIds.isEmpty())
        return rows;
    auto db = openWithRetry(ProgramFolder::libraryPath());
    if (!db->isOpen())
        return rows;
    QSqlQuery q = db->query();
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM Medical WHERE DOCID = ?")))
        return rows;
    rows.reserve(therapyIds.size());
    for (const QString &id : therapyIds) {
        q.bindValue(0, id);
        if (q.exec() && q.next())
            rows.append(rowFrom(q));
        // finish() releases the previous result before the next id is bound and run.
        q.finish();
    }
    return rows;
}

// Opens without a retry. `opened` lets a caller tell a library that could not be opened from an
// empty one, but a failing SELECT still reports true with no rows.
QVector<QueueRow> allTherapies(bool *opened)
{
    QVector<QueueRow> rows;
    Database db(ProgramFolder::libraryPath());
    if (opened)
        *opened = db.isOpen();
    if (!db.isOpen()) {
        qDebug() << "ERROR Opening SQL Database";
        return rows;
    }
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Medical ORDER BY ItemCode ASC")))
        return rows;
    while (q.next())
        rows.append(rowFrom(q));
    return rows;
}

Outcome save(const QString &clientId, const QString &title, const QStringList &therapyIds,
             QString *error)
{
    if (clientId.isEmpty()) {
        setError(error, QStringLiteral("No client was given."));
        return Outcome::UnknownClient;
    }
    Database db(ProgramFolder::clientDatabasePath());
    if (!db.isOpen()) {
        setError(error, db.lastError());
        return Outcome::CannotOpen;
    }
    // Stays `StatementFailed` unless the update finds no client row, which raises it to
    // `UnknownClient`.
    Outcome failure = Outcome::StatementFailed;
    const bool saved = Database::inTransaction(db.handle(), error, [&] {
        {
            QSqlQuery q = db.query();
            if (!Database::exec(q,
                                QStringLiteral("UPDATE Clients SET ClientTherapyName = ? "
                                               "WHERE ClientID = ?"),
                                {title, clientId})) {
                setError(error, q.lastError().text());
                return false;
            }
            // A queue for a client that does not exist would be rows nobody sees.
            if (q.numRowsAffected() < 1) {
                failure = Outcome::UnknownClient;
                setError(error, QStringLiteral("No client has the id %1.").arg(clientId));
                return false;
            }
        }
        // The whole queue is deleted and rewritten in the given order. An id listed twice is
        // inserted twice. If any step fails, the transaction leaves the old title and queue in
        // place.
        if (!Database::run(db.handle(),
                           QStringLiteral("DELETE FROM ClientsTherapyQueList WHERE ClientID = ?"),
                           {clientId}, error))
            return false;
        QSqlQuery insert = db.query();
        if (!insert.prepare(QStringLiteral(
                "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)"))) {
            setError(error, insert.lastError().text());
            return false;
        }
        for (const QString &id : therapyIds) {
            insert.bindValue(0, clientId);
            insert.bindValue(1, id);
            if (!insert.exec()) {
                setError(error, insert.lastError().text());
                return false;
            }
        }
        return true;
    });
    // Error text was set inside the lambda or by `inTransaction` itself.
    return saved ? Outcome::Saved : failure;
}

} // namespace ClientQueue
