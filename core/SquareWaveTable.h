#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// One period of a band-limited square wave: the sum of its first
// `harmonicCount` odd harmonics, sin(2πkφ)/k for k = 1, 3, 5, …, sampled at
// size() points (a power of two, at least 16 a cycle of the highest
// harmonic) and scaled so that its crest, the overshoot beside each edge, is
// exactly 1. Read with linear interpolation it therefore never leaves
// [−1, 1].
//
// The shape depends on the number of harmonics alone, not on the frequency
// or the sample rate, so one table serves every tone with that count.
class SquareWaveTable
{
public:
    // Above this the table would pass 4 MB; tones this low (a third of a
    // hertz at 44100 Hz) keep this many harmonics, with edges a little softer.
    static constexpr int MaxHarmonics = 32768;
    // The number of points is 2^MinSizeBits to 2^MaxSizeBits.
    static constexpr int MinSizeBits = 10;
    static constexpr int MaxSizeBits = 20;

    // The table for harmonicCount (1 to MaxHarmonics) odd harmonics, shared
    // through a cache of recently used tables that is safe to use from any
    // thread. Tables in use stay alive when the cache lets them go.
    static std::shared_ptr<const SquareWaveTable> shared(int harmonicCount);
    // Starts building the shared table for harmonicCount in the background,
    // unless it is there or under way: a table for a low tone takes a tenth
    // of a second and more, which a step must not wait for when it begins.
    // The tables are built on a thread of their own, raised as the threads
    // that feed the sound output are (SoundThreadPriority), since a step
    // whose table is late waits for it there.
    static void buildAhead(int harmonicCount);
    // The name of the thread that builds the tables asked for ahead.
    static constexpr char BuilderThreadName[] = "wave tables";
    // The shared table for harmonicCount is built and cached.
    static bool ready(int harmonicCount);

    // A new table, built without the cache.
    explicit SquareWaveTable(int harmonicCount);

    int harmonicCount() const { return harmonics; }
    int size() const { return pointCount; }
    int sizeBits() const { return pointBits; } // size() is 2^sizeBits()
    // Point i lies at phase (i − offset()) / size(); offset() in [0, 1) puts a
    // point exactly on the crest. One point beyond size() repeats the first,
    // so interpolation never wraps.
    const float *points() const { return values.data(); }
    double offset() const { return double(offsetNumerator) / offsetDenominator; }
    // The offset as a fraction of a point in units of 2^-64.
    quint64 offsetFixed() const;
    // The index of the point on the first crest (phase 1 / (4 · harmonicCount)).
    int crestIndex() const { return crest; }
    qint64 byteSize() const { return qint64(values.size() * sizeof(float)); }

private:
    int harmonics = 0;
    int pointCount = 0;
    int pointBits = 0;
    int crest = 0;
    qint64 offsetNumerator = 0;
    qint64 offsetDenominator = 1;
    std::vector<float> values;
};
