/*
 * Maps ClientRecord to and from Clients rows and groups the writes that touch several tables. The
 * reads share recordAt, which takes columns by position from "SELECT *", so the table's column
 * order must match it. The writes share writtenValues, whose order must match the placeholders of
 * InsertSql and UpdateSql. Deletions and reset go through Database::inTransaction, so their
 * statements commit or roll back together.
 */
#include "ClientRegister.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The eleven columns the client dialog writes, in table order.
const char *const InsertSql =
    "INSERT INTO Clients (FirstName, LastName, Gender, Birthday, BornCity, CurrentCity, Country, "
    "ContactNo, Information, Avatar, Rating) VALUES (:FirstName, :LastName, :Gender, :Birthday, "
    ":BornCity, :CurrentCity, :Country, :ContactNo, :Information, :Avatar, :Rating)";
// Its ClientID placeholder comes last, so update() appends the id after the eleven written values.
const char *const UpdateSql =
    "UPDATE Clients SET FirstName = :FirstName, LastName = :LastName, Gender = :Gender, "
    "Birthday = :Birthday, BornCity = :BornCity, CurrentCity = :CurrentCity, Country = :Country, "
    "ContactNo = :ContactNo, Information = :Information, Avatar = :Avatar, Rating = :Rating "
    "WHERE ClientID = :ClientID";

// Values are bound by position even to named placeholders, so this is the order both statements
// list. Rating goes in as text, e.g. 3 becomes "3".
QVariantList writtenValues(const ClientRecord &c)
{
    return {c.FirstName,
            c.LastName,
            c.Gender,
            c.Birthday,
            c.BornCity,
            c.CurrentCity,
            c.Country,
            c.ContactNo,
            c.Information,
            c.Avatar,
            QString::number(c.Rating)};
}

// Writes only when the caller asked for a reason; surrounding blanks are trimmed.
void report(QString *error, const QString &text)
{
    if (error)
        *error = text.trimmed();
}

ClientRecord recordAt(const QSqlQuery &q)
{
    ClientRecord c;
    c.ClientID = q.value(0).toString();
    c.FirstName = q.value(1).toString();
    c.LastName = q.value(2).toString();
    c.Gender = q.value(3).toString();
    c.Birthday = q.value(4).toString();
    c.BornCity = q.value(5).toString();
    c.CurrentCity = q.value(6).toString();
    c.Country = q.value(7).toString();
    c.ContactNo = q.value(8).toString();
    c.Information = q.value(9).toString();
    c.Avatar = q.value(10).toByteArray();
    c.Rating = q.value(11).toString().trimmed().toInt(); // 0 when not a whole number
    // A file that lacks this column gives an invalid value here, which reads as an empty text.
    c.ClientTherapyName = q.value(12).toString();
    return c;
}

} // namespace

namespace ClientRegister {

QVector<ClientRecord> readAll(QSqlDatabase &db)
{
    QVector<ClientRecord> clients;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Clients ORDER BY FirstName ASC")))
        return clients;
    while (q.next())
        clients.append(recordAt(q));
    return clients;
}

ClientRecord read(QSqlDatabase &db, const QString &clientId)
{
    // Both failure cases fold into a default record, whose ClientID is empty.
    return find(db, clientId).value_or(ClientRecord());
}

std::optional<ClientRecord> find(QSqlDatabase &db, const QString &clientId, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Clients WHERE ClientID = ?"),
                        {clientId})) {
        report(error, q.lastError().text());
        return std::nullopt;
    }
    // A failed statement was already caught above; no row here means the id matches nothing, which
    // gets its own message.
    if (!q.next()) {
        report(error, QStringLiteral("There is no client with the id %1.").arg(clientId));
        return std::nullopt;
    }
    return recordAt(q);
}

