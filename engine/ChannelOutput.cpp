#include "ChannelOutput.h"

#include "JointStart.h"
#include "PulseOutput.h"
#include "QtAudioOutput.h"
#include "SoundThreadPriority.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// The frames after a stream's last frame of sound that must have been
// played too before the sound counts as heard: a little room for an output
// whose latency the server reckons a little short.
constexpr int HeardMarginMs = 10;

enum class Way
{
    None,
    Server,
    Qt,
    Nothing // neither a server nor a device of Qt's own
};

// Which way the tones play is logged when it is first known and whenever it
// changes: what was found, as the user is told when nothing was.
void logWay(Way way, const QString &why = QString())
{
    static std::atomic<Way> logged{Way::None};
    if (logged.exchange(way) == way)
        return;
    if (way == Way::Server)
        qDebug().noquote() << "Tones play through the sound server";
    else if (way == Way::Qt)
        qDebug().noquote() << "No sound server answered (" + why +
                                  "): tones play through Qt's audio output";
    else
        qDebug().noquote() << "No sound server answered (" + why +
                                  ") and Qt's audio output has no device: no tones can play";
}

// A way to the outputs by `answerBy`: the server's, or Qt's where no server
// answers. Null with *reason when a server is there but does not answer:
// Qt's own client of it would hang as well.
std::shared_ptr<SoundBackEnd> connectNow(const QDeadlineTimer &answerBy, QString *reason)
{
    PulseBackEnd::Connection outcome;
    QString why;
    std::shared_ptr<SoundBackEnd> server = PulseBackEnd::connect(answerBy, &outcome, &why);
    if (server) {
        logWay(Way::Server);
        return server;
    }
    if (outcome == PulseBackEnd::Connection::NoAnswer) {
        *reason = why;
        return nullptr;
    }
    logWay(QtAudioBackEnd::hasDevice() ? Way::Qt : Way::Nothing, why);
    return std::make_shared<QtAudioBackEnd>();
}

// The connections kept for the channels' lines, each used by one run at a
// time and kept for the next, so that the server is not told of a client
// going away and coming back at every Start. Made again when unusable; a
// way through Qt is not kept, so a server that starts later is found.
std::shared_ptr<SoundBackEnd> keptConnection(int line, const QDeadlineTimer &answerBy,
                                             QString *reason)
{
    static std::mutex guards[ChannelOutput::LineCount];
    static std::shared_ptr<SoundBackEnd> kept[ChannelOutput::LineCount];
    const std::lock_guard<std::mutex> guard(guards[line]);
    if (kept[line] && kept[line]->usable())
        return kept[line];
    kept[line].reset();
    std::shared_ptr<SoundBackEnd> way = connectNow(answerBy, reason);
    if (std::dynamic_pointer_cast<PulseBackEnd>(way))
        kept[line] = way;
    return way;
}

} // namespace

ChannelOutput::ChannelOutput(int line) : line(line)
{
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(FeedMs);
    connect(&feeder, &QTimer::timeout, this, &ChannelOutput::feed);
}

ChannelOutput::ChannelOutput(std::shared_ptr<SoundBackEnd> way) : ChannelOutput(NoLine)
{
    backEnd = std::move(way);
}

ChannelOutput::~ChannelOutput()
{
    close();
    leaveJointStart();
    backEnd.reset();
}

void ChannelOutput::startTogether(std::shared_ptr<JointStart> joint, std::function<Told()> told)
{
    leaveJointStart();
    startsWith = std::move(joint);
    toldWhileHeld = std::move(told);
}

void ChannelOutput::leaveJointStart()
{
    for (std::shared_ptr<JointStart> *joint : {&startsWith, &heldFor}) {
        if (*joint)
            (*joint)->withdraw();
        joint->reset();
    }
}

bool ChannelOutput::prepare(int sampleRate)
{
    if (tones && rate == sampleRate && state() != QAudio::StoppedState)
        return true;
    if (tones)
        finish();
    close();
    reason.clear();
    lost.clear();
    deviceName.clear(); // a new run plays on the default output now
    rate = sampleRate;

    tones = new ToneDevice(sampleRate);
    if (!tones->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // The fixed text the diagnostics have always given for a sample
        // device that cannot be opened; those who read the log look for it.
        qCritical() << "Invalid operation while opening QBuffer. audio/pcm";
        reason = tr("the tone could not be made");
        close();
        return false;
    }
    if (!openStream()) {
        close();
        return false;
    }
    return true;
}

