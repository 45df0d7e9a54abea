/*
 * Runs the appointment dialog: a client table, a calendar that marks appointment days, the list of
 * the selected day's appointments, and actions to book, delete, clear and export to PDF. Each
 * action opens the client database through a Database object scoped to a small block, calls one
 * AppointmentBook function, and then rebuilds the widgets from what is stored. Calendar marks are
 * cleared before each reload, either of every client's days (markAllDays) or of one client's days,
 * and are then repainted. Exports count the rows first, then run a ScheduleExport task behind a
 * modal progress window and wait in a local event loop for its Finished signal.
 */
#include "appointment.h"
#include "ui_appointment.h"

#include "AppointmentBook.h"
#include "ClientRegister.h"
#include "Clock.h"
#include "Database.h"
#include "DesktopOpener.h"
#include "ElidedLabel.h"
#include "MenuStyle.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "ScheduleExport.h"
#include "SchedulePdf.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// The one text the warnings name as valid, and what an untouched time edit shows.
const QString UnsetTime = QStringLiteral("00:00");

// Returns an empty string when the cell has no item, so a caller reading an unfilled column never
// dereferences null.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// A stored name inside a menu entry: "&" would otherwise mark a shortcut.
QString menuText(QString text)
{
    // For example, a stored "A&B" becomes "A&&B", which the menu shows as "A&B" with no underlined
    // shortcut letter.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A cell holding a name, with the whole name as its tool tip.
QTableWidgetItem *nameItem(const QString &name)
{
    auto *item = new QTableWidgetItem(name);
    // The tool tip carries the name because the constructor makes the tables elide long text.
    item->setToolTip(ElidedLabel::toolTipFor(name));
    return item;
}

} // namespace

appointment::appointment(QWidget *parent) : QDialog(parent), ui(new Ui::appointment)
{
    // setupUi must run first, because every later line uses the widgets it creates.
    ui->setupUi(this);
    // The refusal of "00:00" and the day list's order by start text rest on a
    // 24-hour text with two-digit hours and minutes in any locale.
    for (QTimeEdit *edit : {ui->timeEdit, ui->timeEdit_2}) {
        // The fixed C locale keeps the digits and the colon the same, so text() can be compared
        // with UnsetTime as plain text.
        edit->setLocale(QLocale::c());
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    }
    // The dialog opens on today's date, and this is the day that UpateAppointmentList lists below.
    ui->calendarWidget->setSelectedDate(Clock::instance().today());

    // A title bar with the maximise button only: "Finish" is the way out.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint);

    // A long name stays on its row's one line, cut with "…" at its end
    // (whole in its tool tip), never wrapped onto a line the row hides.
    for (QTableWidget *table : {ui->tableWidget_Clients, ui->tableWidget_Appointments}) {
        table->setWordWrap(false);
        table->setTextElideMode(Qt::ElideRight);
    }

    // The table creation comes before any read, because UpateAppointmentList below queries the
    // Appointments table.
    UpdateClientDatbaseStructure();
    LoadAllClients();
    ui->tableWidget_Appointments->setColumnHidden(AppointmentClientColumn, true);
    // Listing the selected day (today) marks the days of all appointments.
    UpateAppointmentList();

    // Saturdays and Sundays get dark green day numbers.
    QTextCharFormat weekend;
    weekend.setForeground(QBrush(Qt::darkGreen, Qt::SolidPattern));
    ui->calendarWidget->setWeekdayTextFormat(Qt::Saturday, weekend);
    ui->calendarWidget->setWeekdayTextFormat(Qt::Sunday, weekend);
}

appointment::~appointment()
{
    delete ui;
}

void appointment::on_button_Done_clicked()
{
    close();
}

