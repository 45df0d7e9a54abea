/*
 * Runs the schedule export off the GUI thread. start copies the arguments into a pool task running
 * DoWork, which reads the rows, fills the document and prints it, mapping each stage onto a 0 to
 * 1000 progress scale. StopWork only sets an atomic flag that DoWork and the printer's observer
 * poll; the destructor sets it, then waits.
 */
#include "ScheduleExport.h"

#include "AppointmentBook.h"
#include "Database.h"
#include "ProgramFolder.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Thousandths of the task that reading the rows and building the document
// take; of the print, reading and laying out the document take PreparedShare
// of the rest, the pages the remainder.
constexpr int ReadPermille = 50;
constexpr int BuiltPermille = 100;
constexpr int PreparedPermille = 650;

const QString Connection = QStringLiteral("schedule-export");

} // namespace

ScheduleExport::ScheduleExport(QObject *parent) : QObject(parent) {}

ScheduleExport::~ScheduleExport()
{
    StopWork();
    // Waiting keeps the task's captured this valid until DoWork returns.
    task.waitForFinished();
}

bool ScheduleExport::start(const ScheduleDocument &document, const QString &clientId,
                           const QString &fileName)
{
    if (task.isRunning())
        return false;
    // Cleared before each run, so a stop sent to the previous task does not end this one.
    stopRequested.store(false, std::memory_order_release);
    task = QtConcurrent::run(QThreadPool::globalInstance(), [this, document, clientId, fileName] {
        DoWork(document, clientId, fileName);
    });
    return true;
}

void ScheduleExport::StopWork()
{
    stopRequested.store(true, std::memory_order_release);
}

void ScheduleExport::DoWork(ScheduleDocument document, QString clientId, QString fileName)
{
    // Starts below zero so the first report, 50, is always sent.
    int reported = -1;
    const auto report = [this, &reported](int permille) {
        // A signal per step would flood the GUI thread's queue.
        if (permille > reported) {
            reported = permille;
            emit WorkProgress(permille);
        }
    };

    QVector<DayAppointment> entries;
    {
        Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
        if (db.isOpen())
            entries = clientId.isNull() ? AppointmentBook::schedule(db.handle())
                                        : AppointmentBook::clientSchedule(db.handle(), clientId);
    }
    report(ReadPermille);
    if (entries.isEmpty() || stopping()) {
        emit Finished(false, QString());
        return;
    }
    for (int i = 0; i < entries.size(); ++i)
        document.add(entries.at(i));
    report(BuiltPermille);

    RichTextPdf::Observer observer;
    observer.stopRequested = [this] { return stopping(); };
    observer.prepared = [&report](int done, int count) {
        // Example: 3 of 6 parts prepared gives 100 + 3 * 550 / 6 = 375.
        report(BuiltPermille +
               int(qint64(done) * (PreparedPermille - BuiltPermille) / qMax(count, 1)));
    };
    observer.pagePrinted = [&report](int printed, int pages) {
        // The qint64 product cannot overflow for large page counts, and qMax keeps a zero count
        // from dividing by zero.
        report(PreparedPermille +
               int(qint64(printed) * (1000 - PreparedPermille) / qMax(pages, 1)));
    };
    QString reason;
    const bool written = SchedulePdf::write(document.parts(), fileName, observer, &reason);
    // A stopped task sends no reason, so the holder has no error text to show for a cancel.
    emit Finished(written, stopping() ? QString() : reason);
}
