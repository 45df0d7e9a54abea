// Measures the appointment scheduler on a full book: opening it (reading the
// clients, the selected day's list and the days to mark, then the first
// paint) and one repaint of its calendar. Beside them, in the same run, the
// naive way of marking days: a date per appointment read back three times
// on opening, and a search of that list for every painted cell.
//
// Then "Export All Appointments to PDF" on a book of --pdf appointments: the
// whole export, the longest the window went without handling events while it
// ran (a 10 ms timer's longest gap), how soon the progress window showed, and
// how long a Cancel pressed half-way took to end the export. Beside it, the
// naive document (every entry in one paragraph, separated by line breaks)
// printed at the smaller --naive sizes, whose times grow far faster than the
// book.
//
//   scheduler [--appointments 10000,50000] [--clients 2000] [--runs 7]
//             [--pdf 20000] [--naive 1000,2000,4000]
//
// Runs in a temporary home folder with recording platform services; prints
// the median and the slowest run. Goals: opening with 10,000 appointments
// under 0.5 s, a calendar repaint with 50,000 under 16 ms; the export of
// 20,000 appointments under 10 s, the window never more than 100 ms without
// handling events.

#include "BenchHome.h"
#include "CalendarManager.h"
#include "Database.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "RichTextPdf.h"
#include "RunTimes.h"
#include "SchedulePdf.h"
#include "SyntheticData.h"
#include "appointment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>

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

// What one run of the schedule export measured.
struct ExportRun
{
    double total = 0;        // from the button to the slot's return
    double longestStall = 0; // the longest gap between the timer's ticks
    double progressShown = -1;
    double cancelToEnd = -1; // when cancelled
    bool written = false;
};

// Runs "Export All Appointments to PDF"; cancels cancelAfterMs into it when
// that is not negative.
ExportRun exportAll(appointment &dialog, double cancelAfterMs)
{
    ExportRun run;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    double cancelledAt = -1;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        run.longestStall = std::max(run.longestStall, msSince(sinceTick));
        sinceTick.restart();
        auto *progress = dialog.findChild<QProgressDialog *>();
        if (progress && progress->isVisible() && run.progressShown < 0)
            run.progressShown = msSince(clock);
        if (progress && cancelAfterMs >= 0 && cancelledAt < 0 && msSince(clock) >= cancelAfterMs) {
            cancelledAt = msSince(clock);
            progress->findChild<QPushButton *>()->click();
        }
    });
    const QString file = SchedulePdf::outputFolder() + QStringLiteral("/Complete_Schedule.pdf");
    QFile::remove(file);
    clock.start();
    sinceTick.start();
    ticks.start();
    dialog.findChild<QPushButton *>(QStringLiteral("Button_ExportAllAppointments"))->click();
    run.total = msSince(clock);
    ticks.stop();
    // The last stretch before the slot returned counts too.
    run.longestStall = std::max(run.longestStall, msSince(sinceTick));
    if (cancelledAt >= 0)
        run.cancelToEnd = run.total - cancelledAt;
    run.written = QFileInfo(file).size() > 0;
    return run;
}

// The document as one paragraph whose entries are separated by line breaks.
QString naiveDocument(int entries)
{
    QString html = QStringLiteral("<font face='Segoe UI'><h1 align=center>Zelvan</h1><h3 "
                                  "align=center>Appointment Schedule</h3><hr><p align=justify>");
    for (int i = 0; i < entries; ++i)
        html += QStringLiteral("<i><b>Anna Kay</b></i> [ <font color='#1280e6'>5 Dec "
                               "2026</font> ]<br><font size = '12px'><i>Time Start: </i>09:00 - "
                               "<i>Time Finished: </i>10:00</font><br><br>");
    return html + QStringLiteral("<br></p></font>");
}

QString line(const QString &what, const RunTimes &f)
{
    return QStringLiteral("  %1 %2 ms median, %3 ms slowest\n")
        .arg(what, -34)
        .arg(f.median, 8, 'f', 2)
        .arg(f.slowest, 8, 'f', 2);
}

// Two years of bookings around today, so that today's list is full too.
constexpr int BookDays = 730;

// Writes a new client database of the described clients, their appointments
// spread over BookDays around today; says why on `out` if it cannot.
bool writeBook(SyntheticData::ClientSpec spec, SyntheticData::Counts *counts, QTextStream &out)
{
    spec.firstAppointmentDay = QDate::currentDate().addDays(-BookDays / 2);
    spec.appointmentDays = BookDays;
    QString error;
    QFile::remove(ProgramFolder::clientDatabasePath());
    if (!SyntheticData::writeClients(ProgramFolder::clientDatabasePath(), spec, counts, &error)) {
        out << "cannot write the client database: " << error << "\n";
        return false;
    }
    return true;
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
    parser.addOption(
        {"pdf", "Appointments in the book for the PDF export (0: none).", "n", "20000"});
    parser.addOption({"naive", "Sizes of the naive one-paragraph document, comma-separated.",
                      "list", "1000,2000,4000"});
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
        SyntheticData::Counts counts;
        if (!writeBook(spec, &counts, out))
            return 1;
        out << counts.appointments << " appointments of " << counts.clients << " clients over "
            << BookDays << " days\n";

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

    const int pdfSize = parser.value("pdf").toInt();
    if (pdfSize > 0) {
        SyntheticData::ClientSpec spec;
        spec.clients = parser.value("clients").toInt();
        spec.appointments = pdfSize;
        SyntheticData::Counts counts;
        if (!writeBook(spec, &counts, out))
            return 1;
        out << "Export All Appointments to PDF, " << counts.appointments << " appointments\n";
        appointment dialog;
        dialog.show();
        const ExportRun whole = exportAll(dialog, -1);
        out << QStringLiteral("  whole export %1 ms (%2), window's longest stall %3 ms, "
                              "progress window shown after %4 ms\n")
                   .arg(whole.total, 0, 'f', 0)
                   .arg(whole.written ? "file written" : "NO FILE")
                   .arg(whole.longestStall, 0, 'f', 1)
                   .arg(whole.progressShown, 0, 'f', 1);
        const ExportRun cancelled = exportAll(dialog, whole.total / 2);
        out << QStringLiteral("  Cancel half-way: the export ended %1 ms after it (%2), "
                              "longest stall %3 ms\n")
                   .arg(cancelled.cancelToEnd, 0, 'f', 1)
                   .arg(cancelled.written ? "FILE WRITTEN" : "no file")
                   .arg(cancelled.longestStall, 0, 'f', 1);
        out.flush();
    }

    for (const QString &size : parser.value("naive").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int entries = size.toInt();
        QFile naive(ProgramFolder::filePath(QStringLiteral("naive.pdf")));
        if (!naive.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        QElapsedTimer clock;
        clock.start();
        RichTextPdf::print(naive, RichTextPdf::HighResolution, naiveDocument(entries));
        out << QStringLiteral("  naive: one paragraph of %1 entries printed in %2 ms, all on "
                              "the GUI thread\n")
                   .arg(entries)
                   .arg(msSince(clock), 0, 'f', 0);
        out.flush();
    }
    return 0;
}
