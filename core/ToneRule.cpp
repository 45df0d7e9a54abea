#include "ToneRule.h"

#include "SquareWaveTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

using Wide = WideInteger;

// Bounds that keep every size and every intermediate product within 64 and
// 128 bits. Far beyond anything audible or playable: 2^60 frames last about
// 800,000 years at 44100 Hz.
constexpr qint64 FrameLimit = qint64(1) << 60;
constexpr qint64 CycleLimit = qint64(1) << 62;
constexpr int MaxDenominatorShift = 90;

// Rendering restarts from the exact phase at least this often; in between
// the phase advances by a rounded step, off by under 2^-48 of a cycle.
constexpr qint64 BlockFrames = 65536;

// The 16-bit sample times this puts it on the step's side(s) of a frame.
quint32 sideFactorOf(int side)
{
    switch (side) {
    case LeftOnly:
        return 1u;
    case RightOnly:
        return 1u << 16;
    default:
        return 1u | (1u << 16);
    }
}

// The number of odd harmonics k of f with k·f below half the rate.
int harmonicsBelowHalfRate(float frequency, int sampleRate)
{
    const double twoF = 2.0 * double(frequency);
    const double limit = sampleRate / twoF;
    if (limit > 2.0 * SquareWaveTable::MaxHarmonics + 2)
        return SquareWaveTable::MaxHarmonics;
    // k·2f below 2^42: exact in double.
    qint64 k = qint64(std::ceil(limit)) - 1;
    while (k >= 1 && double(k) * twoF >= sampleRate)
        --k;
    while (double(k + 1) * twoF < sampleRate)
        ++k;
    if (k < 1)
        return 0;
    if (k % 2 == 0)
        --k;
    return int(std::min<qint64>((k + 1) / 2, SquareWaveTable::MaxHarmonics));
}

} // namespace

namespace {
// The harmonics of a step's wave; 0 when it has none (silent or no step).
int waveHarmonics(float frequency, int sampleRate)
{
    if (!std::isfinite(frequency) || frequency <= 0 || sampleRate <= 0)
        return 0;
    return harmonicsBelowHalfRate(frequency, sampleRate);
}
} // namespace

void ToneRule::prepareWave(float frequency, int sampleRate)
{
    if (const int harmonics = waveHarmonics(frequency, sampleRate))
        SquareWaveTable::buildAhead(harmonics);
}

bool ToneRule::waveReady(float frequency, int sampleRate)
{
    const int harmonics = waveHarmonics(frequency, sampleRate);
    return harmonics == 0 || SquareWaveTable::ready(harmonics);
}

