#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QVector>

#include <memory>

// One open stream of 16-bit stereo frames at a fixed rate on one sound
// output. Used from the thread that opened it (the run's worker thread).
class OutputStream
{
public:
    // The buffer asked of every stream: on a busy machine the sound server,
    // and the thread that feeds the stream, may be held up for a fifth of a
    // second and more, and the buffer has to last that long, or the tone
    // drops out; a pause, a stop and a volume change are heard as late as
    // that. A server may grant more (a user's setting, a slow output): then
    // a control is heard later, and the sound is still never cut.
    static constexpr int BufferMs = 400;

    virtual ~OutputStream() = default;

    // Bytes the stream takes now; negative once it failed (its output went,
    // the sound server stopped working, a write was refused).
    virtual qint64 room() const = 0;
    // Writes and returns the bytes taken; negative when the write failed.
    virtual qint64 write(const char *data, qint64 bytes) = 0;
    // Frames of this stream the listener has heard so far, as the output
    // tells it: never ahead of what was played, and never going back.
    virtual qint64 framesHeard() = 0;
    // The longest sound written now takes to be heard: the buffer the server
    // granted the stream and the latency of its output.
    virtual int lagMs() = 0;
    // Why the stream failed: naming its output when the output went, or
    // saying that the sound server went away, ended the connection, or did
    // not answer.
    virtual QString failure() const = 0;
    // The name of the output it plays on.
    virtual QString device() const = 0;
    // A stream opened held (SoundBackEnd::openHeld) plays what it was given
    // from now on; one that plays already is left as it is. May be called
    // from another thread while the one that opened it waits.
    virtual void start() {}
    // Opened held and not started yet.
    virtual bool isHeld() const { return false; }
    // The drop-outs since last asked: each time the output ran dry (the
    // stream was not fed in time and the listener heard silence), how long
    // it stayed dry, in milliseconds. One still under way is not given yet.
    // An output that cannot tell gives none.
    virtual QVector<int> takeDropOuts() { return {}; }
};

// The reasons an output gives, as the channel's failure report shows them
// ("Channel A stopped because ...").
namespace OutputTexts {
QString noDevice();
QString noAnswer();
QString serverGone();
// The server ended this connection while it goes on serving others.
QString connectionLost();
QString stoppedWorking(const QString &device);
QString notOpened(const QString &device);
QString formatRefused(const QString &device, int sampleRate);
} // namespace OutputTexts

// A way to the sound outputs: a sound server, or Qt's audio output where no
// server answers.
class SoundBackEnd
{
public:
    virtual ~SoundBackEnd() = default;

    // A new stream at `sampleRate` on `device` while that output exists,
    // else (also when `device` is empty) on the default output. Null with
    // *reason when no stream can be had, or none was had by `answerBy`.
    virtual std::unique_ptr<OutputStream> open(const QString &device, int sampleRate,
                                               const QDeadlineTimer &answerBy, QString *reason) = 0;
    // As open(), but the stream plays nothing until its start(): it can be
    // filled first and started together with another channel's. A way that
    // cannot hold a stream gives one that plays at once.
    virtual std::unique_ptr<OutputStream> openHeld(const QString &device, int sampleRate,
                                                   const QDeadlineTimer &answerBy, QString *reason)
    {
        return open(device, sampleRate, answerBy, reason);
    }
    // False once the way has broken (the server went): a new one is needed.
    virtual bool usable() const = 0;
};
