#pragma once

#include "AppointmentBook.h"
#include "ClientRegister.h"

#include <QString>
#include <QVector>

namespace Ui {
class MainWindow;
}

// The side bar of the clients page: the selected client's photograph, name,
// contact number and notes, and the list of the day's appointments.
class ClientSideBar
{
public:
    enum AppointmentColumn
    {
        ClientIdColumn = 0,
        StartColumn = 1,
        StopColumn = 2,
        ClientNameColumn = 3,
        DayColumn = 4,
        MonthColumn = 5,
        YearColumn = 6,
        AppointmentColumnCount = 7
    };

    explicit ClientSideBar(Ui::MainWindow &ui);

    // A client without a photograph (or a missing client, an empty record)
    // gets the empty photograph the page starts with.
    void show(const ClientRecord &client);
    // The id of the client shown; empty when it shows no one (or the form's
    // own texts).
    QString shownClientId() const { return shownId; }

    // Empties the day's list without a selection change per row.
    void clearAppointments();
    // Sets the list's columns and appends the appointments in the order given.
    void showAppointments(const QVector<DayAppointment> &appointments);

private:
    Ui::MainWindow &ui;
    QString shownId;
};
