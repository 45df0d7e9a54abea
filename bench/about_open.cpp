// Measures opening the about box on a program folder of many files: the
// box walks the whole folder for its size before it shows. For reference,
// "du -sb" walks the same folder in the same run.
//
//   about_open [--files 50000] [--runs 5]
//
// Runs in a temporary home folder. Goal: under 1 s for 50,000 files.

#include "About.h"
#include "BenchHome.h"
#include "ProgramFolder.h"
#include "RunTimes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTextStream>

#include <vector>

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"files", "Files in the program folder.", "n", "50000"});
    parser.addOption({"runs", "Openings measured.", "n", "5"});
    parser.process(app);
    const int files = parser.value("files").toInt();
    const int runs = qMax(1, parser.value("runs").toInt());
    QTextStream out(stdout);

    // Exported therapies: one folder per client, a hundred files each.
    const QString exported = ProgramFolder::filePath(QStringLiteral("Exported Therapies"));
    for (int i = 0; i < files; ++i) {
        const QString folder = exported + QStringLiteral("/Client %1").arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Therapy %1.mp3").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(i % 2048, 'm')) < 0) {
            out << "cannot write " << file.fileName() << "\n";
            return 1;
        }
    }

    std::vector<double> aboutMs, duMs;
    QString shown;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        {
            About about;
            shown = about.findChild<QLabel *>(QStringLiteral("Label_WorkingDirSize"))->text();
            aboutMs.push_back(msSince(clock));
        }
        clock.restart();
        QProcess du;
        du.setStandardOutputFile(QProcess::nullDevice());
        du.start(QStringLiteral("du"), {QStringLiteral("-sb"), ProgramFolder::path()});
        du.waitForFinished(60000);
        duMs.push_back(msSince(clock));
    }
    const RunTimes about = RunTimes::of(aboutMs), du = RunTimes::of(duMs);
    out << "about box on " << files << " files (" << shown << "), " << runs
        << " runs: " << about.text(0) << "  goal: under 1000 ms\n";
    out << "du -sb on the same folder: median " << QString::number(du.median, 'f', 0)
        << " ms; ratio about/du " << QString::number(about.median / qMax(1.0, du.median), 'f', 2)
        << "\n";
    return 0;
}
