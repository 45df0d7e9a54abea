// Renders a list of steps through the playback engine's sample device, back
// to back as a run plays them (each step rising from silence to full volume),
// and writes raw 16-bit little-endian stereo PCM to standard output;
// throughput and peak memory go to standard error.
//
//     tone_render [--rate 44100] [--side 0|1|2] 728:3600000 [440:1000 ...]

#include "SequenceEntry.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

bool writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: tone_render [--rate HZ] [--side 0|1|2] FREQUENCY:MS ...\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int rate = 44100;
    int side = BothSides;
    QStringList entries;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool ok = true;
        if (arg == QLatin1String("--rate") && i + 1 < argc)
            rate = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
        else if (arg == QLatin1String("--side") && i + 1 < argc)
            side = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
        else if (arg.startsWith(QLatin1String("--")))
            return usage();
        else
            entries.append(arg);
        if (!ok || rate <= 0 || side < 0 || side > 2)
            return usage();
    }
    if (entries.isEmpty())
        return usage();

    // About the size of a second-level cache, so the samples are still there
    // when they are written out.
    std::vector<char> buffer(256 * 1024);
    qint64 bytes = 0;
    QElapsedTimer clock;
    clock.start();
    // One device for the whole list, as a run's output has.
    ToneDevice device(rate);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    for (const QString &entry : entries) {
        const SequenceEntry step = SequenceEntry::parse(entry);
        device.beginStep(ToneRule(step.frequency, step.runTime, rate, side), 100);
        while (!device.stepEnded()) {
            const qint64 count = device.read(buffer.data(), qint64(buffer.size()));
            if (count <= 0)
                break;
            if (!writeAll(buffer.data(), count)) {
                std::perror("tone_render: write");
                return 1;
            }
            bytes += count;
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double audioSeconds = double(bytes) / ToneRule::BytesPerFrame / rate;
    std::fprintf(stderr,
                 "tone_render: %lld bytes (%.1f s of audio at %d Hz) in %.3f s: %.1f MB/s, "
                 "%.0f x real time, peak memory %ld KB\n",
                 static_cast<long long>(bytes), audioSeconds, rate, seconds,
                 seconds > 0 ? bytes / seconds / 1e6 : 0.0,
                 seconds > 0 ? audioSeconds / seconds : 0.0, usage.ru_maxrss);
    return 0;
}
