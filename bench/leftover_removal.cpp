// Measures the removal tool deleting a large leftover folder of the other
// product, beside "rm -rf" deleting an identical tree in the same run.
//
//   leftover_removal [--files 20000] [--runs 3]
//
// Runs in a temporary home folder. Goal: within 2x of rm -rf.

#include "BenchHome.h"
#include "ParvexLeftovers.h"
#include "RunTimes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <vector>

namespace {

// A tree of `files` small files, fifty to a folder, two levels deep.
bool makeTree(const QString &root, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/data %1/part %2").arg(i / 1000).arg(i / 50);
        if (i % 50 == 0 && !QDir().mkpath(folder))
            return false;
        QFile file(folder + QStringLiteral("/item %1.bin").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 512, 'x')) < 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"files", "Files in the leftover folder.", "n", "20000"});
    parser.addOption({"runs", "Removals of each kind.", "n", "3"});
    parser.process(app);
    const int files = parser.value("files").toInt();
    const int runs = qMax(1, parser.value("runs").toInt());
    QTextStream out(stdout);

    const QString drive = home.path() + QStringLiteral("/drive/");
    const ParvexLeftovers leftovers(drive, home.path());
    const QString reference = home.path() + QStringLiteral("/reference");
    std::vector<double> toolMs, rmMs;
    for (int run = 0; run < runs; ++run) {
        if (!makeTree(leftovers.workingDir(), files) || !makeTree(reference, files)) {
            out << "cannot build the trees\n";
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        const bool removed = leftovers.remove(ParvexLeftovers::WorkingDir);
        toolMs.push_back(msSince(clock));
        if (!removed || QFileInfo::exists(leftovers.workingDir())) {
            out << "the removal failed\n";
            return 1;
        }
        clock.restart();
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), reference});
        rmMs.push_back(msSince(clock));
    }
    const double tool = RunTimes::of(toolMs).median, rm = RunTimes::of(rmMs).median;
    out << "removal of a " << files << "-file leftover folder, median of " << runs << ": "
        << QString::number(tool, 'f', 0) << " ms; rm -rf: " << QString::number(rm, 'f', 0)
        << " ms; ratio " << QString::number(tool / qMax(1.0, rm), 'f', 2)
        << "  (goal: at most 2.00)\n";
    return 0;
}
