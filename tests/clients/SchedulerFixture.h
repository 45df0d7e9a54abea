#pragma once

#include "ChildWidget.h"
#include "FakeClock.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "TempHome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class appointment;
class QWidget;

// The appointment scheduler's surroundings for its tests: a temporary home
// with a client database, recording message boxes and desktop, and a clock
// that stands still, so that "today" is the same date in every run.
class SchedulerFixture
{
public:
    static QDate today() { return QDate(2026, 12, 5); }

    SchedulerFixture();

    // A new client database with these clients, ids from 1 in order
    // ("First Last" each), with the Appointments table or without it.
    void createClients(const QStringList &names, bool withAppointments = true);
    // Stores an appointment the way the scheduler does; the booking time is
    // one minute after the previous call's.
    void book(int clientId, const QDate &day, const QString &start, const QString &stop);
    // Books count appointments of the client in one transaction, a day
    // apart from firstDay on, each booked one minute after the one before.
    void bookMany(int clientId, int count, const QDate &firstDay);

    // Rows of the client database: each row's values joined with "|".
    static QStringList rows(const QString &sql);

    // The rows of a table widget, each cell's text joined with "|".
    static QStringList tableRows(const QWidget &dialog, const QString &table);

    // In the dialog: makes a client row current, sets the two times.
    static void selectClient(appointment &dialog, int row);
    static void setTimes(appointment &dialog, const QTime &start, const QTime &stop);

    TempHome home;
    FakeMessageBoxes boxes;
    FakeDesktopOpener desktop;
    FakeClock clock{QDateTime(today(), QTime(8, 0))};

private:
    int bookings = 0;
};
