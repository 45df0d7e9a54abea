#pragma once

#include "AppointmentDate.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One stored appointment as the lists and schedules show it, with the name of
// its client.
struct DayAppointment
{
    QString ClientID;
    QString TimeStart;
    QString TimeStop;
    QString clientName; // first name, a blank, last name; a single blank when
                        // the client no longer exists; empty in one
                        // client's schedule
    QString Day;
    QString Month;
    QString Year;
};

// The Appointments table of the client database, every statement on it. Each
// call runs on a database the caller has opened and leaves it open. Values
// from widgets and rows are always bound, never spliced into the statement.
//
// Readers take the columns by position: HiveID, ClientID, Day, Month, Year,
// TimeStart, TimeStop, TimeStamp.
namespace AppointmentBook {

// Creates the table when it is missing; an existing table is left as it is.
bool createTable(QSqlDatabase &db);

struct Booking
{
    int ClientID = 0;
    AppointmentDate date;
    QString TimeStart;
    QString TimeStop;
    QDateTime TimeStamp; // when it was booked; schedules list in this order
};
bool book(QSqlDatabase &db, const Booking &booking);

// The appointments stored for date, ordered by their start time text. No rows
// when the table does not exist yet (the scheduler creates it) or a statement
// fails.
QVector<DayAppointment> ofDay(QSqlDatabase &db, const AppointmentDate &date);

// Deletes every appointment equal to this one in client, start, end and date
// texts, so identical bookings go together.
bool remove(QSqlDatabase &db, const DayAppointment &appointment);
// Deletes every appointment of the client.
bool removeClient(QSqlDatabase &db, const QString &clientId);
// Deletes every appointment and sets the key counter back, so that the next
// booking is number 1 again; all or nothing.
bool removeAll(QSqlDatabase &db);

// The days that hold appointments: of every client, or of one client. A day
// whose texts name no date in the locale is left out.
QSet<QDate> days(QSqlDatabase &db, const QLocale &locale = QLocale());
QSet<QDate> clientDays(QSqlDatabase &db, const QString &clientId,
                       const QLocale &locale = QLocale());

// Appointments in the order they were booked: every one, with the names of
// their clients, or one client's (names left empty: the caller knows them).
QVector<DayAppointment> schedule(QSqlDatabase &db);
QVector<DayAppointment> clientSchedule(QSqlDatabase &db, const QString &clientId);
// How many rows those two read; 0 when the statement fails.
int scheduleSize(QSqlDatabase &db);
int clientScheduleSize(QSqlDatabase &db, const QString &clientId);

} // namespace AppointmentBook
