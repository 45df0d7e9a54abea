/*
 * Stores and reads appointments in the Appointments table through a connection the caller has
 * opened. Writes go through Database::run with bound values. Reads run one forward-only query and
 * turn each row into a DayAppointment. Day lists and the full schedule also look up each client's
 * name with one prepared statement, reused row by row. Day sets are read back as QDate values
 * through AppointmentDate::toDate, and texts that do not form a valid date are skipped. A failed
 * query gives an empty result, false, or a count of 0.
 */
#include "AppointmentBook.h"

#include "ClientDatabase.h"
#include "Database.h"

#include <QSqlQuery>

#include <optional>

namespace {

// Reads the name of each appointment's client with one prepared statement.
class ClientNames
{
public:
    // The statement is prepared once and reused for each row. If preparing fails, ready stays
    // false and every name comes back as a single blank.
    explicit ClientNames(QSqlDatabase &db) : query(db)
    {
        query.setForwardOnly(true);
        ready = query.prepare(
            QStringLiteral("SELECT FirstName, LastName FROM Clients WHERE ClientID = ?"));
    }

    // First name, a blank, last name; a single blank for a client that is gone.
    QString of(const QString &clientId)
    {
        QString first;
        QString last;
        if (ready) {
            query.bindValue(0, clientId);
            if (query.exec() && query.next()) {
                first = query.value(0).toString();
                last = query.value(1).toString();
            }
            // finish releases the result, so the next bind and exec can reuse the query while the
            // outer selection is still being stepped.
            query.finish();
        }
        // For example, "Ann" and "Lee" give "Ann Lee"; an unknown id gives " ".
        return first + QLatin1Char(' ') + last;
    }

private:
    QSqlQuery query;
    bool ready = false;
};

// Reads columns 1 to 6 by position from a SELECT *, so it depends on the table's column order:
// ClientID, Day, Month, Year, TimeStart, TimeStop. Column 0 is not read.
DayAppointment appointmentAt(const QSqlQuery &q)
{
    DayAppointment a;
    a.ClientID = q.value(1).toString();
    a.Day = q.value(2).toString();
    a.Month = q.value(3).toString();
    a.Year = q.value(4).toString();
    a.TimeStart = q.value(5).toString();
    a.TimeStop = q.value(6).toString();
    return a;
}

// Every row of an executed selection of whole Appointments rows; with
// namesFrom, each with its client's name read from that database.
QVector<DayAppointment> appointmentsOf(QSqlQuery &q, QSqlDatabase *namesFrom)
{
    QVector<DayAppointment> found;
    // The optional means no name statement is prepared at all when no names are wanted.
    std::optional<ClientNames> names;
    if (namesFrom)
        names.emplace(*namesFrom);
    while (q.next()) {
        DayAppointment a = appointmentAt(q);
        if (names)
            a.clientName = names->of(a.ClientID);
        found.append(a);
    }
    return found;
}

// The dates named by the rows (Day, Month, Year) of an executed selection.
QSet<QDate> datesOf(QSqlQuery &q, const QLocale &locale)
{
    QSet<QDate> found;
    while (q.next()) {
        const AppointmentDate texts{q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString()};
        // A row whose texts do not form a valid date in this locale is dropped, so it is never
        // marked.
        const QDate date = texts.toDate(locale);
        if (date.isValid())
            found.insert(date);
    }
    return found;
}

} // namespace

namespace AppointmentBook {

bool createTable(QSqlDatabase &db)
{
    return Database::run(db, QLatin1String(ClientDatabase::CreateAppointmentsSql));
}

bool book(QSqlDatabase &db, const Booking &booking)
{
    return Database::run(
        db,
        QStringLiteral("INSERT INTO Appointments (ClientID, Day, Month, Year, TimeStart, TimeStop, "
                       "TimeStamp) VALUES (:ClientID, :Day, :Month, :Year, :TimeStart, :TimeStop, "
                       ":TimeStamp)"),
        {booking.ClientID, booking.date.day, booking.date.month, booking.date.year,
         booking.TimeStart, booking.TimeStop, booking.TimeStamp});
}

QVector<DayAppointment> ofDay(QSqlDatabase &db, const AppointmentDate &date)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q,
                        QStringLiteral("SELECT * FROM Appointments WHERE Day = ? AND Month = ? "
                                       "AND Year = ? ORDER BY TimeStart ASC"),
                        {date.day, date.month, date.year}))
        return {};
    return appointmentsOf(q, &db);
}

// Every row that matches all six values is deleted, including exact duplicates. It returns the
// result of Database::run.
bool remove(QSqlDatabase &db, const DayAppointment &a)
{
    return Database::run(db,
                         QStringLiteral("DELETE FROM Appointments WHERE ClientID = ? AND "
                                        "TimeStart = ? AND TimeStop = ? AND Day = ? AND "
                                        "Month = ? AND Year = ?"),
                         {a.ClientID, a.TimeStart, a.TimeStop, a.Day, a.Month, a.Year});
}

bool removeClient(QSqlDatabase &db, const QString &clientId)
{
    return Database::run(db, QStringLiteral("DELETE FROM Appointments WHERE ClientID = ?"),
                         {clientId});
}

bool removeAll(QSqlDatabase &db)
{
    return Database::inTransaction(db, nullptr, [&db] {
        // The result is true only when both statements succeed. Resetting the SQLITE_SEQUENCE row
        // makes the next autoincrement id start again from 1.
        return Database::run(db, QStringLiteral("DELETE FROM Appointments")) &&
               Database::run(db, QStringLiteral("UPDATE SQLITE_SEQUENCE SET seq = '0' WHERE "
                                                "name = 'Appointments'"));
    });
}

QSet<QDate> days(QSqlDatabase &db, const QLocale &locale)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Many appointments share a day: each day is read back into a date once.
    if (!Database::exec(q, QStringLiteral("SELECT DISTINCT Day, Month, Year FROM Appointments")))
        return {};
    return datesOf(q, locale);
}

QSet<QDate> clientDays(QSqlDatabase &db, const QString &clientId, const QLocale &locale)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q,
                        QStringLiteral("SELECT DISTINCT Day, Month, Year FROM Appointments WHERE "
                                       "ClientID = ?"),
                        {clientId}))
        return {};
    return datesOf(q, locale);
}

QVector<DayAppointment> schedule(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The rows are ordered by TimeStamp, which is the moment each appointment was booked.
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Appointments ORDER BY TimeStamp ASC")))
        return {};
    return appointmentsOf(q, &db);
}

QVector<DayAppointment> clientSchedule(QSqlDatabase &db, const QString &clientId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q,
                        QStringLiteral("SELECT * FROM Appointments WHERE ClientID = ? ORDER BY "
                                       "TimeStamp ASC"),
                        {clientId}))
        return {};
    // No names are looked up, so clientName stays empty in these rows.
    return appointmentsOf(q, nullptr);
}

int scheduleSize(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // COUNT(*) yields exactly one row. A failed query or a missing row counts as 0, which
    // exportSchedule treats as nothing to export.
    if (!Database::exec(q, QStringLiteral("SELECT COUNT(*) FROM Appointments")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

int clientScheduleSize(QSqlDatabase &db, const QString &clientId)
{
    QSqlQuery q(db);
    if (!Database::exec(q, QStringLiteral("SELECT COUNT(*) FROM Appointments WHERE ClientID = ?"),
                        {clientId}) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

} // namespace AppointmentBook