// Runs the Appointments table creation. If the database does not open or the statement fails, it
// only shows a notice, and the dialog goes on with whatever is stored.
void appointment::UpdateClientDatbaseStructure()
{
    Database db(ProgramFolder::clientDatabasePath());
    if (db.isOpen() && AppointmentBook::createTable(db.handle()))
        return;
    // Without the table nothing here can be stored; say so, then go on.
    MessageBoxes::Box box(QString(),
                          tr("A Problem occured when I tried to check the client database for "
                             "updates\n\nDo you have write access permissions in target "
                             "Directory ?"));
    box.windowIcon.clear();
    // Plain text keeps the "\n\n" breaks as line breaks instead of reading the text as markup.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

// When the database does not open, the client table ends up with no rows.
void appointment::LoadAllClients()
{
    QVector<ClientRecord> clients;
    {
        // The block ends the Database object's life before the table is filled, so the database is
        // held only while reading.
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            clients = ClientRegister::readNames(db.handle());
    }
    QTableWidget *table = ui->tableWidget_Clients;
    table->setRowCount(clients.size());
    table->setColumnCount(3);
    // The id column is hidden and has zero width, but it still holds the id that booking, export
    // and clearing read back through cellText.
    table->setColumnHidden(ClientIdColumn, true);
    table->setColumnWidth(ClientIdColumn, 0);
    table->setColumnWidth(FirstNameColumn, 120);
    table->setColumnWidth(LastNameColumn, 120);
    for (int row = 0; row < clients.size(); ++row) {
        const ClientRecord &c = clients.at(row);
        table->setItem(row, ClientIdColumn, new QTableWidgetItem(c.ClientID));
        table->setItem(row, FirstNameColumn, nameItem(c.FirstName));
        table->setItem(row, LastNameColumn, nameItem(c.LastName));
    }
}

// Rebuilds the list for the calendar's selected date and then marks every appointment day. Rows
// come sorted by their TimeStart text, which the HH:mm format makes chronological.
void appointment::UpateAppointmentList()
{
    ui->calendarWidget->ClearAppointmentDays();
    QTableWidget *list = ui->tableWidget_Appointments;
    // The list is emptied first, so a failed read leaves an empty list rather than the previous
    // day's rows.
    list->setRowCount(0);

    QVector<DayAppointment> day;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            day = AppointmentBook::ofDay(db.handle(),
                                         AppointmentDate::of(ui->calendarWidget->selectedDate()));
    }
    list->setColumnCount(AppointmentColumnCount);
    // These hidden columns keep the client id and the date texts, which the double-click delete
    // reads back.
    for (int column : {AppointmentClientColumn, DayColumn, MonthColumn, YearColumn})
        list->setColumnHidden(column, true);
    list->setRowCount(day.size());
    for (int row = 0; row < day.size(); ++row) {
        const DayAppointment &a = day.at(row);
        // This order must match the AppointmentColumn values 0 to 6, because column i takes
        // cells[i].
        const QString cells[AppointmentColumnCount] = {
            a.ClientID, a.TimeStart, a.TimeStop, a.clientName, a.Day, a.Month, a.Year};
        for (int column = 0; column < AppointmentColumnCount; ++column)
            list->setItem(row, column,
                          column == ClientNameColumn ? nameItem(cells[column])
                                                          : new QTableWidgetItem(cells[column]));
    }
    markAllDays();
}

void appointment::on_calendarWidget_clicked()
{
    UpateAppointmentList();
}

// Books the selected client on the calendar's selected day. A start or end time that still reads
// "00:00" is refused, so an appointment can never start or end at midnight.
void appointment::on_pushButton_AddAppointment_clicked()
{
    const int row = ui->tableWidget_Clients->currentRow();
    if (row < 0) {
        warnNoClient();
        return;
    }
    if (ui->timeEdit->text() == UnsetTime) {
        warn(tr("Invalid Starting Time"),
             tr("Please set a Valid starting time for the appointment<br><br><b>Valid Format: "
                "</b> 00-23 Hours : 00-59 Minutes <br><br>Any appointment will need a Start and "
                "End time<br><br>Please make sure the time is set."));
        return;
    }
    if (ui->timeEdit_2->text() == UnsetTime) {
        warn(tr("Invalid Ending Time"),
             tr("Please set a Valid Ending time for the appointment<br><br><b>Valid Format: "
                "</b> 00-23 Hours : 00-59 Minutes <br><br>Any appointment will need a Start and "
                "End time<br><br>Please make sure the time is set."));
        return;
    }

    AppointmentBook::Booking booking;
    // The id comes from the hidden column. Text that is not a number becomes 0 through toInt.
    booking.ClientID = cellText(ui->tableWidget_Clients, row, ClientIdColumn).toInt();
    booking.date = AppointmentDate::of(ui->calendarWidget->selectedDate());
    booking.TimeStart = ui->timeEdit->text();
    booking.TimeStop = ui->timeEdit_2->text();
    // The booking moment is stored as TimeStamp, and the schedule reads use it to order the
    // exported rows.
    booking.TimeStamp = Clock::instance().now();
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            AppointmentBook::book(db.handle(), booking);
    }
    // The list is rebuilt even when the database did not open, so it shows only what is actually
    // stored.
    UpateAppointmentList();
}