QVector<ClientRecord> readNames(QSqlDatabase &db, bool *ok)
{
    QVector<ClientRecord> names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool read = Database::exec(
        q,
        QStringLiteral("SELECT ClientID, FirstName, LastName FROM Clients ORDER BY ClientID ASC"));
    if (ok)
        *ok = read;
    if (!read)
        return names;
    while (q.next())
        names.append(ClientRecord::named(q.value(0).toString(), q.value(1).toString(),
                                         q.value(2).toString()));
    return names;
}

QString add(QSqlDatabase &db, const ClientRecord &client, QString *error)
{
    QSqlQuery q(db);
    if (!Database::exec(q, QString::fromLatin1(InsertSql), writtenValues(client))) {
        report(error, q.lastError().text());
        return QString();
    }
    // lastInsertId is the new AUTOINCREMENT ClientID, returned as text to match ClientRecord.
    return q.lastInsertId().toString();
}

bool update(QSqlDatabase &db, const QString &clientId, const ClientRecord &client, QString *error)
{
    QSqlQuery q(db);
    if (!Database::exec(q, QString::fromLatin1(UpdateSql), writtenValues(client) << clientId)) {
        report(error, q.lastError().text());
        return false;
    }
    // An UPDATE that matches no row still succeeds, so the affected-row count is what detects a
    // client that is gone.
    if (q.numRowsAffected() < 1) {
        report(error, QStringLiteral("There is no client with the id %1.").arg(clientId));
        return false;
    }
    return true;
}

bool remove(QSqlDatabase &db, const QString &clientId, QString *error)
{
    // The scheduler makes the Appointments table the first time it opens; a
    // register without it has no appointments to delete.
    const bool hasAppointments = db.tables().contains(QStringLiteral("Appointments"));
    return Database::inTransaction(db, error, [&] {
        // Queue and appointment rows go before the Clients row. A failure at any step skips the
        // rest, and inTransaction rolls back what already ran.
        return Database::run(db, "DELETE FROM ClientsTherapyQueList WHERE ClientID = ?", {clientId},
                             error) &&
               (!hasAppointments || Database::run(db, "DELETE FROM Appointments WHERE ClientID = ?",
                                                  {clientId}, error)) &&
               Database::run(db, "DELETE FROM Clients WHERE ClientID = ?", {clientId}, error);
    });
}

bool clearQueue(QSqlDatabase &db, const QString &clientId, QString *error)
{
    return Database::inTransaction(db, error, [&] {
        // The title becomes the text 'None', not NULL, in the same transaction as the queue
        // deletion.
        return Database::run(db, "UPDATE Clients SET ClientTherapyName = 'None' WHERE ClientID = ?",
                             {clientId}, error) &&
               Database::run(db, "DELETE FROM ClientsTherapyQueList WHERE ClientID = ?", {clientId},
                             error);
    });
}

bool reset(QSqlDatabase &db, QString *error)
{
    const bool hasAppointments = db.tables().contains(QStringLiteral("Appointments"));
    return Database::inTransaction(db, error, [&] {
        // Deletes a table's rows and zeroes its SQLITE_SEQUENCE entry, so the next AUTOINCREMENT
        // key is 1; e.g. after ClientIDs up to 40, the next client gets 1. A table that never held
        // a row has no entry, and the update then changes nothing without failing.
        const auto empty = [&](const char *deleteAll, const char *table) {
            return Database::run(db, deleteAll, {}, error) &&
                   Database::run(db, "UPDATE SQLITE_SEQUENCE SET seq = 0 WHERE name = ?",
                                 {QLatin1String(table)}, error);
        };
        // The same order as remove(): queue, then appointments, then clients. The Appointments
        // step is skipped when that table does not exist.
        return empty("DELETE FROM ClientsTherapyQueList", "ClientsTherapyQueList") &&
               (!hasAppointments || empty("DELETE FROM Appointments", "Appointments")) &&
               empty("DELETE FROM Clients", "Clients");
    });
}

} // namespace ClientRegister
