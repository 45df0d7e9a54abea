#include "ClientSideBar.h"
#include "ui_MainWindow.h"

#include <QPixmap>
#include <QSignalBlocker>

namespace {

// What the form shows before any client: a photograph of nobody in particular.
const char *const EmptyPhotograph = ":/assets/DefaultUser.jpg";

} // namespace

ClientSideBar::ClientSideBar(Ui::MainWindow &ui) : ui(ui)
{
    // Stored texts, possibly from an imported register: never markup.
    for (QLabel *label : {ui.client_label_Name, ui.client_Label_ContactNo, ui.client_Label_Notes})
        label->setTextFormat(Qt::PlainText);
}

void ClientSideBar::show(const ClientRecord &client)
{
    shownId = client.ClientID;
    QPixmap photo;
    if (client.Avatar.isEmpty() || !photo.loadFromData(client.Avatar))
        photo = QPixmap(QLatin1String(EmptyPhotograph));
    ui.UserAvatarPlaceholder->setPixmap(photo);
    ui.UserAvatarPlaceholder->setScaledContents(true);
    ui.UserAvatarPlaceholder->show();
    ui.client_label_Name->setText(client.FirstName + QLatin1Char(' ') + client.LastName);
    ui.client_Label_ContactNo->setText(client.ContactNo);
    ui.client_Label_Notes->setText(client.Information);
}

void ClientSideBar::clearAppointments()
{
    const QSignalBlocker blocker(ui.list_appointments);
    ui.list_appointments->setRowCount(0);
}

void ClientSideBar::showAppointments(const QVector<DayAppointment> &appointments)
{
    QTableWidget *list = ui.list_appointments;
    list->setColumnCount(AppointmentColumnCount);
    for (int column : {ClientIdColumn, DayColumn, MonthColumn, YearColumn})
        list->setColumnHidden(column, true);
    list->setColumnWidth(StartColumn, 50);
    list->setColumnWidth(StopColumn, 50);

    const int first = list->rowCount();
    list->setRowCount(first + appointments.size());
    for (int i = 0; i < appointments.size(); ++i) {
        const DayAppointment &a = appointments.at(i);
        const QString cells[AppointmentColumnCount] = {
            a.ClientID, a.TimeStart, a.TimeStop, a.clientName, a.Day, a.Month, a.Year};
        for (int column = 0; column < AppointmentColumnCount; ++column)
            list->setItem(first + i, column, new QTableWidgetItem(cells[column]));
    }
}
