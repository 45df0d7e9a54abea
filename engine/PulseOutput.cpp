#include "PulseOutput.h"

#include "SoundThreadPriority.h"

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int ChannelCount = 2;

// The sound goes to the server over the connection's socket, not in blocks of
// shared memory: a PulseAudio server hands such blocks on to whoever records
// the output, and aborts when the client they came from leaves while they
// are still handed on (seen with PulseAudio 16). Two channels' tones are a
// few hundred kilobytes a second, nothing to copy. The client library reads
// the setting when it makes its first block, so it is set as the program
// loads, before any thread runs; a value the user set is kept.
const bool soundBlocksNotShared = [] {
    if (!qEnvironmentVariableIsSet("PULSE_MEMPOOL_DISABLE"))
        qputenv("PULSE_MEMPOOL_DISABLE", "1");
    return true;
}();

// Holds the client thread's lock for a scope: the thread then handles no
// event, and our calls and its callbacks never run at once. Given back on
// every path out.
class Locked
{
public:
    explicit Locked(pa_threaded_mainloop *loop) : loop(loop) { pa_threaded_mainloop_lock(loop); }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    pa_threaded_mainloop *loop;
};

void wake(pa_threaded_mainloop *loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

// Waits, holding the lock, until done() or `answerBy`: the client thread
// wakes the wait at every change it is told of, and an alarm on its loop
// wakes it at the deadline. Returns done().
template <class Done>
bool waitLocked(pa_threaded_mainloop *loop, pa_context *context, const QDeadlineTimer &answerBy,
                Done done)
{
    if (done())
        return true;
    const qint64 limitMs = answerBy.remainingTime();
    if (limitMs <= 0)
        return false;
    struct Alarm
    {
        pa_threaded_mainloop *loop;
        bool rang = false;
    } alarm{loop};
    pa_time_event *event = pa_context_rttime_new(
        context, pa_rtclock_now() + pa_usec_t(limitMs) * PA_USEC_PER_MSEC,
        [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata) {
            auto *ringing = static_cast<Alarm *>(userdata);
            ringing->rang = true;
            wake(ringing->loop);
        },
        &alarm);
    // Without an alarm the wait could not be bounded: none is made.
    if (!event)
        return done();
    while (!done() && !alarm.rang)
        pa_threaded_mainloop_wait(loop);
    pa_threaded_mainloop_get_api(loop)->time_free(event);
    return done();
}

// How long a lost connection's server is given to answer a new one.
constexpr int GoneCheckMs = 500;

// Why a connection that was made no longer works: the server stopped
// answering, went away, or ended this one connection (the other channel's
// plays on): the connection ends alike, so a new one tells which.
QString lostReason(pa_context *context)
{
    if (pa_context_errno(context) == PA_ERR_TIMEOUT)
        return OutputTexts::noAnswer();
    PulseBackEnd::Connection outcome;
    QString why;
    const bool answers =
        PulseBackEnd::connect(QDeadlineTimer(GoneCheckMs), &outcome, &why) != nullptr;
    return answers ? OutputTexts::connectionLost() : OutputTexts::serverGone();
}

// Called on the client thread. Once connected, the thread through which the
// channel's stream is written is raised like the thread that feeds it.
void contextChanged(pa_context *context, void *userdata)
{
    thread_local bool raised = false;
    if (!raised && pa_context_get_state(context) == PA_CONTEXT_READY) {
        SoundThreadPriority::raiseFeedingThread();
        raised = true;
    }
    wake(static_cast<pa_threaded_mainloop *>(userdata));
}

void streamChanged(pa_stream *, void *userdata)
{
    wake(static_cast<pa_threaded_mainloop *>(userdata));
}

QString deviceOf(pa_stream *stream)
{
    const char *name = pa_stream_get_device_name(stream);
    return name ? QString::fromUtf8(name) : QString();
}

class PulseStream : public OutputStream
{
public:
    PulseStream(pa_threaded_mainloop *loop, pa_context *context, pa_stream *stream,
                const pa_sample_spec &spec, bool held)
        : loop(loop), context(context), stream(stream), spec(spec), name(deviceOf(stream)),
          held(held)
    {
        // A stream moved to another output (its own went and the server
        // rescued it) plays on there: that is the run's output now.
        pa_stream_set_moved_callback(
            stream,
            [](pa_stream *moved, void *userdata) {
                static_cast<PulseStream *>(userdata)->name = deviceOf(moved);
            },
            this);
        // The server tells when the stream ran dry, and when it plays again
        // (once given a whole buffer anew): that span was heard as silence.
        pa_stream_set_underflow_callback(
            stream,
            [](pa_stream *, void *userdata) {
                auto *self = static_cast<PulseStream *>(userdata);
                if (self->dryAt == 0)
                    self->dryAt = pa_rtclock_now();
            },
            this);
        pa_stream_set_started_callback(
            stream,
            [](pa_stream *, void *userdata) {
                auto *self = static_cast<PulseStream *>(userdata);
                if (self->dryAt != 0) {
                    self->dropOuts.append(
                        int((pa_rtclock_now() - std::exchange(self->dryAt, 0)) / PA_USEC_PER_MSEC));
                }
            },
            this);
    }

    ~PulseStream() override
    {
        Locked locked(loop);
        if (timing) {
            pa_operation_cancel(timing);
            pa_operation_unref(timing);
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_set_started_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    qint64 room() const override
    {
        Locked locked(loop);
        if (!ready())
            return -1;
        const size_t free = pa_stream_writable_size(stream);
        return free == size_t(-1) ? -1 : qint64(free);
    }

    qint64 write(const char *data, qint64 bytes) override
    {
        Locked locked(loop);
        if (!ready() ||
            pa_stream_write(stream, data, size_t(bytes), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return -1;
        return bytes;
    }

    qint64 framesHeard() override
    {
        Locked locked(loop);
        askForTiming();
        const pa_timing_info *timing = ready() ? pa_stream_get_timing_info(stream) : nullptr;
        if (timing)
            heard = std::max(heard, PulseBackEnd::framesPlayed(*timing, spec));
        return heard;
    }

    int lagMs() override
    {
        Locked locked(loop);
        pa_usec_t lag = pa_usec_t(BufferMs) * PA_USEC_PER_MSEC;
        if (!ready())
            return int(lag / PA_USEC_PER_MSEC);
        if (const pa_buffer_attr *granted = pa_stream_get_buffer_attr(stream))
            lag = pa_bytes_to_usec(granted->tlength, &spec);
        if (const pa_timing_info *timing = pa_stream_get_timing_info(stream))
            lag += std::max(timing->configured_sink_usec, timing->sink_usec);
        else
            lag *= 2; // the output's latency not known yet: as long as the buffer
        return int(lag / PA_USEC_PER_MSEC);
    }

    QString failure() const override
    {
        Locked locked(loop);
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
            return lostReason(context);
        return OutputTexts::stoppedWorking(name);
    }

    // The server is told without waiting for its answer: the start of the
    // other channel's stream follows at once. A stream that can no longer be
    // told has failed, and room() says so.
    void start() override
    {
        Locked locked(loop);
        if (!held || !ready())
            return;
        held = false;
        if (pa_operation *uncorking = pa_stream_cork(stream, 0, nullptr, nullptr))
            pa_operation_unref(uncorking);
    }

    bool isHeld() const override
    {
        Locked locked(loop);
        return held;
    }

    QString device() const override
    {
        Locked locked(loop);
        return name;
    }

    QVector<int> takeDropOuts() override
    {
        Locked locked(loop);
        return std::exchange(dropOuts, {});
    }

private:
    bool ready() const { return pa_stream_get_state(stream) == PA_STREAM_READY; }

    // The timing the heard clock reads is brought up to date while it is
    // read: one request at a time.
    void askForTiming()
    {
        if (timing && pa_operation_get_state(timing) != PA_OPERATION_RUNNING) {
            pa_operation_unref(timing);
            timing = nullptr;
        }
        if (!timing && ready())
            timing = pa_stream_update_timing_info(stream, nullptr, nullptr);
    }

    pa_threaded_mainloop *loop;
    pa_context *context; // the connection's, which outlives the stream; a failed stream forgets it
    pa_stream *stream;
    const pa_sample_spec spec;
    QString name; // the output it plays on; written by the client thread under the lock
    pa_operation *timing = nullptr;
    qint64 heard = 0;
    bool held; // opened corked and not started yet
    // Written by the client thread under the lock: when the stream ran dry
    // (0: it is not dry), and the drop-outs that have ended.
    pa_usec_t dryAt = 0;
    QVector<int> dropOuts;
};

} // namespace

qint64 PulseBackEnd::framesPlayed(const pa_timing_info &timing, const pa_sample_spec &spec)
{
    // The report's transport time is how long its request waited for the
    // answer, not sound played since: on a loaded machine it is long, and
    // adding it (as the library's own stream time does) counts as heard
    // what the output has yet to play.
    if (timing.read_index_corrupt || timing.read_index <= 0)
        return 0;
    const qint64 read = timing.read_index / qint64(pa_frame_size(&spec));
    // Rounded up: what the output still holds is never counted as played.
    const qint64 held =
        qint64((timing.sink_usec * spec.rate + PA_USEC_PER_SEC - 1) / PA_USEC_PER_SEC);
    return std::max<qint64>(0, read - held);
}

std::unique_ptr<PulseBackEnd> PulseBackEnd::connect(const QDeadlineTimer &answerBy,
                                                    Connection *outcome, QString *reason)
{
    std::unique_ptr<PulseBackEnd> backEnd(new PulseBackEnd);
    *outcome = Connection::NoServer;
    backEnd->loop = pa_threaded_mainloop_new();
    if (!backEnd->loop) {
        *reason = QStringLiteral("the sound client library could not start its thread");
        return nullptr;
    }
    pa_threaded_mainloop_set_name(backEnd->loop, "tone-output");
    backEnd->context =
        pa_context_new(pa_threaded_mainloop_get_api(backEnd->loop), "Zelvan Resonance Desk");
    if (!backEnd->context || pa_threaded_mainloop_start(backEnd->loop) < 0) {
        *reason = QStringLiteral("the sound client library could not start");
        return nullptr;
    }
    pa_context *context = backEnd->context;
    Locked locked(backEnd->loop);
    pa_context_set_state_callback(context, contextChanged, backEnd->loop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *reason = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        return nullptr;
    }
    waitLocked(backEnd->loop, context, answerBy, [context] {
        const pa_context_state_t state = pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        *outcome = Connection::Ready;
        return backEnd;
    }
    if (PA_CONTEXT_IS_GOOD(state)) {
        *outcome = Connection::NoAnswer;
        *reason = OutputTexts::noAnswer();
    } else {
        *reason = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    }
    return nullptr;
}

PulseBackEnd::~PulseBackEnd()
{
    // The client thread is ended first; then nothing else touches the
    // connection.
    if (loop)
        pa_threaded_mainloop_stop(loop);
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (loop)
        pa_threaded_mainloop_free(loop);
}

bool PulseBackEnd::usable() const
{
    Locked locked(loop);
    return pa_context_get_state(context) == PA_CONTEXT_READY;
}

PulseBackEnd::Sink PulseBackEnd::findSink(const QByteArray &name, const QDeadlineTimer &answerBy)
{
    struct Query
    {
        pa_threaded_mainloop *loop;
        bool found = false;
        bool done = false;
    } query{loop};
    pa_operation *asking = pa_context_get_sink_info_by_name(
        context, name.constData(),
        [](pa_context *, const pa_sink_info *info, int last, void *userdata) {
            auto *answer = static_cast<Query *>(userdata);
            if (info)
                answer->found = true;
            if (last) {
                answer->done = true;
                wake(answer->loop);
            }
        },
        &query);
    if (!asking)
        return Sink::Missing;
    waitLocked(loop, context, answerBy, [&query] { return query.done; });
    // Not answered in time: the answer must not reach the query once gone.
    if (pa_operation_get_state(asking) == PA_OPERATION_RUNNING)
        pa_operation_cancel(asking);
    pa_operation_unref(asking);
    if (query.found)
        return Sink::Found;
    return query.done ? Sink::Missing : Sink::NoAnswer;
}

std::unique_ptr<OutputStream> PulseBackEnd::open(const QString &device, int sampleRate,
                                                 const QDeadlineTimer &answerBy, QString *reason)
{
    return openStream(device, sampleRate, answerBy, reason, false);
}

std::unique_ptr<OutputStream> PulseBackEnd::openHeld(const QString &device, int sampleRate,
                                                     const QDeadlineTimer &answerBy,
                                                     QString *reason)
{
    return openStream(device, sampleRate, answerBy, reason, true);
}

std::unique_ptr<OutputStream> PulseBackEnd::openStream(const QString &device, int sampleRate,
                                                       const QDeadlineTimer &answerBy,
                                                       QString *reason, bool held)
{
    Locked locked(loop);
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        *reason = lostReason(context);
        return nullptr;
    }
    // The run's own output while the server has it, else the server's
    // default output now.
    const QByteArray own = device.toUtf8();
    const Sink sink = own.isEmpty() ? Sink::Missing : findSink(own, answerBy);
    if (sink == Sink::NoAnswer) {
        *reason = pa_context_get_state(context) == PA_CONTEXT_READY ? OutputTexts::noAnswer()
                                                                    : lostReason(context);
        return nullptr;
    }
    const bool onOwn = sink == Sink::Found;
    const QString target = onOwn ? device : QStringLiteral("default");
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(std::max(sampleRate, 0)), ChannelCount};
    if (!pa_sample_spec_valid(&spec)) {
        *reason = OutputTexts::formatRefused(target, sampleRate);
        return nullptr;
    }
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_stream *stream = pa_stream_new(context, "Tones", &spec, &map);
    if (!stream) {
        *reason = OutputTexts::notOpened(target);
        return nullptr;
    }
    pa_stream_set_state_callback(stream, streamChanged, loop);
    pa_buffer_attr asked;
    asked.maxlength = uint32_t(-1);
    asked.tlength =
        uint32_t(pa_usec_to_bytes(pa_usec_t(OutputStream::BufferMs) * PA_USEC_PER_MSEC, &spec));
    asked.prebuf = uint32_t(-1);
    asked.minreq = uint32_t(-1);
    asked.fragsize = uint32_t(-1);
    // The buffer asked for is the whole latency, the output's own included,
    // as a plain player asks for its latency.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                         (held ? PA_STREAM_START_CORKED : 0));
    bool connected = pa_stream_connect_playback(stream, onOwn ? own.constData() : nullptr, &asked,
                                                flags, nullptr, nullptr) == 0;
    if (connected)
        waitLocked(loop, context, answerBy, [stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        });
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (connected && state == PA_STREAM_READY)
        return std::make_unique<PulseStream>(loop, context, stream, spec, held);

    const int error = pa_context_errno(context);
    if (pa_context_get_state(context) != PA_CONTEXT_READY)
        *reason = lostReason(context);
    else if (connected && PA_STREAM_IS_GOOD(state))
        *reason = OutputTexts::noAnswer();
    else if (error == PA_ERR_NOENTITY)
        *reason = OutputTexts::noDevice();
    else
        *reason = OutputTexts::notOpened(target);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (connected)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    return nullptr;
}
