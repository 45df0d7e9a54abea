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
// A step lasts its run time (the rule's runTimeFrames()), wherever in the
// wave's cycle that ends, and fades out over its last few milliseconds, so it
// ends at silence and the next step, rising from silence, follows without a
// click. Every way a step is cut short fades too: a stop over a few
// milliseconds, a pause along the falling ramp. The frames a pause's fade
// plays are given back to the step, also when the fade runs on past the
// step's end: after the resume the step sounds for what it had left when the
// pause began, and ends with its own fade. Once faded out the device gives
// nothing: the output plays out what it holds, followed by silence, and then
// closes its stream, so a resume replays nothing of before the pause.
//
// Lives on the run's worker thread; the output reads it there.
class ToneDevice : public QIODevice
{
    Q_OBJECT
public:
    // A stop fades out over this long, and so does the end of every step: a
    // step may end anywhere in a cycle, and the next step rises from silence.
    static constexpr int StopFadeMs = 5;

    explicit ToneDevice(int sampleRate, QObject *parent = nullptr);

    bool isSequential() const override { return true; }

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

    // The frames of the step played so far, the frames given back by pauses
    // left out: during a pause, where it began.
    qint64 stepFramesDone() const;

    // The channel volume while playing: the level follows quickly; during the
    // rise of a step or a resume, the rise goes on to the new volume (or
    // falls quickly to it when it lies below the level reached).
    void setVolume(int volume);
    // A falling ramp from the level now, then silence. In a step's last few
    // milliseconds, which fade out anyway, the step just ends.
    void pause();
    // From silence, or from wherever the pause's fade had got to, rising to
    // `volume`.
    void resume(int volume);
    // A quick fade to silence, then the step has ended. A paused step ends at
    // once.
    void stop();
    // The step ends at once, no fade (the output is being stopped anyway).
    void discardRest();
    // Nothing read of the step was heard (the stream it went to was closed
    // before it played): the step begins again from its first frame, paused.
    void beginAgainPaused();

    // Called after each read with the milliseconds of the step played so far
    // (stepFramesDone() at the device's rate).
    std::function<void(qint64)> onProgress;

Q_SIGNALS:
    // The step has given its last frame (emitted from a read).
    void stepFinished();
    // A pause's fade has given its last frame (emitted from a read): the
    // output is to play out what it holds, then be suspended.
    void pauseFaded();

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
    // The step's rise (or a resume's) towards `volume`.
    void rise(int volume);
    // Frames of the step still to come while playing.
    qint64 framesLeft() const { return stepEnd - position; }
    qint64 endFadeFrames() const;
    // The step's own fade over its last StopFadeMs, on frames just rendered
    // from `first` on.
    void taperEnd(char *out, qint64 first, qint64 frames) const;
    void fadeLinear(char *out, qint64 frames, qint64 leftAfterFirst, qint64 length) const;
    void finishStep();

    int rate;
    std::optional<ToneRule> rule;
    Mode mode = Mode::Idle;
    qint64 position = 0;     // frames of the rule's wave rendered in this step
    qint64 stepEnd = 0;      // where in the wave the step ends
    qint64 givenBack = 0;    // frames the pauses' fades played and gave back
    qint64 pauseMark = 0;    // where the pause under way began
    qint64 stopFadeLeft = 0; // frames of the stop's fade still to come
    qint64 stopFadeTotal = 0;
    bool endedInRead = false; // the read under way gave the step's last frame
    bool fadedInRead = false; // the read under way gave a pause's last frame
    bool inRise = false;      // the level is on the slow rise of a step or a resume
    GainEnvelope envelope;
};
