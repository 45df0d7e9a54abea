#pragma once

#include "WideInteger.h"

#include <QtGlobal>

#include <memory>

class SquareWaveTable;

// Which side of the stereo output a step is heard on: channel A plays on the
// left, channel B on the right; both sides is what WAV export and the
// benchmark use.
enum StepSide : int
{
    BothSides = 0,
    LeftOnly = 1,
    RightOnly = 2
};

// The samples of one tone step, as 16-bit little-endian stereo frames (left
// sample, then right): a band-limited square wave at the step's frequency f,
// that is the sum of the odd harmonics of f that lie below half the sample
// rate R, with the square wave's amplitudes (1/k of the fundamental for
// harmonic k). A tone above R/6 is therefore a sine, a low one a square with
// its natural ripple beside the edges, and nothing folds back below R/2 as a
// tone nobody asked for. A tone of R/2 or above has nothing below R/2 and is
// silent. The crest of the wave (the overshoot beside each edge) is exactly
// ±peak (32767 in playback, 29000 in WAV export); no sample lies beyond it.
//
// Sample n (n from 0) lies at the phase frac(n·f/R) of the wave, which rises
// through 0 at phase 0 and falls through 0 at phase 0.5. The phase is taken
// from exact integer arithmetic on the binary value of the single-precision
// frequency, so the average frequency is exactly the one asked for and never
// drifts, not even over hours of samples.
//
// Length: cycles = ceil(max(run time, 50 ms) · f / 1000) whole cycles,
// frames = ceil(cycles · R / f): a step starts on a rising zero crossing and
// ends just before one. Playback ends a step at its run time instead
// (runTimeFrames()), wherever in the cycle that falls. A frequency that is not finite, not above 0,
// or so far out that the sizes would not fit 64-bit arithmetic, and a sample rate not above 0, give
// a step without frames.
//
// The wave's shape comes from a table shared by all steps with the same
// number of harmonics; besides it a step holds a handful of integers, so any
// stretch of it can be rendered directly into the caller's buffer, in any
// chunk sizes, from any thread.
class ToneRule
{
public:
    static constexpr int BytesPerFrame = 4;
    static constexpr qint16 PlaybackPeak = 32767;
    static constexpr qint16 ExportPeak = 29000;

    ToneRule(float frequency, int runTimeMs, int sampleRate, int side, qint16 peak = PlaybackPeak);

    // Starts making the wave of a step at `frequency` in the background, so
    // that the step finds it ready when it begins (see SquareWaveTable).
    static void prepareWave(float frequency, int sampleRate);
    // The wave of a step at `frequency` is ready (or there is none to make).
    static bool waveReady(float frequency, int sampleRate);

    qint64 cycles() const { return cycleCount; }
    qint64 frames() const { return frameCount; }
    qint64 byteCount() const { return frameCount * BytesPerFrame; }
    // The frames of the run time itself, ceil(max(run time, 50 ms) · R / 1000)
    // (0 for a step without frames): the whole cycles of frames() run on past
    // it by up to a cycle, which at low frequencies is heard (a second at
    // 0.5 Hz), so playback stops the wave here.
    qint64 runTimeFrames() const { return runFrames; }
    int sampleRate() const { return rate; }
    int side() const { return stepSide; }

    // Writes bytes [firstByte, firstByte + count) of the step's stream to out.
    // The range may start and end mid-frame; past byteCount() the wave simply
    // goes on (a pause's fade may play past the end of a step).
    void render(qint64 firstByte, char *out, qint64 count) const;

    // The value of sample n of the wave, before side routing.
    qint16 sample(qint64 n) const;

private:
    using Wide = WideInteger;

    void renderFrames(qint64 first, qint64 count, char *out) const;
    // The phase of sample n in units of 2^-64 of a cycle, rounded down.
    quint64 phaseAt(qint64 n) const;

    int rate = 0;
    int stepSide = BothSides;
    qint64 cycleCount = 0;
    qint64 frameCount = 0;
    qint64 runFrames = 0;

    // f / R = numerator / denominator exactly, with numerator = the frequency's
    // integer mantissa and denominator = R · 2^k. The phase u / denominator
    // becomes (u << (64 − phaseShift)) / shiftedDenominator in 2^-64 cycles.
    Wide denominator = 1;
    Wide numerator = 0;
    int phaseShift = 0;
    quint64 shiftedDenominator = 1;
    quint64 phaseStep = 0; // one sample's advance, in 2^-64 cycles

    std::shared_ptr<const SquareWaveTable> wave; // none: nothing below R/2, silence
    float level = 0;                             // the crest, ±peak
    quint32 sideFactor = 0;                      // the 16-bit sample times this gives the frame
};
