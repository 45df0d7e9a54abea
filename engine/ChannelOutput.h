#pragma once

#include "OutputStream.h"

#include <QAudio>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class JointStart;
class ToneDevice;

// The audio output of one channel's run with the device its sound comes from.
// It is opened at the run's first step and kept from step to step, so that
// each step's first frame follows the last frame of the step before in one
// continuous stream; it is reopened only when the sample rate changes, and
// after a pause.
//
// Its stream plays on a connection of the channel's own to the sound server
// (PulseBackEnd), kept from run to run as a player that stays open keeps
// its own, so one channel's output trouble never reaches the other; where no
// server answers, on Qt's audio output. The log says which.
//
// Every FeedMs, and at once when a step begins, the stream is topped up with
// everything it has room for, as a plain player does: after a stall one
// wake-up refills it whole, not one short period per pass of the thread's
// events. What the stream does not take waits for the next feed.
//
// A sound server holds back a stream's sound until it has been given a whole
// buffer (at the start, and again after the stream ran dry), so once the sound
// stops for now (a pause has faded out, the run is ending) the room behind it
// is filled with silence: what is left of the sound always plays. The sound
// has been played out only once the stream says it has been heard: a sound
// card's sink renders ahead of what is heard and takes back what a closed
// stream no longer supplies, so the stream stays open, fed with silence,
// until its last frame of sound has been played. Only then does a pause close
// the stream (a resume opens a new one, so neither replays anything) or the
// run's end stop it.
//
// A run begun together with the other channel's (Start Both) opens its first
// stream held, fills it, and starts it when the other channel's is ready too
// (JointStart), so that both are heard from the same moment; a run begun
// alone starts its stream as soon as it is open. A held stream has not been
// heard: when the run is told to stop while it waits, it is closed without
// being started, and when told to pause, it is closed and the step begins
// again, paused, on the stream the resume opens.
//
// A stream opens on the device the run began on while the server has it,
// else on the default output now (headphones switched off during a pause);
// with no device at all, or when the open stream fails, the output stops and
// playingFailure() says why. Lives on the run's worker thread.
//
// The sound system drives the output only through the virtual members, so a
// test can put an output of its own in its place.
class ChannelOutput : public QObject
{
    Q_OBJECT
public:
    // Milliseconds of sound the stream is asked to hold.
    static constexpr int BufferMs = OutputStream::BufferMs;
    // How often the output is topped up.
    static constexpr int FeedMs = 10;
    // Time beyond a stream's own lag given to a sound server that is slow to
    // play what it holds.
    static constexpr int PlayOutGraceMs = 500;
    // The least a wait for the output to play what it holds is given: the
    // buffer asked for, an output latency as long, and the grace.
    static constexpr int PlayOutLimitMs = 2 * BufferMs + PlayOutGraceMs;

    // The lines to the sound server kept for the channels (Channel A and B);
    // an output on no line has a connection of its own.
    static constexpr int LineCount = 2;
    static constexpr int NoLine = -1;

    // Its streams play on the connection kept for `line` (made when the
    // first stream opens, or made again when the server went), or on one of
    // its own.
    explicit ChannelOutput(int line = NoLine);
    // Plays through `way` to the outputs instead (a test's stand-in streams).
    explicit ChannelOutput(std::shared_ptr<SoundBackEnd> way);
    ~ChannelOutput() override;

    // What a run was told while its first stream waits, held.
    enum class Told
    {
        Nothing,
        Stop,
        Pause
    };
    // Before the first prepare(): the run's first stream starts when the
    // other channels begun with `joint` are ready to start too. `told` is
    // asked while it waits: see the class comment.
    void startTogether(std::shared_ptr<JointStart> joint, std::function<Told()> told = {});

    // Open and playing at `sampleRate` (16-bit stereo). False when no sound
    // output can be had; failure() then says why, naming the device.
    virtual bool prepare(int sampleRate);
    QString failure() const { return reason; }
    // Why the output stopped working while it played (empty while it works):
    // the stream failed, or could not be opened again after a pause.
    virtual QString playingFailure() const { return lost; }

    ToneDevice *device() const { return tones; }
    // Active while a stream is open; Stopped when none is.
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
    // The longest the output may take to play what it holds: the open
    // stream's buffer and its output's latency, as granted, and the grace;
    // PlayOutLimitMs at least.
    int playOutLimitMs() const;

    // The end of the run: lets the output play what it holds (at most
    // playOutLimitMs()), then stops it.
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
    // Writes to the open stream and returns the bytes it took; negative when
    // the write failed.
    virtual qint64 writeToStream(const char *data, qint64 bytes);

    ToneDevice *tones = nullptr;
    QString reason;

private:
    // A usable way to the sound outputs, connected now (by `answerBy`) if
    // need be.
    bool haveBackEnd(const QDeadlineTimer &answerBy);
    // A new, empty stream at the run's rate, on the device there is now.
    bool openStream();
    void closeStream();
    void close();
    // The open stream failed (its device went): the output stops.
    void streamFailed();
    // Silence is written behind the sound: see the class comment.
    bool soundOverForNow() const;
    // Writes what waits, at most `frames`; returns the frames written, or
    // −1 when the stream failed.
    qint64 writePending(qint64 frames);
    // Logs each time the open stream ran dry, with how long.
    void logDropOuts();
    // Decides drained(): called after every feed.
    void notePlayOut();
    // A held stream that has been filled starts with the other channels'.
    void startWhenFull();
    // The held stream was left unheard, as the run was told.
    void leftUnheard(Told told);
    // The joint start is not to wait for this output (any more).
    void leaveJointStart();
    // Handles the thread's events until drained(), the output stops, or
    // `limitMs` have passed, and not once the thread is being ended.
    void waitForPlayOut(int limitMs);

    const int line;
    std::shared_ptr<SoundBackEnd> backEnd;
    std::unique_ptr<OutputStream> stream;
    std::shared_ptr<JointStart> startsWith; // for the first stream, until it opens
    std::shared_ptr<JointStart> heldFor;    // the open stream waits for it to start
    std::function<Told()> toldWhileHeld;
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
    bool heard = false; // see drained()
};
