// Measures the library PDF: collecting every therapy (list columns plus the
// details read by DOCID) on the GUI thread, then laying out and printing on the
// global thread pool while the GUI thread's event loop keeps running.
//
//   library_pdf [--therapies 2000] [--steps 20000]
//
// Runs in a temporary home folder; prints its figures to standard output.
// Goal: collection and printing of 2,000 therapies under 30 s in total, with
// the event loop answering within 100 ms throughout the print.

#include "BenchHome.h"
#include "Database.h"
#include "ExportToPDFClass.h"
#include "LibraryPdfDocument.h"
#include "ProgramFolder.h"
#include "SyntheticData.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({"therapies", "Therapies in the library.", "n", "2000"});
    parser.addOption({"steps", "Frequency steps in the library.", "n", "20000"});
    parser.process(app);

    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    SyntheticData::LibrarySpec spec;
    spec.therapies = parser.value("therapies").toInt();
    spec.steps = parser.value("steps").toInt();
    SyntheticData::Counts counts;
    QString error;
    if (!SyntheticData::writeLibrary(ProgramFolder::libraryPath(), spec, &counts, &error)) {
        out << "cannot write the library: " << error << "\n";
        return 1;
    }
    out << "library: " << counts.therapies << " therapies, " << counts.steps << " steps\n";

    QElapsedTimer clock;
    clock.start();
    // The list's columns, in list order, as the therapy list holds them.
    QVector<LibraryPdfTherapy> list;
    {
        Database db(ProgramFolder::libraryPath(), Database::ExistingFile, "List");
        QSqlQuery q = db.query();
        Database::exec(q, "SELECT DOCID, ItemCode, ScientificName, CommonName, TotalTime FROM "
                          "Medical");
        while (q.next())
            list.append({{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString()},
                         QString(),
                         {}});
    }
    LibraryPdfDocument document;
    {
        LibraryDetailReader reader;
        for (LibraryPdfTherapy &t : list) {
            reader.read(t);
            document.append(t);
        }
    }
    const QString html = document.html();
    const qint64 collectMs = clock.elapsed();

    ExportToPDFClass exporter;
    int pages = 0;
    QObject::connect(&exporter, &ExportToPDFClass::WorkProgress,
                     [&pages](int, int total) { pages = total; });
    bool printed = false;
    QEventLoop loop;
    QObject::connect(&exporter, &ExportToPDFClass::Finished, &loop, [&](bool ok) {
        printed = ok;
        loop.quit();
    });

    // How long the GUI thread's event loop takes to answer while printing.
    QElapsedTimer sinceTick;
    qint64 worstGapMs = 0;
    int longGaps = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        worstGapMs = qMax(worstGapMs, gap);
        if (gap > 50)
            ++longGaps;
    });

    QElapsedTimer printClock;
    printClock.start();
    sinceTick.start();
    ticker.start();
    exporter.start(html, "DOZU.pdf");
    loop.exec();
    ticker.stop();
    const qint64 printMs = printClock.elapsed();

    out << "collect: " << collectMs << " ms (" << html.size() / 1024 << " KiB of HTML)\n";
    out << "print:   " << printMs << " ms, " << pages << " pages, "
        << QFileInfo(ExportToPDFClass::outputPath("DOZU.pdf")).size() / 1024 << " KiB, "
        << (printed ? "printed" : "FAILED") << "\n";
    out << "total:   " << collectMs + printMs << " ms (goal < 30000 ms)\n";
    // How long a stop takes to end the task: one that lands while the text is
    // parsed and laid out, and one that lands between pages.
    for (int stopAfterPage : {0, 1}) {
        ExportToPDFClass stopped;
        QElapsedTimer sinceStop;
        QEventLoop wait;
        QObject::connect(&stopped, &ExportToPDFClass::Finished, &wait, &QEventLoop::quit);
        if (stopAfterPage > 0)
            QObject::connect(
                &stopped, &ExportToPDFClass::WorkProgress, &stopped,
                [&](int page, int) {
                    if (page == stopAfterPage) {
                        sinceStop.start();
                        stopped.StopWork();
                    }
                },
                Qt::DirectConnection);
        stopped.start(html, "DOZU.pdf");
        if (stopAfterPage == 0) {
            QThread::msleep(20); // the task has begun parsing
            sinceStop.start();
            stopped.StopWork();
        }
        wait.exec();
        stopped.waitForFinished();
        out << "stop " << (stopAfterPage == 0 ? "while laying out: " : "between pages:    ")
            << sinceStop.elapsed() << " ms until the task ended\n";
    }
    out << "event loop: worst gap " << worstGapMs << " ms between 10 ms ticks, " << longGaps
        << " gaps over 50 ms (goal < 100 ms)\n";
    return printed ? 0 : 1;
}