ToneRule::ToneRule(float frequency, int runTimeMs, int sampleRate, int side, qint16 peak)
    : rate(sampleRate), stepSide(side), level(float(peak)), sideFactor(sideFactorOf(side))
{
    if (sampleRate <= 0 || !std::isfinite(frequency) || frequency <= 0.0f)
        return;
    const qint64 runTime = std::max(runTimeMs, 50);

    // Rough sizes first, so that the exact arithmetic below cannot overflow.
    const long double roughCycles = std::ceil(runTime * static_cast<long double>(frequency) / 1000);
    const long double roughFrames = roughCycles * sampleRate / frequency;
    if (roughCycles > 2 * static_cast<long double>(CycleLimit) ||
        roughFrames > 2 * static_cast<long double>(FrameLimit))
        return;

    // The frequency exactly: mantissa · 2^exponent with an odd mantissa.
    int exponent = 0;
    const float fraction = std::frexp(frequency, &exponent);
    quint32 mantissa = quint32(std::ldexp(fraction, 24));
    exponent -= 24;
    while ((mantissa & 1u) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    // f = mantissaWide / 2^shift, f / R = mantissaWide / (R · 2^shift).
    Wide mantissaWide = mantissa;
    int shift = 0;
    if (exponent >= 0)
        mantissaWide <<= exponent; // below 2^80: the rough sizes bound f
    else
        shift = -exponent;
    if (shift > MaxDenominatorShift)
        return;
    const Wide scale = Wide(1) << shift;

    const Wide cyclesExact = (Wide(runTime) * mantissaWide + 1000 * scale - 1) / (1000 * scale);
    const Wide rateScaled = Wide(sampleRate) * scale;
    const Wide framesExact = (cyclesExact * rateScaled + mantissaWide - 1) / mantissaWide;
    if (cyclesExact == 0 || cyclesExact > Wide(CycleLimit) || framesExact > Wide(FrameLimit))
        return;

    cycleCount = qint64(cyclesExact);
    frameCount = qint64(framesExact);
    runFrames = std::min(frameCount, (runTime * sampleRate + 999) / 1000);

    const int harmonics = harmonicsBelowHalfRate(frequency, sampleRate);
    if (harmonics == 0)
        return; // silent
    wave = SquareWaveTable::shared(harmonics);
    // Below half the rate the numerator is under 2^31 (an integer frequency
    // below R/2, or a 24-bit mantissa), so n · numerator fits 128 bits.
    denominator = rateScaled;
    numerator = mantissaWide;
    int bits = 0;
    for (Wide d = denominator; d != 0; d >>= 1)
        ++bits;
    phaseShift = std::max(0, bits - 64);
    shiftedDenominator = quint64(denominator >> phaseShift);
    phaseStep = phaseAt(1);
}

quint64 ToneRule::phaseAt(qint64 n) const
{
    // u / D with D = shiftedDenominator · 2^phaseShift exactly, so
    // u · 2^64 / D = u · 2^(64 − phaseShift) / shiftedDenominator, and
    // u < D keeps the product below 2^128.
    const Wide u = (Wide(quint64(n)) * numerator) % denominator;
    return quint64((u << (64 - phaseShift)) / shiftedDenominator);
}

qint16 ToneRule::sample(qint64 n) const
{
    quint32 word = 0;
    renderFrames(n, 1, reinterpret_cast<char *>(&word));
    const quint32 bits = stepSide == RightOnly ? word >> 16 : word & 0xFFFFu;
    return qint16(quint16(bits));
}

void ToneRule::render(qint64 firstByte, char *out, qint64 count) const
{
    if (count <= 0)
        return;
    qint64 frame = firstByte / BytesPerFrame;
    const int offset = int(firstByte % BytesPerFrame);
    if (offset != 0) {
        char head[BytesPerFrame];
        renderFrames(frame, 1, head);
        const int taken = int(std::min<qint64>(BytesPerFrame - offset, count));
        std::memcpy(out, head + offset, size_t(taken));
        out += taken;
        count -= taken;
        ++frame;
    }
    const qint64 whole = count / BytesPerFrame;
    renderFrames(frame, whole, out);
    out += whole * BytesPerFrame;
    count -= whole * BytesPerFrame;
    frame += whole;
    if (count > 0) {
        char tail[BytesPerFrame];
        renderFrames(frame, 1, tail);
        std::memcpy(out, tail, size_t(count));
    }
}

namespace {

// Renders count frames from the given phase on. Each sample reads the table
// at its phase, linearly interpolated between the two points around it
// (which never leaves the crest's ±1). With 2^PointBits points, the top
// PointBits bits of the phase are the point, the next 24 the fraction: a
// constant shift, since this is the per-sample path.
template <int PointBits>
void renderBlock(const float *points, quint64 phase, quint64 step, float level, quint32 sideFactor,
                 qint64 count, char *out)
{
    const float toFraction = 1.0f / float(1 << 24);
    for (qint64 i = 0; i < count; ++i) {
        const quint32 index = quint32(phase >> (64 - PointBits));
        const float fraction = float(qint32((phase << PointBits) >> 40)) * toFraction;
        const float a = points[index];
        const float b = points[index + 1];
        const float value = (a + (b - a) * fraction) * level;
        const qint32 rounded = qint32(value + std::copysign(0.5f, value));
        const quint32 word = quint32(quint16(qint16(rounded))) * sideFactor;
        std::memcpy(out + i * ToneRule::BytesPerFrame, &word, ToneRule::BytesPerFrame);
        phase += step;
    }
}

using BlockRenderer = void (*)(const float *, quint64, quint64, float, quint32, qint64, char *);

// renderBlock for each table size, from 2^MinSizeBits points on.
template <int... Bits>
constexpr std::array<BlockRenderer, sizeof...(Bits)>
blockRenderers(std::integer_sequence<int, Bits...>)
{
    return {&renderBlock<SquareWaveTable::MinSizeBits + Bits>...};
}
constexpr auto BlockRenderers =
    blockRenderers(std::make_integer_sequence<int, SquareWaveTable::MaxSizeBits -
                                                       SquareWaveTable::MinSizeBits + 1>());

} // namespace

// The phase of sample n is the exact phase of the block of BlockFrames that
// holds it, advanced sample by sample: a function of n alone, so every
// chunking of the stream gives the same samples.
void ToneRule::renderFrames(qint64 first, qint64 count, char *out) const
{
    if (count <= 0)
        return;
    if (!wave) {
        std::memset(out, 0, size_t(count) * BytesPerFrame);
        return;
    }
    const BlockRenderer renderer =
        BlockRenderers[size_t(wave->sizeBits() - SquareWaveTable::MinSizeBits)];
    const quint64 offset = wave->offsetFixed() >> wave->sizeBits();
    while (count > 0) {
        const qint64 blockStart = first - first % BlockFrames;
        const qint64 length = std::min(count, blockStart + BlockFrames - first);
        const quint64 phase =
            phaseAt(blockStart) + quint64(first - blockStart) * phaseStep + offset;
        renderer(wave->points(), phase, phaseStep, level, sideFactor, length, out);
        out += length * BytesPerFrame;
        first += length;
        count -= length;
    }
}