// Rebuilds the stored key of the current row from its hidden cells. AppointmentBook::remove
// matches on client, times and date, so every stored duplicate of that appointment goes too.
void appointment::on_tableWidget_Appointments_doubleClicked()
{
    QTableWidget *list = ui->tableWidget_Appointments;
    const int row = list->currentRow();
    if (row < 0)
        return;
    DayAppointment a;
    a.ClientID = cellText(list, row, AppointmentClientColumn);
    a.TimeStart = cellText(list, row, TimeStartColumn);
    a.TimeStop = cellText(list, row, TimeStopColumn);
    a.Day = cellText(list, row, DayColumn);
    a.Month = cellText(list, row, MonthColumn);
    a.Year = cellText(list, row, YearColumn);
    // The row disappears at once. If the delete fails, the list is rebuilt below, which brings the
    // row back.
    list->removeRow(row);

    bool removed = false;
    {
        Database db(ProgramFolder::clientDatabasePath());
        removed = db.isOpen() && AppointmentBook::remove(db.handle(), a);
    }
    if (!removed) {
        // The row must not look deleted while it is still stored.
        UpateAppointmentList();
        return;
    }
    // After a successful delete only the marks are refreshed, since the day may now have no
    // appointments left.
    markAllDays();
}

// With no current row, every client's days are marked. Otherwise only the days of the selected
// client are marked.
void appointment::on_tableWidget_Clients_clicked()
{
    const int row = ui->tableWidget_Clients->currentRow();
    if (row < 0) {
        markAllDays();
        return;
    }
    ui->calendarWidget->ClearAppointmentDays();
    ui->calendarWidget->LoadClientAppointmentDays(
        cellText(ui->tableWidget_Clients, row, ClientIdColumn));
    showCalendarMarks();
}

void appointment::on_Button_ShowAllAppointments_clicked()
{
    markAllDays();
}

void appointment::on_Button_ClearAllAppointments_clicked()
{
    MessageBoxes::Box box(tr("Confirm Schedule Clearing Action"),
                          tr("<b>Are you sure you want to clear all appoientments ?</b><br><br>All "
                             "appointment information will be purged<br>this action cannot be "
                             "undone...<br>"),
                          MessageBoxes::warningPicture(), 128);
    box.windowIcon = MessageBoxes::warningPicture();
    // Nothing is deleted unless question returns true. removeAll also resets the id counter of the
    // Appointments table.
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            AppointmentBook::removeAll(db.handle());
    }
    UpateAppointmentList();
}

void appointment::clearOnlySelectedclientsAppointments()
{
    const int row = ui->tableWidget_Clients->currentRow();
    if (row < 0) {
        warnNoClient();
        return;
    }
    // The name is HTML-escaped because the box shows rich text; a name containing "<" would
    // otherwise be read as markup.
    const QString firstName = cellText(ui->tableWidget_Clients, row, FirstNameColumn);
    MessageBoxes::Box box(tr("Confirm Schedule Clearing Action"),
                          tr("Are you sure you want to clear all appoientments for<br><br><b>%1?"
                             "</b><br><br>All appointment information will be purged<br>this "
                             "action cannot be undone...<br>")
                              .arg(firstName.toHtmlEscaped()),
                          MessageBoxes::warningPicture(), 128);
    box.windowIcon = MessageBoxes::warningPicture();
    box.textFormat = Qt::RichText;
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            AppointmentBook::removeClient(db.handle(),
                                          cellText(ui->tableWidget_Clients, row, ClientIdColumn));
    }
    UpateAppointmentList();
}

