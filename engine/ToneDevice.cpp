#include "ToneDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr int BytesPerFrame = ToneRule::BytesPerFrame;
// The bottom of a pause's falling ramp, as the ramp of the volume slider's
// scale goes: volume 1, some 53 dB below full scale.
constexpr double PauseFloor = 1;
// A change of the slider outside a rise: from 100 to 0 in 10 ms.
constexpr double VolumeChangeMsPerUnit = 0.1;
} // namespace

ToneDevice::ToneDevice(int sampleRate, QObject *parent)
    : QIODevice(parent), rate(sampleRate), envelope(sampleRate)
{
}

void ToneDevice::beginStep(const ToneRule &stepRule, int volume, bool paused)
{
    rule.emplace(stepRule);
    position = 0;
    stepEnd = stepRule.runTimeFrames();
    givenBack = 0;
    pauseMark = 0;
    envelope.set(0);
    if (paused) {
        mode = Mode::Paused;
    } else {
        mode = Mode::Playing;
        rise(volume);
    }
}

qint64 ToneDevice::stepFramesDone() const
{
    if (!rule)
        return 0;
    const qint64 done = (pausing() ? pauseMark : position) - givenBack;
    return std::clamp<qint64>(done, 0, rule->runTimeFrames());
}

void ToneDevice::rise(int volume)
{
    envelope.rampTo(volume, GainEnvelope::RiseMsPerUnit);
    inRise = envelope.rising();
}

void ToneDevice::setVolume(int volume)
{
    if (mode != Mode::Playing)
        return;
    // A rise under way goes on to the new volume at its own pace; anything
    // else follows quickly, though not in one jump, so the change makes no
    // click.
    if (inRise && envelope.rising() && volume > envelope.level()) {
        rise(volume);
    } else {
        inRise = false;
        envelope.rampTo(volume, VolumeChangeMsPerUnit);
    }
}

void ToneDevice::pause()
{
    // In its last milliseconds the step is fading out anyway.
    if (mode != Mode::Playing || framesLeft() <= endFadeFrames())
        return;
    pauseMark = position;
    mode = Mode::PauseFade;
    inRise = false;
    if (envelope.level() > PauseFloor)
        envelope.rampTo(PauseFloor, GainEnvelope::FallMsPerUnit);
    else
        envelope.set(envelope.level()); // a rise from silence just stops
}

void ToneDevice::resume(int volume)
{
    if (mode == Mode::Paused)
        envelope.set(0);
    else if (mode != Mode::PauseFade)
        return; // (still audible in the fade: rise again from its level)
    // The fade's frames are given back: the wave goes on from where it is,
    // and the step's end moves on by as much.
    givenBack += position - pauseMark;
    stepEnd = rule->runTimeFrames() + givenBack;
    mode = Mode::Playing;
    rise(volume);
}

void ToneDevice::stop()
{
    // In its last milliseconds the step ends by its own fade.
    if (mode == Mode::Playing && framesLeft() <= endFadeFrames())
        return;
    if (mode == Mode::Playing || mode == Mode::PauseFade) {
        mode = Mode::StopFade;
        stopFadeTotal = std::max<qint64>(1, qint64(rate) * StopFadeMs / 1000);
        stopFadeLeft = stopFadeTotal;
    } else if (mode == Mode::Paused) {
        mode = Mode::Ended;
    }
}

void ToneDevice::beginAgainPaused()
{
    if (rule && mode != Mode::Ended)
        beginStep(*rule, 0, true);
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

qint64 ToneDevice::endFadeFrames() const
{
    return std::min<qint64>(qint64(rate) * StopFadeMs / 1000, rule->runTimeFrames());
}

void ToneDevice::taperEnd(char *out, qint64 first, qint64 frames) const
{
    const qint64 length = endFadeFrames();
    const qint64 skip = std::max<qint64>(0, stepEnd - length - first);
    if (length <= 0 || skip >= frames)
        return;
    const qint64 from = first + skip;
    fadeLinear(out + skip * BytesPerFrame, frames - skip, stepEnd - from - 1, length);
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
            const qint64 n = renderTone(out, std::clamp<qint64>(framesLeft(), 0, room));
            taperEnd(out, first, n);
            done += n;
            if (position >= stepEnd) {
                finishStep();
                finished = true;
            }
            break;
        }
        case Mode::PauseFade: {
            const qint64 ramp = envelope.framesToTarget();
            done += renderTone(out, std::min(room, std::max<qint64>(ramp, 1)));
            if (!envelope.ramping()) {
                mode = Mode::Paused; // faded out: the step waits for the resume
                fadedInRead = true;
            }
            break;
        }
        case Mode::Paused:
            // Nothing: the output fills the room behind the fade with silence
            // until the fade has been heard, then closes its stream with
            // nothing of before the pause left in it.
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
        onProgress(stepFramesDone() * 1000 / rate);
    if (std::exchange(endedInRead, false))
        emit stepFinished();
    if (std::exchange(fadedInRead, false))
        emit pauseFaded();
    return done * BytesPerFrame;
}

qint64 ToneDevice::writeData(const char *, qint64)
{
    return -1;
}
