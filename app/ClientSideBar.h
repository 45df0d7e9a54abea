#pragma once

#include "AppointmentBook.h"
#include "ClientRegister.h"

#include <QString>
#include <QVector>

class QLabel;
class QTableWidget;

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

    // The widgets it drives, all in the side bar.
    struct Widgets
    {
        QLabel *photo;              // UserAvatarPlaceholder
        QLabel *name;               // client_label_Name
        QLabel *contactNo;          // client_Label_ContactNo
        QLabel *notes;              // client_Label_Notes
        QTableWidget *appointments; // list_appointments
    };

    explicit ClientSideBar(const Widgets &widgets);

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
    const Widgets widgets;
    QString shownId;
};