void appointment::on_tableWidget_Clients_customContextMenuRequested(const QPoint &pos)
{
    // The menu acts on the current row, not on the row under pos. Its slots read the current row
    // again when chosen.
    const int row = ui->tableWidget_Clients->currentRow();
    if (row < 0)
        return;
    const QString firstName = menuText(cellText(ui->tableWidget_Clients, row, FirstNameColumn));

    // One menu per request, gone once it closes.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("ResaultMenu"));
    menu->setStyleSheet(QLatin1String(MenuStyleSheet));
    menu->addAction(QIcon(QStringLiteral(":/assets/flat-Export.png")),
                    tr("Export %1's Schedule").arg(firstName), this,
                    &appointment::ExportSelectedClientSchedule);
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/assets/bin.png")),
                    tr("Clear All %1's Appointments").arg(firstName), this,
                    &appointment::clearOnlySelectedclientsAppointments);
    // pos is in the viewport's coordinates, so it is mapped to the screen from there. popup
    // returns at once, and the menu deletes itself when it closes.
    menu->popup(ui->tableWidget_Clients->viewport()->mapToGlobal(pos));
}

void appointment::ExportSelectedClientSchedule()
{
    // The client id, first name and last name are read from the same row, so the document title,
    // the file name and the rows all belong to one client.
    const QTableWidget *clients = ui->tableWidget_Clients;
    const int row = clients->currentRow();
    if (row < 0)
        return;
    const QString firstName = cellText(clients, row, FirstNameColumn);
    const QString lastName = cellText(clients, row, LastNameColumn);
    exportSchedule(ScheduleDocument::forClient(firstName, lastName),
                   cellText(clients, row, ClientIdColumn),
                   SchedulePdf::clientFileName(firstName, lastName));
}

void appointment::ExportAllClientSchedules()
{
    exportSchedule(ScheduleDocument::complete(), QString(), SchedulePdf::completeFileName());
}

void appointment::on_Button_ExportAllAppointments_clicked()
{
    ExportAllClientSchedules();
}

// An empty Observer is passed, so SchedulePdf::write runs with no progress reports.
bool appointment::ExportToPDF(const QString &Info, const QString &FileName)
{
    return print(Info, FileName, RichTextPdf::Observer());
}

bool appointment::print(const QString &info, const QString &fileName,
                        const RichTextPdf::Observer &observer)
{
    // processEvents lets the wait cursor appear before the write blocks the thread. The cursor is
    // restored whatever write returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(); // let the cursor show
    const bool written = SchedulePdf::write(info, fileName, observer);
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    return written;
}

