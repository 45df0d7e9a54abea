// Measures the appointment scheduler on a full book: opening it (reading the
// clients, the selected day's list and the days to mark, then the first
// paint) and one repaint of its calendar. Beside them, in the same run, the
// naive way of marking days: a date per appointment read back three times
// on opening, and a search of that list for every painted cell.
//
//   scheduler [--appointments 10000,50000] [--clients 2000] [--runs 7]
//
// Runs in a temporary home folder with recording platform services; prints
// the median and the slowest run. Goals: opening with 10,000 appointments
// under 0.5 s, a calendar repaint with 50,000 under 16 ms.

#include "BenchHome.h"
#include "CalendarManager.h"
#include "Database.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "RunTimes.h"
#include "SyntheticData.h"
#include "appointment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPainter>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>

namespace {

// Marking days the naive way: a date for every appointment, read with the
// date pattern, and a search of the whole list for each painted cell.
class NaiveCalendar : public QCalendarWidget
{
public:
    void load()
    {
        days.clear();
        Database db(ProgramFolder::clientDatabasePath());
        QSqlQuery q = db.query();
        if (!Database::exec(q, QStringLiteral("SELECT * FROM Appointments")))
            return;
        while (q.next())
            days.append(QDate::fromString(q.value(2).toString() + QLatin1Char(' ') +
                                              q.value(3).toString() + QLatin1Char(' ') +
                                              q.value(4).toString(),
                                          QStringLiteral("d MMM yyyy")));
    }
    int count() const { return days.size(); }
    int valid() const
    {
        return int(
            std::count_if(days.begin(), days.end(), [](const QDate &d) { return d.isValid(); }));
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override
    {
        QCalendarWidget::paintCell(painter, rect, date);
        if (days.contains(date)) {
            painter->setPen(QColor(140, 255, 0));
            painter->setBrush(QColor(0, 255, 0, 80));
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    QList<QDate> days;
};

QString line(const QString &what, const RunTimes &f)
{
    return QStringLiteral("  %1 %2 ms median, %3 ms slowest\n")
        .arg(what, -34)
        .arg(f.median, 8, 'f', 2)
        .arg(f.slowest, 8, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption(
        {"appointments", "Sizes of the book, comma-separated.", "list", "10000,50000"});
    parser.addOption({"clients", "Clients in the register.", "n", "2000"});
    parser.addOption({"runs", "Timed runs of each figure.", "n", "7"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    FakeMessageBoxes boxes;
    FakeDesktopOpener desktop;
    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());

    for (const QString &size : parser.value("appointments").split(QLatin1Char(','))) {
        SyntheticData::ClientSpec spec;
        spec.clients = parser.value("clients").toInt();
        spec.photos = true;
        spec.maxQueue = 2;
        spec.appointments = size.toInt();
        // Two years of bookings around today, so that today's list is full too.
        spec.firstAppointmentDay = QDate::currentDate().addDays(-365);
        spec.appointmentDays = 730;
        SyntheticData::Counts counts;
        QString error;
        QFile::remove(ProgramFolder::clientDatabasePath());
        if (!SyntheticData::writeClients(ProgramFolder::clientDatabasePath(), spec, &counts,
                                         &error)) {
            out << "cannot write the client database: " << error << "\n";
            return 1;
        }
        out << counts.appointments << " appointments of " << counts.clients << " clients over "
            << spec.appointmentDays << " days\n";

        int listed = 0;
        const RunTimes open = RunTimes::measure(runs, [&] {
            appointment dialog;
            dialog.grab(); // the first paint, calendar and lists included
            listed = dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget_Appointments"))
                         ->rowCount();
        });
        out << line(QStringLiteral("open (incl. first paint)"), open);

        appointment dialog;
        dialog.show();
        auto *calendar = dialog.findChild<CalendarManager *>(QStringLiteral("calendarWidget"));
        calendar->grab();
        const RunTimes repaint = RunTimes::measure(runs * 3, [&] { calendar->grab(); });
        out << line(QStringLiteral("calendar repaint"), repaint);
        out << "  today's list " << listed << " rows, " << calendar->markedDays().size()
            << " days marked\n";

        // The same calendar without the scheduler's style sheet, beside the
        // naive one, at the same size and month.
        CalendarManager plain;
        NaiveCalendar naive;
        for (QCalendarWidget *c :
             {static_cast<QCalendarWidget *>(&plain), static_cast<QCalendarWidget *>(&naive)}) {
            c->resize(calendar->size());
            c->setSelectedDate(calendar->selectedDate());
            c->show();
            c->grab();
        }
        const RunTimes naiveLoad = RunTimes::measure(runs, [&] {
            for (int i = 0; i < 3; ++i)
                naive.load();
        });
        const RunTimes load = RunTimes::measure(runs, [&] { plain.LoadAllAppointmentDays(); });
        const RunTimes plainRepaint = RunTimes::measure(runs * 3, [&] { plain.grab(); });
        const RunTimes naiveRepaint = RunTimes::measure(runs * 3, [&] { naive.grab(); });
        out << line(QStringLiteral("marks loaded once"), load);
        out << line(QStringLiteral("naive: marks loaded three times"), naiveLoad);
        out << line(QStringLiteral("unstyled calendar repaint"), plainRepaint);
        out << line(QStringLiteral("naive: unstyled calendar repaint"), naiveRepaint);
        // A month without appointments: the naive search runs through the
        // whole list for every cell.
        for (QCalendarWidget *c :
             {static_cast<QCalendarWidget *>(&plain), static_cast<QCalendarWidget *>(&naive)})
            c->setSelectedDate(QDate::currentDate().addYears(3));
        const RunTimes plainEmpty = RunTimes::measure(runs * 3, [&] { plain.grab(); });
        const RunTimes naiveEmpty = RunTimes::measure(runs * 3, [&] { naive.grab(); });
        out << line(QStringLiteral("unstyled repaint, empty month"), plainEmpty);
        out << line(QStringLiteral("naive: unstyled, empty month"), naiveEmpty);
        out << QStringLiteral("  naive list: %1 dates (%2 valid); opening loads it 3x: %3x the "
                              "time of our whole opening\n")
                   .arg(naive.count())
                   .arg(naive.valid())
                   .arg(naiveLoad.median / std::max(open.median, 1e-3), 0, 'f', 1);
        out.flush();
    }
    return 0;
}
