// What a step start costs: 72,000 steps of 50 ms (an hour) at varied
// frequencies, each made into a tone rule (which looks up or builds the
// wave's table) and rendered whole, first with no table built yet and then
// again with the tables at hand. The reference is the rendering of the same
// steps in the same run; the table builds are also timed one by one.
//
//     tone_step_starts [--rate 44100]

#include "SquareWaveTable.h"
#include "ToneRule.h"

#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int StepCount = 72000;
constexpr int StepMs = 50;

// Frequencies spread evenly on a log scale from 20 Hz to 20 kHz, with two
// decimals as a therapy list has them, in a fixed pseudo-random order.
std::vector<float> variedFrequencies()
{
    std::vector<float> frequencies;
    frequencies.reserve(StepCount);
    quint64 state = 0x2545F4914F6CDD1DULL;
    for (int i = 0; i < StepCount; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = double(state >> 11) / double(1ULL << 53);
        frequencies.push_back(float(std::round(20 * std::pow(1000.0, unit) * 100) / 100));
    }
    return frequencies;
}

struct Pass
{
    double startSeconds = 0;
    double slowestStartMs = 0;
    double renderSeconds = 0;
};

Pass run(const std::vector<float> &frequencies, int rate, std::vector<char> &buffer)
{
    Pass pass;
    QElapsedTimer clock;
    for (float frequency : frequencies) {
        clock.start();
        const ToneRule rule(frequency, StepMs, rate, LeftOnly);
        const qint64 started = clock.nsecsElapsed();
        if (qint64(buffer.size()) < rule.byteCount())
            buffer.resize(size_t(rule.byteCount()));
        rule.render(0, buffer.data(), rule.byteCount());
        pass.renderSeconds += (clock.nsecsElapsed() - started) / 1e9;
        pass.startSeconds += started / 1e9;
        pass.slowestStartMs = std::max(pass.slowestStartMs, started / 1e6);
    }
    return pass;
}

void print(const char *name, const Pass &pass)
{
    std::printf("%-22s %10.1f %12.3f %12.3f %10.1f %8.1f %%\n", name,
                pass.startSeconds / StepCount * 1e6, pass.slowestStartMs, pass.startSeconds * 1e3,
                pass.renderSeconds * 1e3, 100 * pass.startSeconds / pass.renderSeconds);
}

} // namespace

int main(int argc, char *argv[])
{
    int rate = 44100;
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--rate"))
        rate = QString::fromLocal8Bit(argv[2]).toInt();
    if (rate <= 0 || (argc != 1 && argc != 3)) {
        std::fprintf(stderr, "usage: tone_step_starts [--rate HZ]\n");
        return 2;
    }

    const std::vector<float> frequencies = variedFrequencies();
    std::vector<char> buffer;
    const Pass cold = run(frequencies, rate, buffer);
    const Pass warm = run(frequencies, rate, buffer);

    std::printf("%d steps of %d ms at 20 Hz to 20 kHz, %d Hz\n", StepCount, StepMs, rate);
    std::printf("%-22s %10s %12s %12s %10s %10s\n", "", "start us", "slowest ms", "starts ms",
                "render ms", "of render");
    print("no table built yet", cold);
    print("tables at hand", warm);

    std::printf("\n%-12s %10s %10s %10s\n", "harmonics", "points", "KB", "build ms");
    for (int harmonics : {1, 15, 25, 100, 551, 1408, 4096, int(SquareWaveTable::MaxHarmonics)}) {
        double best = 1e9;
        int points = 0;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer clock;
            clock.start();
            const SquareWaveTable table(harmonics);
            best = std::min(best, clock.nsecsElapsed() / 1e6);
            points = table.size();
        }
        std::printf("%-12d %10d %10d %10.3f\n", harmonics, points, points * 4 / 1024, best);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak memory %ld KB\n", usage.ru_maxrss);
    return 0;
}
