#include "SchedulerFixture.h"

#include "AppointmentBook.h"
#include "ClientDatabase.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "appointment.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

const QString Connection = QStringLiteral("scheduler-fixture");

} // namespace

SchedulerFixture::SchedulerFixture()
{
    QDir().mkpath(ProgramFolder::path());
}

void SchedulerFixture::createClients(const QStringList &names, bool withAppointments)
{
    QFile::remove(ProgramFolder::clientDatabasePath());
    Database db(ProgramFolder::clientDatabasePath(), Database::CreateFile, Connection);
    if (!db.isOpen() || !ClientDatabase::createSchema(db.handle()))
        qFatal("cannot create the client database");
    for (int i = 0; i < names.size(); ++i) {
        const QString first = names.at(i).section(QLatin1Char(' '), 0, 0);
        const QString last = names.at(i).section(QLatin1Char(' '), 1);
        if (!db.exec(QStringLiteral("INSERT INTO Clients (ClientID, FirstName, LastName) VALUES "
                                    "(?, ?, ?)"),
                     {i + 1, first, last}))
            qFatal("cannot add a client");
    }
    if (withAppointments && !AppointmentBook::createTable(db.handle()))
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
    b.TimeStamp = QDateTime(today(), QTime(7, 0)).addSecs(60 * bookings++);
    if (!db.isOpen() || !AppointmentBook::book(db.handle(), b))
        qFatal("cannot book");
}

QStringList SchedulerFixture::rows(const QString &sql)
{
    QStringList found;
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    QSqlQuery q = db.query();
    if (!Database::exec(q, sql))
        return {QStringLiteral("<failed>")};
    while (q.next()) {
        QStringList values;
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
    child<QTableWidget>(dialog, "tableWidget_Clients")->setCurrentCell(row, 1);
}

void SchedulerFixture::setTimes(appointment &dialog, const QTime &start, const QTime &stop)
{
    child<QTimeEdit>(dialog, "timeEdit")->setTime(start);
    child<QTimeEdit>(dialog, "timeEdit_2")->setTime(stop);
}
