#include "ToneDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr int BytesPerFrame = ToneRule::BytesPerFrame;
// The bottom of a pause's falling ramp, as the ramp of the volume slider's
// scale goes: volume 1, some 53 dB below full scale.
constexpr double PauseFloor = 1;
} // namespace

ToneDevice::ToneDevice(int sampleRate, QObject *parent)
    : QIODevice(parent), rate(sampleRate), envelope(sampleRate)
{
}

qint64 ToneDevice::bytesAvailable() const
{
    const bool giving = mode != Mode::Idle && mode != Mode::Ended;
    return (giving ? qint64(1) << 30 : 0) + QIODevice::bytesAvailable();
}

void ToneDevice::beginStep(const ToneRule &stepRule, int volume, bool paused)
{
    rule.emplace(stepRule);
    position = 0;
    pauseMark = 0;
    envelope.set(0);
    if (paused) {
        mode = Mode::Paused;
    } else {
        mode = Mode::Playing;
        envelope.rampTo(volume, GainEnvelope::RiseMsPerUnit);
    }
}

qint64 ToneDevice::stepFramesDone() const
{
    if (!rule)
        return 0;
    const qint64 done = pausing() ? pauseMark : position;
    return std::min(done, rule->frames());
}

void ToneDevice::setVolume(int volume)
{
    // A rise under way goes on to the level it started for.
    if (mode != Mode::Playing || envelope.rising())
        return;
    // Quickly, not in one jump, so the change makes no click.
    envelope.rampTo(volume, 0.1);
}

void ToneDevice::pause()
{
    if (mode != Mode::Playing)
        return;
    pauseMark = position;
    mode = Mode::PauseFade;
    if (envelope.level() > PauseFloor)
        envelope.rampTo(PauseFloor, GainEnvelope::FallMsPerUnit);
    else
        envelope.set(envelope.level()); // a rise from silence just stops
}

void ToneDevice::resume(int volume)
{
    if (mode == Mode::PauseFade) {
        // Still audible: rise again from where the fade got to; the step
        // simply goes on.
        mode = Mode::Playing;
    } else if (mode == Mode::Paused) {
        mode = Mode::Playing;
        position = pauseMark;
        envelope.set(0);
    } else {
        return;
    }
    envelope.rampTo(volume, GainEnvelope::RiseMsPerUnit);
}

void ToneDevice::stop()
{
    if (mode == Mode::Playing || mode == Mode::PauseFade) {
        mode = Mode::StopFade;
        stopFadeTotal = std::max<qint64>(1, qint64(rate) * StopFadeMs / 1000);
        stopFadeLeft = stopFadeTotal;
    } else if (mode == Mode::Paused) {
        mode = Mode::Ended;
    }
}

void ToneDevice::discardRest()
{
    if (mode != Mode::Idle)
        mode = Mode::Ended;
}

qint64 ToneDevice::renderTone(char *out, qint64 frames)
{
    rule->render(position * BytesPerFrame, out, frames * BytesPerFrame);
    envelope.apply(reinterpret_cast<qint16 *>(out), frames);
    position += frames;
    return frames;
}

// Frame i of `frames` is scaled by (leftAfterFirst − i) / length: a straight
// line down to 0 at the fade's last frame.
void ToneDevice::fadeLinear(char *out, qint64 frames, qint64 leftAfterFirst, qint64 length) const
{
    auto *samples = reinterpret_cast<qint16 *>(out);
    for (qint64 i = 0; i < frames; ++i) {
        const float fade = float(leftAfterFirst - i) / float(length);
        samples[2 * i] = qint16(samples[2 * i] * fade);
        samples[2 * i + 1] = qint16(samples[2 * i + 1] * fade);
    }
}

void ToneDevice::taperEnd(char *out, qint64 first, qint64 frames) const
{
    const qint64 length = std::min<qint64>(qint64(rate) * StopFadeMs / 1000, rule->frames());
    const qint64 taperFrom = rule->frames() - length;
    const qint64 skip = std::max<qint64>(0, taperFrom - first);
    if (length <= 0 || skip >= frames)
        return;
    const qint64 from = first + skip;
    fadeLinear(out + skip * BytesPerFrame, frames - skip, rule->frames() - from - 1, length);
}

void ToneDevice::finishStep()
{
    mode = Mode::Ended;
    endedInRead = true;
}

qint64 ToneDevice::readData(char *data, qint64 maxSize)
{
    const qint64 frames = maxSize / BytesPerFrame;
    qint64 done = 0;
    bool finished = false;
    while (done < frames && !finished) {
        char *out = data + done * BytesPerFrame;
        const qint64 room = frames - done;
        switch (mode) {
        case Mode::Idle:
        case Mode::Ended:
            finished = true;
            break;
        case Mode::Playing: {
            const qint64 first = position;
            const qint64 n = renderTone(out, std::min(room, rule->frames() - position));
            taperEnd(out, first, n);
            done += n;
            if (position >= rule->frames()) {
                finishStep();
                finished = true;
            }
            break;
        }
        case Mode::PauseFade: {
            const qint64 ramp = envelope.framesToTarget();
            done += renderTone(out, std::min(room, std::max<qint64>(ramp, 1)));
            if (!envelope.ramping()) {
                // Faded out: the step waits where the pause began.
                mode = Mode::Paused;
                position = pauseMark;
                envelope.set(0);
            }
            break;
        }
        case Mode::Paused:
            // Nothing: the output plays out what it holds and falls idle, and
            // is then suspended with nothing of before the pause left in it.
            finished = true;
            break;
        case Mode::StopFade: {
            const qint64 n = std::min(room, stopFadeLeft);
            renderTone(out, n);
            fadeLinear(out, n, stopFadeLeft - 1, stopFadeTotal);
            stopFadeLeft -= n;
            done += n;
            if (stopFadeLeft == 0) {
                finishStep();
                finished = true;
            }
            break;
        }
        }
    }
    if (onProgress && rule)
        onProgress(stepFramesDone());
    if (std::exchange(endedInRead, false))
        emit stepFinished();
    return done * BytesPerFrame;
}

qint64 ToneDevice::writeData(const char *, qint64)
{
    return -1;
}
