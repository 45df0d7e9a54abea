#include "ToneRule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Wide = unsigned __int128;

// Bounds that keep every size and every intermediate product within 64 and
// 128 bits. Far beyond anything audible or playable: 2^60 frames last about
// 800,000 years at 44100 Hz.
constexpr qint64 FrameLimit = qint64(1) << 60;
constexpr qint64 CycleLimit = qint64(1) << 62;
constexpr int MaxDenominatorShift = 90;

quint32 frameWord(qint16 value, int side)
{
    const quint32 bits = quint16(value);
    switch (side) {
    case LeftOnly:
        return bits;
    case RightOnly:
        return bits << 16;
    default:
        return bits | (bits << 16);
    }
}

// Repeats one 4-byte frame count times. Sixteen bytes at a time, since runs of
// one sign are usually tens of frames long.
void fill(char *out, qint64 count, quint32 word)
{
    const quint32 block[4] = {word, word, word, word};
    qint64 i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(out + i * 4, block, sizeof block);
    for (; i < count; ++i)
        std::memcpy(out + i * 4, &word, 4);
}

} // namespace

ToneRule::ToneRule(float frequency, int runTimeMs, int sampleRate, int side, qint16 peak)
    : rate(sampleRate), stepSide(side)
{
    highWord = ::frameWord(peak, side);
    lowWord = ::frameWord(qint16(-peak), side);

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
    denominator = rateScaled;
    // Only n·f/R modulo 1 matters, so the numerator may be taken modulo the
    // denominator; a half cycle of a sample or more has a numerator below it.
    numerator = mantissaWide % denominator;
    longHalfCycles = 2 * mantissaWide <= denominator;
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

void ToneRule::renderFrames(qint64 first, qint64 count, char *out) const
{
    if (count <= 0)
        return;
    if (longHalfCycles)
        renderRuns(first, count, out);
    else
        renderEachSample(first, count, out);
}

// Half cycle j (j from 0) holds the samples n with j·D < 2·N·n <= (j+1)·D,
// where f/R = N/D: those of even j are high, those of odd j low, and sample 0
// (phase 0) is low. Half cycle j begins at sample floor(j·D / 2N) + 1. The
// boundaries are stepped as quotient and remainder, so the whole run is exact
// integer arithmetic with one division per call.
void ToneRule::renderRuns(qint64 first, qint64 count, char *out) const
{
    const Wide twoN = 2 * numerator;
    const quint64 twoNarrow = quint64(twoN); // 2N <= D and N < 2^33 here
    const quint64 stepQuotient = quint64(denominator / twoN);
    const quint64 stepRemainder = quint64(denominator % twoN);

    // next = index of the half cycle after the one that holds sample first.
    quint64 next = first == 0 ? 0 : quint64((twoN * quint64(first) - 1) / denominator) + 1;
    const Wide boundary = Wide(next) * denominator;
    quint64 quotient = quint64(boundary / twoN);
    quint64 remainder = quint64(boundary % twoN);

    qint64 n = first;
    const qint64 end = first + count;
    while (n < end) {
        const quint64 nextStart = quotient + 1;
        const qint64 runEnd = nextStart < quint64(end) ? qint64(nextStart) : end;
        fill(out, runEnd - n, frameWord((next & 1u) != 0));
        out += (runEnd - n) * BytesPerFrame;
        n = runEnd;
        ++next;
        quotient += stepQuotient;
        remainder += stepRemainder;
        if (remainder >= twoNarrow) {
            remainder -= twoNarrow;
            ++quotient;
        }
    }
}

// Frequencies above half the sample rate: several half cycles may fall
// between two samples, so each sample's phase is stepped on its own:
// u = 2·N·n mod 2D, high when 0 < u <= D.
void ToneRule::renderEachSample(qint64 first, qint64 count, char *out) const
{
    const quint64 d = quint64(denominator); // below 2^33 here
    const quint64 twoD = 2 * d;
    const quint64 step = quint64(2 * numerator);
    quint64 u = quint64((Wide(step) * quint64(first)) % twoD);
    for (qint64 i = 0; i < count; ++i) {
        const quint32 word = frameWord(u != 0 && u <= d);
        std::memcpy(out + i * BytesPerFrame, &word, BytesPerFrame);
        u += step;
        if (u >= twoD)
            u -= twoD;
    }
}
