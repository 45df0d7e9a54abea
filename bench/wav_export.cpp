// Writes the WAV file of a step list through the export's own tone generator
// and WAV writer (the ones the export dialog uses), and compares that path
// with sox and dd in the same run.
//
//     wav_export --out FILE [--rate 44100] FREQUENCY:MS ...
//         writes FILE; prints the time, the speed and the peak memory
//     wav_export --compare [--dir DIR]
//         one hour of 1000 Hz through wav_export, through sox, and the same
//         number of bytes through dd, all into DIR (a temporary folder by
//         default); one minute through wav_export for the memory; prints the
//         ratios

#include "BenchHome.h"
#include "MeasuredRun.h"
#include "wavCreatorThreadClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// Returns 2, which main passes on as the exit code for a bad command line.
int usage()
{
    std::fprintf(stderr, "usage: wav_export --out FILE [--rate HZ] FREQUENCY:MS ...\n"
                         "       wav_export --compare [--dir DIR]\n");
    return 2;
}

int writeWav(const QString &out, int rate, const QStringList &steps)
{
    // Each rate other than the default reaches the generator only as a SampleRate entry in a
    // Settings.ini under the BenchHome path; the generator is given no rate argument, and at the
    // default rate no file is written.
    BenchHome home;
    if (rate != wavCreatorThreadClass::DefaultSampleRate) {
        QDir().mkpath(home.path() + QStringLiteral("/Zelvan"));
        QFile settings(home.path() + QStringLiteral("/Zelvan/Settings.ini"));
        // A settings file that cannot be opened ends the run with code 1 and no message.
        if (!settings.open(QIODevice::WriteOnly))
            return 1;
        settings.write("[Settings]\nSampleRate=" + QByteArray::number(rate) + "\n");
    }
    wavCreatorThreadClass generator;
    QElapsedTimer clock;
    clock.start();
    // DoWork is called directly on this thread, so the measured time spans the whole write; the
    // path is made absolute before it is handed over.
    generator.DoWork(QFileInfo(out).absoluteFilePath(), steps);
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Success is judged by the generator's reported outcome, not by whether a file appeared.
    if (generator.lastOutcome() != wavCreatorThreadClass::Outcome::Written) {
        std::fprintf(stderr, "wav_export: %s was not written\n", qPrintable(out));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The speed is computed from the size of the file on disk, header included.
    const qint64 bytes = QFileInfo(out).size();
    std::fprintf(stderr, "wav_export: %lld bytes in %.3f s: %.1f MB/s, peak memory %ld KB\n",
                 static_cast<long long>(bytes), seconds, seconds > 0 ? bytes / seconds / 1e6 : 0.0,
                 usage.ru_maxrss);
    return 0;
}

// program is this executable's absolute path, started again as a child for each wav_export run so
// that each run's peak memory is measured on its own.
int compare(const QString &program, QString dir)
{
    // The temporary folder is made in every case and is removed on return; it holds the files only
    // when no --dir was given.
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();
    // sox is looked for before anything runs, so a missing sox costs no hour-long export.
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()) {
        std::fprintf(stderr, "wav_export: sox is not installed\n");
        return 1;
    }
    const QString ours = dir + QStringLiteral("/wav_export.wav");
    const QString theirs = dir + QStringLiteral("/sox.wav");
    const QString plain = dir + QStringLiteral("/dd.bin");

    // The one-minute run comes first and its file is deleted, so the hour run writes into the same
    // path without an old file in the way.
    const MeasuredRun minute =
        MeasuredRun::of({program, QStringLiteral("--out"), ours, QStringLiteral("1000:60000")});
    QFile::remove(ours);
    const MeasuredRun hour =
        MeasuredRun::of({program, QStringLiteral("--out"), ours, QStringLiteral("1000:3600000")});
    // The hour file's size is read before it is deleted; it sets how much dd writes.
    const qint64 bytes = QFileInfo(ours).size();
    QFile::remove(ours);
    const MeasuredRun sox = MeasuredRun::of(
        {QStringLiteral("sox"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
         QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"),
         theirs, QStringLiteral("synth"), QStringLiteral("3600"), QStringLiteral("square"),
         QStringLiteral("1000")});
    QFile::remove(theirs);
    // Rounds up to whole mebibytes so dd writes at least as many bytes; e.g. 1,048,577 bytes gives
    // (1,048,577 + 1,048,575) >> 20 = 2 blocks.
    const qint64 mebibytes = (bytes + (1 << 20) - 1) >> 20;
    const MeasuredRun dd = MeasuredRun::of({QStringLiteral("dd"), QStringLiteral("if=/dev/zero"),
                                            QStringLiteral("of=") + plain, QStringLiteral("bs=1M"),
                                            QStringLiteral("count=") + QString::number(mebibytes)});
    QFile::remove(plain);
    // All four runs happen even when an early one fails; the failure report shows each run's ok
    // flag as 0 or 1.
    if (!minute.ok || !hour.ok || !sox.ok || !dd.ok) {
        std::fprintf(stderr,
                     "wav_export: a run failed (wav_export 1 min %d, 1 h %d, sox %d, dd %d)\n",
                     minute.ok, hour.ok, sox.ok, dd.ok);
        return 1;
    }
    std::printf("one hour of 1000 Hz, 44100 Hz 16-bit stereo (%lld bytes) into %s\n",
                static_cast<long long>(bytes), qPrintable(dir));
    std::printf("%-12s %10s %12s\n", "", "seconds", "peak KB");
    std::printf("%-12s %10.2f %12ld\n", "wav_export", hour.seconds, hour.peakKB);
    std::printf("%-12s %10.2f %12ld\n", "sox", sox.seconds, sox.peakKB);
    std::printf("%-12s %10.2f %12ld\n", "dd", dd.seconds, dd.peakKB);
    std::printf("%-12s %10s %12ld\n", "wav_export 1 min", "", minute.peakKB);
    // A ratio above 1 means the export took less time than sox.
    std::printf("wav_export is %.1f x faster than sox (goal: at least 10 x)\n",
                sox.seconds / hour.seconds);
    std::printf("wav_export takes %.2f x the time of dd (goal: at most 2 x)\n",
                hour.seconds / dd.seconds);
    // A ratio near 1 means peak memory does not grow with the length of the file.
    std::printf("peak memory 1 h / 1 min: %.2f (goal: the same)\n",
                double(hour.peakKB) / double(minute.peakKB));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The writer's progress log is not part of the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        // Only debug messages are dropped; warnings and errors still reach standard error.
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // takeFirst removes the program name, so the loop below sees only the real arguments.
    const QString program = QFileInfo(arguments.takeFirst()).absoluteFilePath();
    QString out;
    QString dir;
    bool comparing = false;
    int rate = wavCreatorThreadClass::DefaultSampleRate;
    QStringList steps;
    while (!arguments.isEmpty()) {
        const QString arg = arguments.takeFirst();
        bool ok = true;
        // An option that needs a value matches only when one follows; a trailing --out with
        // nothing after it falls through to the "--" check and prints usage.
        if (arg == QLatin1String("--out") && !arguments.isEmpty())
            out = arguments.takeFirst();
        else if (arg == QLatin1String("--rate") && !arguments.isEmpty())
            rate = arguments.takeFirst().toInt(&ok);
        else if (arg == QLatin1String("--dir") && !arguments.isEmpty())
            dir = arguments.takeFirst();
        else if (arg == QLatin1String("--compare"))
            comparing = true;
        else if (arg.startsWith(QLatin1String("--")))
            return usage();
        else
            steps.append(arg);
        // Checked after each argument, so a non-numeric, zero or negative --rate stops at once.
        if (!ok || rate <= 0)
            return usage();
    }
    // --compare ignores --out, --rate and any steps given with it.
    if (comparing)
        return compare(program, dir);
    if (out.isEmpty() || steps.isEmpty())
        return usage();
    return writeWav(out, rate, steps);
}
