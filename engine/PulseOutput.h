#pragma once

#include "OutputStream.h"

#include <QString>

#include <memory>

struct pa_context;
struct pa_sample_spec;
struct pa_threaded_mainloop;
struct pa_timing_info;

// The tone output on the PulseAudio client library itself (PipeWire's
// PulseAudio service answers it too): a connection of the channel's own, with
// its own client thread, as a plain player has, so that one output's stall or
// failure never reaches the other channel. Every call checks its result and
// gives the client thread's lock back on every path; the waits on the server
// to connect, or to open a stream, are bounded together by AnswerLimitMs, so
// a server that hangs never hangs the channel.
// What was heard comes from the stream's own timing (what the output has
// played, its latency taken into account), never from a guess.
class PulseBackEnd : public SoundBackEnd
{
public:
    // The longest the program waits for the server to answer: to connect,
    // and to open a stream, a reconnection before it included.
    static constexpr int AnswerLimitMs = 2000;

    enum class Connection
    {
        Ready,
        NoServer, // nothing answers: there is no server to play on
        NoAnswer  // a server is there, but it did not answer in time
    };

    // The frames of a playback stream its output has played by the time of
    // the timing report: what the server has read of the stream less what
    // the output still holds. Never ahead of what was played, however late
    // the report arrived.
    static qint64 framesPlayed(const pa_timing_info &timing, const pa_sample_spec &spec);

    // Connects to the server by `answerBy`; null with *outcome and *reason
    // when it fails.
    static std::unique_ptr<PulseBackEnd> connect(const QDeadlineTimer &answerBy,
                                                 Connection *outcome, QString *reason);
    ~PulseBackEnd() override;
    PulseBackEnd(const PulseBackEnd &) = delete;
    PulseBackEnd &operator=(const PulseBackEnd &) = delete;

    std::unique_ptr<OutputStream> open(const QString &device, int sampleRate,
                                       const QDeadlineTimer &answerBy, QString *reason) override;
    std::unique_ptr<OutputStream> openHeld(const QString &device, int sampleRate,
                                           const QDeadlineTimer &answerBy,
                                           QString *reason) override;
    bool usable() const override;

private:
    enum class Sink
    {
        Found,
        Missing,
        NoAnswer
    };

    PulseBackEnd() = default;
    // Whether the server has an output of that name (locked).
    Sink findSink(const QByteArray &name, const QDeadlineTimer &answerBy);
    // A stream opened corked when `held`: the server plays nothing of it
    // until it is uncorked.
    std::unique_ptr<OutputStream> openStream(const QString &device, int sampleRate,
                                             const QDeadlineTimer &answerBy, QString *reason,
                                             bool held);

    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
};
