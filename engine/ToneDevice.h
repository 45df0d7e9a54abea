#pragma once

#include "GainEnvelope.h"
#include "ToneRule.h"

#include <QIODevice>

#include <functional>
#include <optional>

// The sample source a channel's audio output pulls from during a run: one
// step at a time, each rendered straight into the reader's buffer (nothing of
// a step is stored, so a step of hours needs no more memory than one of a
// second), the next step following the last frame of the one before without
// a gap, and the channel's level applied frame by frame (GainEnvelope).
//
// A step lasts exactly its rule's frames, a whole number of the wave's cycles,
// and fades out over its last few milliseconds, so it ends at silence and the
// next step, rising from silence, follows without a click. Every way a step is
// cut short fades too: a stop over a few milliseconds, a pause along the
// falling ramp. The frames a pause's fade plays are given back to
// the step (it goes on after the resume from where the pause began), and once
// faded out the device gives nothing: the output plays out what it holds and
// can be suspended empty, so a resume replays nothing of before the pause.
//
// Lives on the run's worker thread; the output reads it there.
class ToneDevice : public QIODevice
{
    Q_OBJECT
public:
    // A stop fades out over this long, and so does the end of every step: the
    // step's last cycle ends at a rising edge of the wave, which is steep, and
    // the next step rises from silence.
    static constexpr int StopFadeMs = 5;

    explicit ToneDevice(int sampleRate, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    // A new step begins with the next frame read, rising from silence towards
    // `volume`; `paused`: it begins faded out and plays on resume().
    void beginStep(const ToneRule &rule, int volume, bool paused = false);
    // True once the step has given its last frame, or was stopped; reads then
    // give nothing until the next step begins.
    bool stepEnded() const { return mode == Mode::Ended; }
    bool playing() const { return mode == Mode::Playing; }
    bool pausing() const { return mode == Mode::PauseFade || mode == Mode::Paused; }
    // Faded out: the output is to be suspended once it has played what it holds.
    bool fadedOut() const { return mode == Mode::Paused; }

    // The frames of the step played so far: during a pause, where it began.
    qint64 stepFramesDone() const;
    // How far the current step has been read, in bytes of its rule's stream.
    qint64 bytesRead() const { return position * ToneRule::BytesPerFrame; }

    // The channel volume while playing: the level follows (a rise still under
    // way keeps rising to where it was going).
    void setVolume(int volume);
    // A falling ramp from the level now, then silence.
    void pause();
    // From silence, or from wherever the pause's fade had got to, rising to
    // `volume`.
    void resume(int volume);
    // A quick fade to silence, then the step has ended. A paused step ends at
    // once.
    void stop();
    // The step ends at once, no fade (the output is being stopped anyway).
    void discardRest();

    // Called after each read with the frames of the step played so far.
    std::function<void(qint64)> onProgress;

Q_SIGNALS:
    // The step has given its last frame (emitted from a read).
    void stepFinished();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    enum class Mode
    {
        Idle,      // no step yet
        Playing,   // the step's frames, up to its last
        PauseFade, // the fade of a pause, past the step's end if need be
        Paused,    // nothing to give; the step waits at its pause mark
        StopFade,  // the fade of a stop
        Ended      // the step is over; reads give nothing
    };

    qint64 renderTone(char *out, qint64 frames);
    // The step's own fade over its last StopFadeMs, on frames just rendered
    // from `first` on.
    void taperEnd(char *out, qint64 first, qint64 frames) const;
    void fadeLinear(char *out, qint64 frames, qint64 leftAfterFirst, qint64 length) const;
    void finishStep();

    int rate;
    std::optional<ToneRule> rule;
    Mode mode = Mode::Idle;
    qint64 position = 0;     // frames of the step rendered
    qint64 pauseMark = 0;    // where the step goes on after a pause
    qint64 stopFadeLeft = 0; // frames of the stop's fade still to come
    qint64 stopFadeTotal = 0;
    bool endedInRead = false; // the read under way gave the step's last frame
    GainEnvelope envelope;
};
