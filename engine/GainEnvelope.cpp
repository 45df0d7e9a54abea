/*
 * Keeps a level and a signed per-frame slope, and scales interleaved stereo 16-bit samples by the
 * gain of each frame's own level until the ramp meets its goal, then by one cached steady gain.
 */
#include "GainEnvelope.h"

#include <QAudio>

#include <algorithm>
#include <cmath>

GainEnvelope::GainEnvelope(int sampleRate) : rate(std::max(sampleRate, 1)) {}

float GainEnvelope::gainOf(double volume)
{
    return float(QAudio::convertVolume(std::clamp(volume, 0.0, 100.0) / 100,
                                       QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
}

void GainEnvelope::set(double volume)
{
    current = goal = volume;
    perFrame = 0;
    steadyGain = gainOf(volume);
}

void GainEnvelope::rampTo(double target, double msPerUnit)
{
    if (target == current || msPerUnit <= 0) {
        set(target);
        return;
    }
    goal = target;
    // At 20 ms per unit and 44100 Hz, each frame moves 1000 / 882000 ≈ 0.00113 units, so one unit
    // takes 882 frames.
    const double unitsPerFrame = 1000.0 / (msPerUnit * rate);
    perFrame = target > current ? unitsPerFrame : -unitsPerFrame;
}

qint64 GainEnvelope::framesToTarget() const
{
    if (perFrame == 0)
        return 0;
    return std::max<qint64>(1, qint64(std::ceil((goal - current) / perFrame)));
}

void GainEnvelope::apply(qint16 *samples, qint64 frames)
{
    qint64 i = 0;
    // Along the ramp the gain changes every frame.
    for (; i < frames && current != goal; ++i) {
        current += perFrame;
        // Snaps to the goal so the ramp never overshoots it, and caches the goal's gain.
        if ((perFrame > 0 && current >= goal) || (perFrame < 0 && current <= goal)) {
            current = goal;
            perFrame = 0;
            steadyGain = gainOf(goal);
        }
        const float gain = gainOf(current);
        samples[2 * i] = qint16(samples[2 * i] * gain);
        samples[2 * i + 1] = qint16(samples[2 * i + 1] * gain);
    }
    // A steady gain of 1 or more leaves the rest of the samples as they are.
    if (i == frames || steadyGain >= 1.0f)
        return;
    for (qint64 n = 2 * i; n < 2 * frames; ++n)
        samples[n] = qint16(samples[n] * steadyGain);
}