bool ChannelOutput::haveBackEnd(const QDeadlineTimer &answerBy)
{
    if (backEnd && backEnd->usable())
        return true;
    stream.reset();
    backEnd = line >= 0 && line < LineCount ? keptConnection(line, answerBy, &reason)
                                            : connectNow(answerBy, &reason);
    return backEnd != nullptr;
}

bool ChannelOutput::openStream()
{
    // One answer limit for the whole opening, a reconnection included: the
    // channel is held no longer than that by a server that hangs. The other
    // channel does not wait for an output that cannot play.
    const QDeadlineTimer answerBy(PulseBackEnd::AnswerLimitMs);
    if (!haveBackEnd(answerBy)) {
        leaveJointStart();
        return false;
    }
    stream = startsWith ? backEnd->openHeld(deviceName, rate, answerBy, &reason)
                        : backEnd->open(deviceName, rate, answerBy, &reason);
    if (!stream) {
        leaveJointStart();
        return false;
    }
    // A stream that plays already (Qt's output cannot hold one) must not
    // wait for the other channel: it would run dry meanwhile.
    if (stream->isHeld())
        heldFor = std::move(startsWith);
    else
        leaveJointStart();
    deviceName = stream->device();
    finishing = false;
    // What a feed renders into is had, its pages touched, before the first
    // sound: after a stall a feed fills the whole stream at once, and then
    // must not wait for memory to be found (on a busy machine, paged in).
    // Kept while the stream is open.
    const int bufferBytes = int(qint64(rate) * BufferMs / 1000 * ToneRule::BytesPerFrame);
    if (pending.capacity() < bufferBytes)
        pending.reserve(bufferBytes);
    pending.fill('\0', bufferBytes);
    pendingAt = pendingSound = pendingSilence = 0;
    streamWritten = soundEnd = 0;
    heard = false;
    SoundThreadPriority::raiseFeedingThread();
    feeder.start();
    return true;
}

void ChannelOutput::closeStream()
{
    feeder.stop();
    if (heldFor) {
        heldFor->withdraw();
        heldFor.reset();
    }
    if (stream)
        deviceName = stream->device(); // where it plays now, if it was moved
    stream.reset();
}

QAudio::State ChannelOutput::state() const
{
    if (suspended)
        return QAudio::SuspendedState;
    if (!lost.isEmpty() || !stream)
        return QAudio::StoppedState;
    return QAudio::ActiveState;
}

void ChannelOutput::suspend()
{
    if (!stream || suspended)
        return;
    suspended = true;
    closeStream();
    emit stateChanged(QAudio::SuspendedState);
}

void ChannelOutput::resume()
{
    if (!suspended)
        return;
    suspended = false;
    if (!openStream()) {
        lost = reason;
        qWarning().noquote() << "The sound output could not be opened again after the pause:"
                             << lost;
        closeStream();
    }
    emit stateChanged(state());
}

void ChannelOutput::streamFailed()
{
    lost = stream->failure();
    qWarning().noquote() << "The sound output failed while playing:" << lost;
    closeStream();
    emit stateChanged(QAudio::StoppedState);
}

bool ChannelOutput::soundOverForNow() const
{
    return finishing || tones->fadedOut();
}

qint64 ChannelOutput::roomInStream() const
{
    return stream->room();
}

qint64 ChannelOutput::writeToStream(const char *data, qint64 bytes)
{
    return stream->write(data, bytes);
}

void ChannelOutput::feed()
{
    if (!stream || suspended)
        return;
    const qint64 room = roomInStream();
    if (room < 0) {
        streamFailed();
        return;
    }
    qint64 frames = room / ToneRule::BytesPerFrame;
    const qint64 first = writePending(frames);
    if (first < 0) {
        streamFailed();
        return;
    }
    frames -= first;
    if (frames > 0 && pendingSound + pendingSilence == 0) {
        pending.resize(int(frames * ToneRule::BytesPerFrame));
        char *data = pending.data();
        const qint64 sound =
            std::max<qint64>(0, tones->read(data, frames * ToneRule::BytesPerFrame)) /
            ToneRule::BytesPerFrame;
        qint64 silence = 0;
        if (sound < frames && soundOverForNow()) {
            silence = frames - sound;
            std::memset(data + sound * ToneRule::BytesPerFrame, 0,
                        size_t(silence * ToneRule::BytesPerFrame));
        }
        pendingAt = 0;
        pendingSound = sound;
        pendingSilence = silence;
        if (writePending(frames) < 0) {
            streamFailed();
            return;
        }
    }
    if (heldFor) {
        startWhenFull();
        if (!stream)
            return;
    }
    logDropOuts();
    notePlayOut();
}

