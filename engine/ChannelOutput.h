#pragma once

#include <QAudio>
#include <QAudioDeviceInfo>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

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
// thread's events. What the stream does not take waits for the next feed.
//
// A sound server holds back a stream's sound until it has been given a whole
// buffer (at the start, and again after the stream ran dry), so once the sound
// stops for now (a pause has faded out, the run is ending) the room behind it
// is filled with silence: what is left of the sound always plays. The sound
// has been played out only once it has been heard, not when the server has
// taken it: a sound card's sink renders ahead of what is heard and takes back
// what a closed stream no longer supplies, so the stream stays open, fed with
// silence, for the sink's latency after its last frame of sound was taken.
// Only then does a pause close the stream (a resume opens a new one, so
// neither replays anything) or the run's end stop it.
//
// A stream opens on the device the run began on while it exists, else on
// the default output now (headphones switched off during a pause); with no
// device at all, or when the open stream fails, the output stops and
// playingFailure() says why. Lives on the run's worker thread.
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
    // How long after the server has taken a frame it may still wait in the
    // sink before it is heard: the sink's latency, which the server keeps
    // within the stream's own buffer.
    static constexpr int HeardLagMs = BufferMs;
    // The longest a wait for the output to play what it holds may take: its
    // buffer, the sink's latency, and some grace for a sound server that is
    // slow to take it.
    static constexpr int PlayOutLimitMs = BufferMs + HeardLagMs + 500;

    ChannelOutput();
    ~ChannelOutput() override;

    // Open and playing at `sampleRate` (16-bit stereo). False when no sound
    // output can be had; failure() then says why, naming the device.
    virtual bool prepare(int sampleRate);
    QString failure() const { return reason; }
    // Why the output stopped working while it played (empty while it works):
    // the stream failed or could not be opened again, or the back-end
    // stopped it with an error other than an underrun.
    virtual QString playingFailure() const;

    ToneDevice *device() const { return tones; }
    // Stopped when there is no open output.
    virtual QAudio::State state() const;
    // After a pause has been played out: the stream is closed and the output
    // waits, suspended, for resume().
    virtual void suspend();
    virtual void resume();
    // The sound is over for now and every frame of it has been heard (also
    // when there is no open stream, or none of it was sound).
    virtual bool drained() const;
    // Tops the output up now (a step has just begun).
    void feed();

    // The end of the run: lets the output play what it holds (at most
    // PlayOutLimitMs), then stops it.
    void finish();
    // Stops the output at once.
    virtual void stopNow();

Q_SIGNALS:
    void stateChanged(QAudio::State state);
    // drained() has just become true.
    void playedOut();

protected:
    // Bytes the open stream has room for; negative once the stream failed.
    virtual qint64 roomInStream() const;
    // Writes to the open stream and returns the bytes it took.
    virtual qint64 writeToStream(const char *data, qint64 bytes);

    ToneDevice *tones = nullptr;
    QString reason;

private:
    // A new, empty stream at the run's rate, on the device there is now.
    bool openStream();
    // For a run's first stream the default output; later, the run's own
    // device while it is listed, else the default output now while that is;
    // null when there is none.
    QAudioDeviceInfo deviceNow() const;
    bool makeOutputFor(const QAudioDeviceInfo &device);
    void closeStream();
    void close();
    // The open stream failed (its device went): the output stops.
    void streamFailed();
    // Silence is written behind the sound: see the class comment.
    bool soundOverForNow() const;
    // Writes what waits, at most `frames`; returns the frames written.
    qint64 writePending(qint64 frames);
    // Frames of this stream the server has taken.
    qint64 streamFramesTaken() const;
    // Decides drained(): called after every feed.
    void notePlayOut();
    // Handles the thread's events until drained(), the output stops, or
    // `limitMs` have passed, and not once the thread is being ended.
    void waitForPlayOut(int limitMs);
    // Open, and not suspended: active, or idle for a moment after running dry.
    bool isPlaying() const;

    QAudioOutput *output = nullptr;
    QIODevice *sink = nullptr; // what the output is written through
    QTimer feeder;
    int rate = 0;
    QString deviceName; // the device the run plays on
    QString lost;       // see playingFailure()
    bool suspended = false;
    bool finishing = false;
    // Read from the device but not yet taken by the stream: sound first, then
    // silence.
    QByteArray pending;
    qint64 pendingAt = 0; // bytes of `pending` already written
    qint64 pendingSound = 0;
    qint64 pendingSilence = 0;
    // This stream: frames written, and how many of them lie up to the end of
    // the last frame of sound.
    qint64 streamWritten = 0;
    qint64 soundEnd = 0;
    QElapsedTimer allTaken; // since the server took the last frame of sound
    bool heard = false;     // see drained()
};
