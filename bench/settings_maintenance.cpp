// Measures the settings dialog and its maintenance work: opening and closing
// the dialog (form, defaults, sample rates, loading, snapshot count), counting
// the snapshots of a Backup folder of 1,000 files, and the reset of a large
// client register with photographs.
//
//   settings_maintenance [--opens 50] [--snapshots 1000] [--clients 50000]
//
// Runs in a temporary home folder; prints the median and the slowest run.
// Goals: an opening and closing under 50 ms, the count under 20 ms, the reset
// of 50,000 clients with photographs under 2 s.

#include "BenchHome.h"
#include "FakeMessageBoxes.h"
#include "Maintenance.h"
#include "ProgramFolder.h"
#include "RunTimes.h"
#include "Settings.h"
#include "SyntheticData.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <vector>

namespace {

void report(QTextStream &out, const QString &what, const std::vector<double> &ms, double goal)
{
    const RunTimes times = RunTimes::of(ms);
    out << what << ": " << times.text(2) << " over " << ms.size() << " runs (goal " << goal
        << " ms: " << (times.slowest < goal ? "met" : "NOT met") << ")\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"opens", "Dialogs opened and closed.", "n", "50"});
    parser.addOption({"snapshots", "Files in the Backup folder.", "n", "1000"});
    parser.addOption({"clients", "Clients in the register to reset.", "n", "50000"});
    parser.process(app);
    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    FakeMessageBoxes boxes;

    std::vector<double> opens;
    for (int i = 0; i < parser.value("opens").toInt(); ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            Settings dialog;
            dialog.show();
            app.processEvents();
            dialog.reject();
        }
        opens.push_back(msSince(timer));
    }
    report(out, "open and close the settings dialog", opens, 50);

    const QString backup = ProgramFolder::backupPath();
    QDir().mkpath(backup);
    for (int i = 0; i < parser.value("snapshots").toInt(); ++i) {
        QFile file(
            QStringLiteral("%1/snapshot-%2.zvdb").arg(backup).arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    std::vector<double> counts;
    int counted = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        counted = Maintenance::snapshotCount();
        counts.push_back(msSince(timer));
    }
    report(out, QStringLiteral("count %1 snapshots").arg(counted), counts, 20);

    SyntheticData::ClientSpec spec;
    spec.clients = parser.value("clients").toInt();
    SyntheticData::Counts made;
    QString error;
    if (!SyntheticData::writeClients(ProgramFolder::clientDatabasePath(), spec, &made, &error)) {
        out << "could not write the register: " << error << "\n";
        return 1;
    }
    const qint64 bytes = QFileInfo(ProgramFolder::clientDatabasePath()).size();
    QElapsedTimer timer;
    timer.start();
    const bool reset = Maintenance::resetClientRegister(&error);
    const double resetMs = msSince(timer);
    out << "reset " << made.clients << " clients, " << made.photos << " photos, " << made.queueRows
        << " queue rows (" << bytes / (1024 * 1024)
        << " MiB): " << (reset ? QString::number(resetMs, 'f', 1) + " ms" : "FAILED: " + error)
        << " (goal 2000 ms: " << (reset && resetMs < 2000 ? "met" : "NOT met") << ")\n";
    return reset ? 0 : 1;
}
