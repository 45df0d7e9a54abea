/*
 * Builds and inspects the scheduler tests' client database. The constructor makes sure the program
 * folder exists. createClients builds the database through ViewData, and the booking helpers store
 * appointments through AppointmentBook. Each booking gets a timestamp one minute after the
 * previous one, counted in bookings, so the stored order does not depend on the real clock. rows
 * and tableRows turn query results and table widgets into "|"-joined strings that tests compare
 * directly. book, bookMany and rows open the database file as already existing, so createClients
 * must run before them.
 */
#include "SchedulerFixture.h"

#include "AppointmentBook.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "ViewData.h"
#include "appointment.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

// Every helper opens the client database under this one connection name.
const QString Connection = QStringLiteral("scheduler-fixture");

} // namespace

SchedulerFixture::SchedulerFixture()
{
    // The program folder must exist before any database file can be created in it.
    QDir().mkpath(ProgramFolder::path());
}

void SchedulerFixture::createClients(const QStringList &names, bool withAppointments)
{
    // Each setup failure ends the run with qFatal, because every later step depends on these rows.
    if (!ViewData::createClientDatabase())
        qFatal("cannot create the client database");
    for (int i = 0; i < names.size(); ++i) {
        ViewData::Client client;
        // The name is split at the first space: "Anna Kay" gives "Anna" and "Kay". Any further
        // spaces stay in the last name, and a name with no space gets an empty last name.
        client.FirstName = names.at(i).section(QLatin1Char(' '), 0, 0);
        client.LastName = names.at(i).section(QLatin1Char(' '), 1);
        // Ids are the list position plus one, so the first name gets id 1.
        if (!ViewData::addClient(i + 1, client))
            qFatal("cannot add a client");
    }
    // Without the table the register lacks Appointments, which tests use to see the dialog create
    // it.
    if (withAppointments && !ViewData::createAppointmentsTable())
        qFatal("cannot create the appointments");
}

void SchedulerFixture::book(int clientId, const QDate &day, const QString &start,
                            const QString &stop)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    AppointmentBook::Booking b;
    b.ClientID = clientId;
    b.date = AppointmentDate::of(day);
    b.TimeStart = start;
    b.TimeStop = stop;
    // Timestamps start at 07:00 of today and advance 60 seconds per booking: the third booking
    // (bookings is 2) gets 07:02.
    b.TimeStamp = QDateTime(today(), QTime(7, 0)).addSecs(60 * bookings++);
    if (!db.isOpen() || !AppointmentBook::book(db.handle(), b))
        qFatal("cannot book");
}

void SchedulerFixture::bookMany(int clientId, int count, const QDate &firstDay)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    // The lambda returns false at the first booking that fails, which ends the loop early; the
    // fixture then aborts.
    const bool booked = db.isOpen() && Database::inTransaction(db.handle(), nullptr, [&] {
                            for (int i = 0; i < count; ++i) {
                                AppointmentBook::Booking b;
                                b.ClientID = clientId;
                                // Consecutive days from firstDay, each from 09:00 to 10:00.
                                b.date = AppointmentDate::of(firstDay.addDays(i));
                                b.TimeStart = QStringLiteral("09:00");
                                b.TimeStop = QStringLiteral("10:00");
                                b.TimeStamp =
                                    QDateTime(today(), QTime(7, 0)).addSecs(60 * bookings++);
                                if (!AppointmentBook::book(db.handle(), b))
                                    return false;
                            }
                            return true;
                        });
    if (!booked)
        qFatal("cannot book");
}

QStringList SchedulerFixture::rows(const QString &sql)
{
    QStringList found;
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    QSqlQuery q = db.query();
    // A failed query gives the single entry "<failed>", so a comparison shows the failure instead
    // of an empty list.
    if (!Database::exec(q, sql))
        return {QStringLiteral("<failed>")};
    while (q.next()) {
        QStringList values;
        // The column count is read from the record, so this works for any query's width.
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        found << values.join(QLatin1Char('|'));
    }
    return found;
}

QStringList SchedulerFixture::tableRows(const QWidget &dialog, const QString &table)
{
    const auto *t = dialog.findChild<QTableWidget *>(table);
    QStringList found;
    // A table name that is not found gives an empty list, since t is checked in the loop
    // condition.
    for (int row = 0; t && row < t->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < t->columnCount(); ++column)
            cells << (t->item(row, column) ? t->item(row, column)->text() : QString());
        found << cells.join(QLatin1Char('|'));
    }
    return found;
}

void SchedulerFixture::selectClient(appointment &dialog, int row)
{
    // Column 1 is used because column 0 of this table holds the hidden id.
    child<QTableWidget>(dialog, "tableWidget_Clients")->setCurrentCell(row, 1);
}

void SchedulerFixture::setTimes(appointment &dialog, const QTime &start, const QTime &stop)
{
    // timeEdit is the start and timeEdit_2 the stop of the booking.
    child<QTimeEdit>(dialog, "timeEdit")->setTime(start);
    child<QTimeEdit>(dialog, "timeEdit_2")->setTime(stop);
}
