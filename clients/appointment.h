#pragma once

#include "RichTextPdf.h"

#include <QDialog>
#include <QPoint>
#include <QString>

class ScheduleDocument;

namespace Ui {
class appointment;
}

// The appointment scheduler: every client on the left; on the right a month
// calendar that marks the days holding appointments, the appointments of the
// selected day and a row for booking a new one on that day; buttons that
// clear appointments and print schedules to PDF. It keeps no copy of any
// appointment: the widgets show what is stored and every action reads the
// client database again. Nothing is reported back to the caller.
class appointment : public QDialog
{
    Q_OBJECT

public:
    explicit appointment(QWidget *parent = nullptr);
    ~appointment() override;

    // Columns of tableWidget_Clients.
    enum ClientColumn
    {
        ClientIdColumn = 0,
        FirstNameColumn = 1,
        LastNameColumn = 2
    };
    // Columns of tableWidget_Appointments once it lists a day.
    enum AppointmentColumn
    {
        AppointmentClientColumn = 0,
        TimeStartColumn = 1,
        TimeStopColumn = 2,
        ClientNameColumn = 3,
        DayColumn = 4,
        MonthColumn = 5,
        YearColumn = 6,
        AppointmentColumnCount = 7
    };

public slots:
    void on_button_Done_clicked();
    void on_pushButton_AddAppointment_clicked();
    void on_calendarWidget_clicked();
    void UpdateClientDatbaseStructure();
    void LoadAllClients();
    void on_tableWidget_Appointments_doubleClicked();
    void UpateAppointmentList();
    void on_tableWidget_Clients_clicked();
    void on_Button_ShowAllAppointments_clicked();
    void on_Button_ClearAllAppointments_clicked();
    void on_tableWidget_Clients_customContextMenuRequested(const QPoint &pos);
    void ExportSelectedClientSchedule();
    void ExportAllClientSchedules();
    // Prints the HTML text Info into FileName in "Exported Appointments";
    // true when the file was written.
    bool ExportToPDF(const QString &Info, const QString &FileName);
    void on_Button_ExportAllAppointments_clicked();
    void clearOnlySelectedclientsAppointments();

private:
    // Marks the days of every appointment and repaints the calendar.
    void markAllDays();
    void showCalendarMarks();
    bool print(const QString &info, const QString &fileName, const RichTextPdf::Observer &observer);
    // Exports the appointments of clientId (of everyone when it is null)
    // into document, printed to fileName, behind a progress window.
    void exportSchedule(const ScheduleDocument &document, const QString &clientId,
                        const QString &fileName);
    void warn(const QString &title, const QString &text);
    void warnNoClient();

    Ui::appointment *ui;
};
