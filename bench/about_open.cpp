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

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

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

    QVector<qint64> aboutMs, duMs;
    QString shown;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        {
            About about;
            shown = about.findChild<QLabel *>(QStringLiteral("Label_WorkingDirSize"))->text();
            aboutMs << clock.elapsed();
        }
        clock.restart();
        QProcess du;
        du.setStandardOutputFile(QProcess::nullDevice());
        du.start(QStringLiteral("du"), {QStringLiteral("-sb"), ProgramFolder::path()});
        du.waitForFinished(60000);
        duMs << clock.elapsed();
    }
    std::sort(aboutMs.begin(), aboutMs.end());
    std::sort(duMs.begin(), duMs.end());
    const qint64 about = aboutMs.at(runs / 2), du = duMs.at(runs / 2);
    out << "about box on " << files << " files (" << shown << "), median of " << runs << ": "
        << about << " ms (slowest " << aboutMs.last() << ")  goal: under 1000 ms\n";
    out << "du -sb on the same folder: " << du << " ms; ratio about/du "
        << QString::number(double(about) / qMax<qint64>(1, du), 'f', 2) << "\n";
    return 0;
}
