// Copies 500 MB of exported MP3 files to a real FAT volume (mkfs.vfat image
// mounted with fusefat) through the flash export's copier, and the same files
// with cp to the same volume, in the same run; prints both and the ratio.
//
//     flash_copy [--megabytes 500] [--files 50]

#include "BenchHome.h"
#include "CopyOperation.h"
#include "FatVolume.h"
#include "MeasuredRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Each file gets bytesEach bytes in 1 MiB blocks from a generator with a fixed seed, so every run
// writes the same bytes; the last block is cut to the remainder, e.g. 10,000,000 bytes give nine
// full blocks and one of 562,816. The first failure returns false, and paths holds only files
// written in full.
bool writeSources(const QString &dir, int files, qint64 bytesEach, QStringList &paths)
{
    QByteArray block(1 << 20, '\0');
    QRandomGenerator random(7);
    for (int i = 0; i < files; ++i) {
        const QString path =
            dir + QStringLiteral("/Client %1-(Plan)-00-30-00.mp3").arg(i, 3, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (qint64 written = 0; written < bytesEach; written += block.size()) {
            // block.size() / 4 32-bit words cover the whole 1 MiB buffer.
            random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            const qint64 count = std::min<qint64>(block.size(), bytesEach - written);
            if (file.write(block.constData(), count) != count)
                return false;
        }
        paths << path;
    }
    return true;
}

// Removes every file, hidden ones included, at the top of root; sync then flushes so the next copy
// starts on an empty volume with no writes pending from the round before.
void empty(const QString &root)
{
    const QStringList names = QDir(root).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(root + QLatin1Char('/') + name);
    sync();
}

// The entries are built before the clock starts, so only DoWork is timed; returns -1 if any
// CopyFailed signal arrived during it.
double ours(const QStringList &sources, const QString &root)
{
    QVector<FlashStorage::CopyEntry> entries;
    for (const QString &source : sources)
        entries.append(FlashStorage::copyEntry(source, root));
    CopyOperation copier;
    int failed = 0;
    QObject::connect(&copier, &CopyOperation::CopyFailed, [&failed] { ++failed; });
    QElapsedTimer clock;
    clock.start();
    copier.DoWork(entries);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return failed == 0 ? seconds : -1;
}

// cp gets all sources and the volume's root with a trailing slash as its destination folder; -1
// unless cp started and exited with 0.
double cp(const QStringList &sources, const QString &root)
{
    const MeasuredRun run = MeasuredRun::of(QStringList{QStringLiteral("cp")} + sources +
                                            QStringList{root + QLatin1Char('/')});
    return run.ok ? run.seconds : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    int megabytes = 500;
    int files = 50;
    // Each option takes the next argument as its value; any other argument, or an option with
    // nothing after it, prints the usage and exits 2. A value that is not a number becomes 0 and
    // is rejected by the check below.
    QStringList arguments = app.arguments().mid(1);
    while (!arguments.isEmpty()) {
        const QString arg = arguments.takeFirst();
        if (arg == QLatin1String("--megabytes") && !arguments.isEmpty())
            megabytes = arguments.takeFirst().toInt();
        else if (arg == QLatin1String("--files") && !arguments.isEmpty())
            files = arguments.takeFirst().toInt();
        else {
            std::fprintf(stderr, "usage: flash_copy [--megabytes 500] [--files 50]\n");
            return 2;
        }
    }
    if (megabytes <= 0 || files <= 0)
        return 2;
    // A non-empty reason means no FAT volume can be made here, and the bench exits 1 before
    // writing anything.
    if (const QString why = FatVolume::unavailable(); !why.isEmpty()) {
        std::fprintf(stderr, "flash_copy: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir sourceDir;
    QStringList sources;
    // Decimal megabytes split evenly: 500 and 50 give 10,000,000 bytes each; integer division may
    // drop a remainder, so the rate below is computed from bytesEach * files.
    const qint64 bytesEach = qint64(megabytes) * 1000 * 1000 / files;
    if (!writeSources(sourceDir.path(), files, bytesEach, sources)) {
        std::fprintf(stderr, "flash_copy: cannot write the source files\n");
        return 1;
    }
    // Room for one set of copies and the file system's own tables.
    FatVolume drive(megabytes + megabytes / 5 + 64);
    if (!drive.isMounted()) {
        std::fprintf(stderr, "flash_copy: %s\n", qPrintable(drive.error()));
        return 1;
    }

    // Alternating rounds, so neither side gains from running second.
    std::vector<double> copier, reference;
    // Each round empties the volume before each copy, so both copiers always write to an empty
    // volume.
    for (int round = 0; round < 2; ++round) {
        empty(drive.root());
        copier.push_back(ours(sources, drive.root()));
        empty(drive.root());
        reference.push_back(cp(sources, drive.root()));
    }
    empty(drive.root());
    // A failed copy is recorded as -1, so a smallest value below 0 means at least one round
    // failed.
    if (*std::min_element(copier.begin(), copier.end()) < 0 ||
        *std::min_element(reference.begin(), reference.end()) < 0) {
        std::fprintf(stderr, "flash_copy: a copy failed\n");
        return 1;
    }
    const double best = *std::min_element(copier.begin(), copier.end());
    const double bestCp = *std::min_element(reference.begin(), reference.end());
    // Megabytes actually written, used for both rates.
    const double mb = double(bytesEach) * files / 1e6;
    std::printf("%d files, %.0f MB, to a FAT volume (fusefat)\n", files, mb);
    std::printf("%-12s %8s %8s %10s\n", "", "round 1", "round 2", "best MB/s");
    std::printf("%-12s %8.2f %8.2f %10.1f\n", "copier", copier[0], copier[1], mb / best);
    std::printf("%-12s %8.2f %8.2f %10.1f\n", "cp", reference[0], reference[1], mb / bestCp);
    // Best copier time over best cp time; a value above 1 means the copier was slower.
    std::printf("copier takes %.2f x the time of cp (goal: within 1.2 x)\n", best / bestCp);
    return 0;
}
