/*
 * Reads one day's appointments from the Appointments table in start-time order and attaches each
 * client's name. A single name lookup on the Clients table is prepared once and reused for every
 * row: it is bound to that row's ClientID, then finished before the next row.
 */
#include "DayAppointments.h"

#include "Database.h"

#include <QSqlQuery>

namespace DayAppointments {

QVector<DayAppointment> read(QSqlDatabase &db, const AppointmentDate &date)
{
    QVector<DayAppointment> day;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q,
                        QStringLiteral("SELECT * FROM Appointments WHERE Day = ? AND Month = ? "
                                       "AND Year = ? ORDER BY TimeStart ASC"),
                        {date.day, date.month, date.year}))
        return day;

    QSqlQuery name(db);
    name.setForwardOnly(true);
    // If this prepare fails, for instance because the Clients table is missing, no lookup runs and
    // every clientName is a single blank.
    const bool namesReadable =
        name.prepare(QStringLiteral("SELECT FirstName, LastName FROM Clients WHERE ClientID = ?"));
    // By position: HiveID, ClientID, Day, Month, Year, TimeStart, TimeStop, TimeStamp.
    while (q.next()) {
        DayAppointment a;
        // Columns 0 (HiveID) and 7 (TimeStamp) are skipped. Reading by position ties this loop to
        // the table's column order.
        a.ClientID = q.value(1).toString();
        a.Day = q.value(2).toString();
        a.Month = q.value(3).toString();
        a.Year = q.value(4).toString();
        a.TimeStart = q.value(5).toString();
        a.TimeStop = q.value(6).toString();
        QString first;
        QString last;
        if (namesReadable) {
            name.bindValue(0, a.ClientID);
            if (name.exec() && name.next()) {
                first = name.value(0).toString();
                last = name.value(1).toString();
            }
            // finish() releases the result so the next exec starts fresh. Only the first matching
            // client row is used.
            name.finish();
        }
        a.clientName = first + QLatin1Char(' ') + last;
        day.append(a);
    }
    return day;
}

} // namespace DayAppointments
