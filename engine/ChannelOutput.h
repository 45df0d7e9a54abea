#pragma once

#include <QAudio>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class QAudioOutput;
class QIODevice;
class ToneDevice;

// The audio output of one channel's run with the device its sound comes from.
// It is opened at the run's first step and kept from step to step, so that
// each step's first frame follows the last frame of the step before in one
// continuous stream; it is reopened only when the sample rate changes, and
// after a pause.
//
// It holds 0.4 s. On a busy machine the sound server, and this thread, may be
// held up for a fifth of a second and more, and the buffer has to last that
// long, or the tone drops out; a pause, a stop and a volume change are heard
// as late as that. Every FeedMs, and at once when a step begins, the output
// is topped up with everything it has room for, as a plain player does: after
// a stall one wake-up refills it whole, not one short period per pass of the
// thread's events.
//
// A sound server holds back a stream's sound until it has been given a whole
// buffer (at the start, and again after the stream ran dry), so once the sound
// stops for now (a pause has faded out, the run is ending) the room behind it
// is filled with silence: what is left of the sound always plays. A pause
// lets the output play out the sound it holds and then closes the stream; a
// resume opens a new one, so neither replays anything. Lives on the run's
// worker thread.
//
// The sound system drives the output only through the virtual members, so a
// test can put an output of its own in its place.
class ChannelOutput : public QObject
{
    Q_OBJECT
public:
    // Milliseconds the output keeps buffered.
    static constexpr int BufferMs = 400;
    // How often the output is topped up.
    static constexpr int FeedMs = 10;
    // The longest a wait for the output to play what it holds may take: its
    // buffer, and some grace for a sound server that is slow to take it.
    static constexpr int PlayOutLimitMs = BufferMs + 500;

    ChannelOutput();
    ~ChannelOutput() override;

    // Open and playing at `sampleRate` (16-bit stereo). False when no sound
    // output can be had; failure() then says why, naming the device.
    virtual bool prepare(int sampleRate);
    QString failure() const { return reason; }
    // Why the open output stopped working while it played (empty while it
    // works): stopped with an error other than an underrun.
    virtual QString playingFailure() const;

    ToneDevice *device() const { return tones; }
    // Stopped when there is no open output.
    virtual QAudio::State state() const;
    // After a pause has been played out: the stream is closed and the output
    // waits, suspended, for resume().
    virtual void suspend();
    virtual void resume();
    // Everything the device gave has been played.
    virtual bool drained() const;
    // How far the output has played the device's stream, in frames: what it
    // was given less what it still holds (the sound server tells what it has
    // taken only in blocks, so this may lag, never lead).
    virtual qint64 framesPlayed() const;
    // Tops the output up now (a step has just begun).
    void feed();

    // The end of the run: lets the output play what it holds (at most a
    // little longer than its buffer), then stops it.
    void finish();
    // Handles the thread's events while the output plays and `condition`
    // holds, at most `limitMs`, and not once the thread is being ended.
    void waitWhilePlaying(const std::function<bool()> &condition, int limitMs);
    // Stops the output at once.
    virtual void stopNow();

Q_SIGNALS:
    void stateChanged(QAudio::State state);

protected:
    ToneDevice *tones = nullptr;
    QString reason;

private:
    // A new, empty stream at `rate`.
    bool openStream();
    void closeStream();
    void close();
    // Silence is written behind the sound: see the class comment.
    bool soundOverForNow() const;
    // Frames of this stream the server has taken.
    qint64 streamFramesPlayed() const;
    // Of the first `streamFrames` frames of this stream, those of sound.
    qint64 soundFramesIn(qint64 streamFrames) const;
    // Open, and not suspended: active, or idle for a moment after running dry.
    bool isPlaying() const;

    QAudioOutput *output = nullptr;
    QIODevice *sink = nullptr; // what the output is written through
    QTimer feeder;
    QByteArray block;
    int rate = 0;
    QString deviceName;
    bool suspended = false;
    bool finishing = false;
    // This stream: the device's frames given before it opened, the frames of
    // sound and of silence written to it, and where silence lies between
    // sounds (frames of sound before it, frames of silence).
    qint64 deviceFramesAtOpen = 0;
    qint64 soundWritten = 0;
    qint64 silenceWritten = 0;
    bool silenceLast = false; // the last frames written were silence
    std::vector<std::pair<qint64, qint64>> gaps;
};
