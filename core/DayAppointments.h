#pragma once

#include "AppointmentDate.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One appointment of the day as the main window lists it, with the name of
// its client.
struct DayAppointment
{
    QString ClientID;
    QString TimeStart;
    QString TimeStop;
    QString clientName; // first name, a blank, last name; a single blank when
                        // the client no longer exists
    QString Day;
    QString Month;
    QString Year;
};

namespace DayAppointments {

// The appointments stored for date (the scheduler's day, month and year
// texts), ordered by their start time text. Runs on a client database the
// caller has opened. No rows when the Appointments table does not exist yet
// (the scheduler creates it) or a statement fails.
QVector<DayAppointment> read(QSqlDatabase &db, const AppointmentDate &date);

} // namespace DayAppointments
