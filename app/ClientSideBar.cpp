/*
 * Fills the clients page's side bar from a ClientRecord and a day's appointments, labels getting
 * stored texts as plain text and the name cut on one line. The appointment list is only ever
 * appended to, so a caller that wants a fresh list calls clearAppointments before
 * showAppointments.
 */
#include "ClientSideBar.h"

#include "ElidedLabel.h"

#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// What the form shows before any client: a photograph of nobody in particular.
const char *const EmptyPhotograph = ":/assets/DefaultUser.jpg";

} // namespace

ClientSideBar::ClientSideBar(const Widgets &widgets) : widgets(widgets)
{
    // Stored texts, possibly from an imported register: never markup.
    for (QLabel *label : {widgets.name, widgets.contactNo, widgets.notes})
        label->setTextFormat(Qt::PlainText);
    // A long name is cut on its one line, never wider than the side bar.
    ElidedLabel::on(widgets.name);
}

void ClientSideBar::show(const ClientRecord &client)
{
    shownId = client.ClientID;
    QPixmap photo;
    // Empty or undecodable avatar bytes both fall back to the empty photograph.
    if (client.Avatar.isEmpty() || !photo.loadFromData(client.Avatar))
        photo = QPixmap(QLatin1String(EmptyPhotograph));
    widgets.photo->setPixmap(photo);
    widgets.photo->setScaledContents(true);
    widgets.photo->show();
    // Through the ElidedLabel, not the label directly, so the name stays cut to the side bar's
    // width.
    ElidedLabel::on(widgets.name)->setText(client.displayName());
    widgets.contactNo->setText(client.ContactNo);
    widgets.notes->setText(client.Information);
}

void ClientSideBar::clearAppointments()
{
    const QSignalBlocker blocker(widgets.appointments);
    widgets.appointments->setRowCount(0);
}

void ClientSideBar::showAppointments(const QVector<DayAppointment> &appointments)
{
    QTableWidget *list = widgets.appointments;
    list->setColumnCount(AppointmentColumnCount);
    for (int column : {ClientIdColumn, DayColumn, MonthColumn, YearColumn})
        list->setColumnHidden(column, true);
    list->setColumnWidth(StartColumn, 50);
    list->setColumnWidth(StopColumn, 50);

    // Rows go after the existing ones: with 3 rows and 2 appointments, they fill rows 3 and 4.
    const int first = list->rowCount();
    list->setRowCount(first + appointments.size());
    for (int i = 0; i < appointments.size(); ++i) {
        const DayAppointment &a = appointments.at(i);
        // In the order of AppointmentColumn, so each text lands in its enum's column.
        const QString cells[AppointmentColumnCount] = {
            a.ClientID, a.TimeStart, a.TimeStop, a.clientName, a.Day, a.Month, a.Year};
        for (int column = 0; column < AppointmentColumnCount; ++column)
            list->setItem(first + i, column, new QTableWidgetItem(cells[column]));
    }
}