void appointment::exportSchedule(const ScheduleDocument &document, const QString &clientId,
                                 const QString &fileName)
{
    // count stays 0 when the database does not open or the count fails, and that case shows the
    // "No Schedule" warning.
    int count = 0;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (db.isOpen())
            count = clientId.isNull() ? AppointmentBook::scheduleSize(db.handle())
                                      : AppointmentBook::clientScheduleSize(db.handle(), clientId);
    }
    if (count == 0) {
        warn(tr("No Schedule"), tr("There is no schedule to export.<br><br>Please create an "
                                   "appointment first then try again<br>"));
        return;
    }

    QProgressDialog progress(this);
    progress.setLabelText(tr("\nCollecting and compiling data for export..."));
    progress.setCancelButtonText(tr("Cancel Export Operation"));
    // The bar runs from 0 to count. Progress reports are scaled into this range in the
    // WorkProgress handler below.
    progress.setRange(0, count);
    progress.setAutoClose(true);
    progress.setWindowTitle(tr("Exporting to PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(400, 200);
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A layout on the dialog stacks its own label, bar and button, found with findChild, with 30
    // pixels between them.
    auto *layout = new QVBoxLayout(&progress);
    layout->setSpacing(30);
    layout->addWidget(progress.findChild<QLabel *>());
    layout->addWidget(progress.findChild<QProgressBar *>());
    layout->addWidget(progress.findChild<QPushButton *>());
    // A large book takes seconds: the window shows at once, not once the
    // toolkit's estimate says the work will be long.
    progress.setMinimumDuration(0);
    progress.show();
    QCoreApplication::processEvents(); // let it show
    // A cancel pressed during the first paint stops the export before any task starts.
    if (progress.wasCanceled())
        return; // nothing written

    // The rows are read, and the document laid out and printed, on the
    // thread pool while the window keeps drawing; Cancel stops the task at
    // its next step, and the earlier file, if any, stays. The bar reaches
    // its end (and closes) only when all is done.
    ScheduleExport task;
    // A report of 1000 is capped at 999, so the bar stops just short of its end and cannot
    // auto-close early. For example, with count 40, permille 500 gives 20 and permille 1000 gives
    // 39. Only the setValue(count) at the end reaches 40 and closes the window.
    connect(&task, &ScheduleExport::WorkProgress, &progress, [&](int permille) {
        // cancel() called directly sends no canceled().
        if (progress.wasCanceled())
            task.StopWork();
        else
            progress.setValue(int(qint64(count) * qMin(permille, 999) / 1000));
    });
    // Pressing Cancel stops the task through the canceled() signal.
    connect(&progress, &QProgressDialog::canceled, &task, &ScheduleExport::StopWork);
    QEventLoop exporting;
    bool written = false;
    QString reason;
    // Finished stores the outcome and the reason, then ends the local loop. task, progress and the
    // captured variables live on this stack frame until the loop returns.
    connect(&task, &ScheduleExport::Finished, &exporting, [&](bool done, const QString &why) {
        written = done;
        reason = why;
        exporting.quit();
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    task.start(document, clientId, fileName);
    // The local loop keeps the window painting and the Cancel button working until Finished
    // arrives.
    exporting.exec();
    QApplication::restoreOverrideCursor();

    if (!written) {
        // A cancelled export ends quietly. Only a real failure gets a message, with the reason
        // when one was given.
        if (!progress.wasCanceled()) {
            QString text = tr("Exporting the schedule to PDF failed...\n\nZelvan could not write "
                              "the file %1 in the folder Exported Appointments.")
                               .arg(fileName);
            if (!reason.isEmpty())
                text += tr("\n\nREASON: %1").arg(reason);
            MessageBoxes::Box box(tr("Export Failed"), text, MessageBoxes::warningPicture(), 128);
            box.windowIcon = MessageBoxes::warningPicture();
            box.textFormat = Qt::PlainText;
            MessageBoxes::instance().warning(box);
        }
        return;
    }
    // On success the output folder is opened for the user, with a trailing "/" added to its path.
    DesktopOpener::instance().openForUser(SchedulePdf::outputFolder() + '/', tr("The folder"),
                                          this);
    // Reaching the maximum makes the auto-closing progress window close.
    progress.setValue(count);
}

void appointment::markAllDays()
{
    ui->calendarWidget->ClearAppointmentDays();
    ui->calendarWidget->LoadAllAppointmentDays();
    showCalendarMarks();
}

void appointment::showCalendarMarks()
{
    // The calendar takes focus and its day cells are repainted, so the marks loaded just before
    // become visible.
    ui->calendarWidget->setFocus();
    ui->calendarWidget->repaintDays();
}

void appointment::warnNoClient()
{
    warn(tr("No Client selected"),
         tr("Please select a client first before creating an appointment<br><br>Any "
            "appointment will need a client to be selected first...<br><br>"));
}

void appointment::warn(const QString &title, const QString &text)
{
    // Every warning uses the same 128-size warning picture in the box and as its window icon.
    MessageBoxes::Box box(title, text, MessageBoxes::warningPicture(), 128);
    box.windowIcon = MessageBoxes::warningPicture();
    MessageBoxes::instance().warning(box);
}
