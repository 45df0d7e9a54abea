#pragma once

#include <QtGlobal>

// Which side of the stereo output a step is heard on: channel A plays on the
// left, channel B on the right; both sides is what WAV export and the
// benchmark use.
enum StepSide : int
{
    BothSides = 0,
    LeftOnly = 1,
    RightOnly = 2
};

// The samples of one tone step: a square wave of ±peak at the step's
// frequency (±32767 in playback, ±29000 in WAV export), as 16-bit little-endian stereo frames (left
// sample, then right).
//
// Sample n (n from 0) is +peak when the phase frac(n·f/R) lies in (0, 0.5]
// and −peak otherwise, so the average frequency is exactly the one asked
// for, whatever R/f is. The phase is kept in exact integer arithmetic on the
// binary value of the single-precision frequency, so it never drifts, not
// even over hours of samples.
//
// Length: cycles = ceil(max(run time, 50 ms) · f / 1000) whole cycles,
// frames = ceil(cycles · R / f). A frequency that is not finite, not above 0,
// or so far out that the sizes would not fit 64-bit arithmetic, and a sample
// rate not above 0, give a step without frames.
//
// Nothing but a handful of integers is held, so any stretch of the step can
// be rendered directly into the caller's buffer, in any chunk sizes.
class ToneRule
{
public:
    static constexpr int BytesPerFrame = 4;
    static constexpr qint16 PlaybackPeak = 32767;
    static constexpr qint16 ExportPeak = 29000;

    ToneRule(float frequency, int runTimeMs, int sampleRate, int side, qint16 peak = PlaybackPeak);

    qint64 cycles() const { return cycleCount; }
    qint64 frames() const { return frameCount; }
    qint64 byteCount() const { return frameCount * BytesPerFrame; }
    int sampleRate() const { return rate; }
    int side() const { return stepSide; }

    // Writes bytes [firstByte, firstByte + count) of the step's stream to out.
    // The range must lie within byteCount(); it may start and end mid-frame.
    void render(qint64 firstByte, char *out, qint64 count) const;

    // The value of sample n of the wave, before side routing.
    qint16 sample(qint64 n) const;

private:
    using Wide = unsigned __int128;

    void renderFrames(qint64 first, qint64 count, char *out) const;
    void renderRuns(qint64 first, qint64 count, char *out) const;
    void renderEachSample(qint64 first, qint64 count, char *out) const;
    quint32 frameWord(bool high) const { return high ? highWord : lowWord; }

    int rate = 0;
    int stepSide = BothSides;
    qint64 cycleCount = 0;
    qint64 frameCount = 0;

    // f / R = numerator / denominator exactly, with numerator = the frequency's
    // integer mantissa (reduced modulo the denominator where only the phase
    // matters) and denominator = R · 2^k.
    Wide denominator = 1;
    Wide numerator = 0;
    bool longHalfCycles = false; // a half cycle spans at least one sample

    quint32 highWord = 0; // the frame that carries +peak on the step's side(s)
    quint32 lowWord = 0;  // the frame that carries −peak
};