void ChannelOutput::logDropOuts()
{
    for (const int ms : stream->takeDropOuts()) {
        const QString which = line >= 0 && line < LineCount
                                  ? QStringLiteral("Channel %1's").arg(QChar('A' + line))
                                  : QStringLiteral("A");
        qWarning().noquote()
            << QStringLiteral("Drop-out: %1 sound output ran dry for %2 ms").arg(which).arg(ms);
    }
}

// A sound server starts a stream only once it holds a whole buffer: started
// with less, the stream would begin when its next feed completes it, not
// with the other channel's. Once the sound is over for now, silence fills it.
void ChannelOutput::startWhenFull()
{
    const qint64 room = roomInStream();
    if (room < 0) {
        streamFailed();
        return;
    }
    if (room >= ToneRule::BytesPerFrame && !soundOverForNow())
        return;
    OutputStream *held = stream.get();
    Told told = Told::Nothing;
    const auto leave = [this, &told] {
        told = toldWhileHeld ? toldWhileHeld() : Told::Nothing;
        return told != Told::Nothing;
    };
    if (!std::exchange(heldFor, nullptr)->arrive([held] { held->start(); }, leave))
        leftUnheard(told);
}

void ChannelOutput::leftUnheard(Told told)
{
    if (told == Told::Stop) {
        stopNow();
        return;
    }
    // What it held is dropped with it: the step begins again from its start.
    closeStream();
    suspended = true;
    tones->beginAgainPaused();
    qDebug() << "Sound Paused";
    emit stateChanged(QAudio::SuspendedState);
}

qint64 ChannelOutput::writePending(qint64 frames)
{
    const qint64 waiting = std::min(frames, pendingSound + pendingSilence);
    if (waiting <= 0)
        return 0;
    const qint64 written =
        writeToStream(pending.constData() + pendingAt, waiting * ToneRule::BytesPerFrame);
    if (written < 0)
        return -1;
    const qint64 taken = written / ToneRule::BytesPerFrame;
    pendingAt += taken * ToneRule::BytesPerFrame;
    const qint64 sound = std::min(taken, pendingSound);
    pendingSound -= sound;
    pendingSilence -= taken - sound;
    streamWritten += taken;
    if (sound > 0) {
        soundEnd = streamWritten - (taken - sound);
        heard = false;
    }
    return taken;
}

void ChannelOutput::notePlayOut()
{
    if (heard || soundEnd == 0 || pendingSound > 0 || !soundOverForNow())
        return;
    if (stream->framesHeard() < soundEnd + qint64(rate) * HeardMarginMs / 1000)
        return;
    heard = true;
    emit playedOut();
}

bool ChannelOutput::drained() const
{
    if (!stream || suspended || (soundEnd == 0 && pendingSound == 0))
        return true;
    return heard;
}

int ChannelOutput::playOutLimitMs() const
{
    return std::max(PlayOutLimitMs, stream ? stream->lagMs() + PlayOutGraceMs : 0);
}

void ChannelOutput::finish()
{
    if (!tones)
        return;
    tones->discardRest();
    finishing = true;
    feed();
    waitForPlayOut(playOutLimitMs());
    stopNow();
}

void ChannelOutput::waitForPlayOut(int limitMs)
{
    // The output is fed, and decides it has played out, in this thread's
    // events.
    QEventLoop loop;
    connect(this, &ChannelOutput::playedOut, &loop, &QEventLoop::quit);
    connect(this, &ChannelOutput::stateChanged, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    // exec() gives -1 at once once the thread has been told to quit.
    while (state() == QAudio::ActiveState && !drained() && limit.isActive() &&
           !QThread::currentThread()->isInterruptionRequested() && loop.exec() >= 0) {
    }
}

void ChannelOutput::stopNow()
{
    const bool wasOpen = stream || suspended;
    suspended = false;
    closeStream();
    if (wasOpen)
        emit stateChanged(QAudio::StoppedState);
}

void ChannelOutput::close()
{
    stopNow();
    delete tones;
    tones = nullptr;
}
