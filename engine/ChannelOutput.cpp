#include "ChannelOutput.h"

#include "SoundThreadPriority.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int SampleSize = 16;
constexpr int ChannelCount = 2;

QAudioFormat formatAt(int sampleRate)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(ChannelCount);
    format.setSampleSize(SampleSize);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

QString errorText(QAudio::Error error, const QString &device)
{
    switch (error) {
    case QAudio::OpenError:
        return QObject::tr("the sound output \"%1\" could not be opened").arg(device);
    case QAudio::IOError:
        return QObject::tr("writing to the sound output \"%1\" failed").arg(device);
    case QAudio::FatalError:
        return QObject::tr("the sound output \"%1\" stopped working").arg(device);
    default:
        return QObject::tr("the sound output \"%1\" did not start").arg(device);
    }
}

} // namespace

ChannelOutput::ChannelOutput()
{
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(FeedMs);
    connect(&feeder, &QTimer::timeout, this, &ChannelOutput::feed);
}

ChannelOutput::~ChannelOutput()
{
    close();
}

bool ChannelOutput::prepare(int sampleRate)
{
    if (output && rate == sampleRate && state() != QAudio::StoppedState)
        return true;
    if (output)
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

QAudioDeviceInfo ChannelOutput::deviceNow() const
{
    // A run's first stream takes the default output as it is: listing the
    // devices asks every audio back-end and takes tens of milliseconds,
    // which Start would be heard late by.
    if (deviceName.isEmpty())
        return QAudioDeviceInfo::defaultOutputDevice();
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    const auto listed = [&devices](const QString &name) {
        const auto found =
            std::find_if(devices.begin(), devices.end(),
                         [&name](const QAudioDeviceInfo &d) { return d.deviceName() == name; });
        return found == devices.end() ? QAudioDeviceInfo() : *found;
    };
    const QAudioDeviceInfo own = listed(deviceName);
    if (!own.isNull())
        return own;
    // Opening a device that has just gone would wait for ever in the
    // back-end, so the default is taken only while it is listed.
    const QAudioDeviceInfo fallback = QAudioDeviceInfo::defaultOutputDevice();
    return fallback.isNull() ? fallback : listed(fallback.deviceName());
}

bool ChannelOutput::makeOutputFor(const QAudioDeviceInfo &device)
{
    const QAudioFormat format = formatAt(rate);
    if (!device.isFormatSupported(format)) {
        reason = tr("the sound output \"%1\" does not play 16-bit stereo at %2 Hz")
                     .arg(device.deviceName())
                     .arg(rate);
        return false;
    }
    delete output;
    deviceName = device.deviceName();
    output = new QAudioOutput(device, format, this);
    output->setBufferSize(rate * ToneRule::BytesPerFrame * BufferMs / 1000);
    connect(output, &QAudioOutput::stateChanged, this, [this](QAudio::State) {
        if (!suspended)
            emit stateChanged(state());
    });
    // The ramps live in the samples; the output's own volume stays at full.
    output->setVolume(1.0);
    return true;
}

bool ChannelOutput::openStream()
{
    const QAudioDeviceInfo device = deviceNow();
    if (device.isNull()) {
        reason = tr("no sound output device was found");
        return false;
    }
    if ((!output || device.deviceName() != deviceName) && !makeOutputFor(device))
        return false;
    finishing = false;
    pending.clear();
    pendingAt = pendingSound = pendingSilence = 0;
    streamWritten = soundEnd = 0;
    allTaken.invalidate();
    heard = false;
    sink = output->start();
    if (!sink || output->state() == QAudio::StoppedState) {
        sink = nullptr;
        reason = errorText(output->error(), deviceName);
        return false;
    }
    SoundThreadPriority::raiseCurrentThread();
    feeder.start();
    return true;
}

void ChannelOutput::closeStream()
{
    feeder.stop();
    sink = nullptr;
    if (output && output->state() != QAudio::StoppedState)
        output->stop();
}

QString ChannelOutput::playingFailure() const
{
    if (!lost.isEmpty())
        return lost;
    if (!output || suspended || output->state() != QAudio::StoppedState)
        return QString();
    const QAudio::Error error = output->error();
    if (error == QAudio::NoError || error == QAudio::UnderrunError)
        return QString();
    return errorText(error, deviceName);
}

QAudio::State ChannelOutput::state() const
{
    if (suspended)
        return QAudio::SuspendedState;
    if (!lost.isEmpty())
        return QAudio::StoppedState;
    return output ? output->state() : QAudio::StoppedState;
}

void ChannelOutput::suspend()
{
    if (!output || suspended || output->state() == QAudio::StoppedState)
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
    lost = errorText(QAudio::FatalError, deviceName);
    qWarning().noquote() << "The sound output failed while playing:" << deviceName;
    closeStream();
    emit stateChanged(QAudio::StoppedState);
}

bool ChannelOutput::soundOverForNow() const
{
    return finishing || tones->fadedOut();
}

qint64 ChannelOutput::roomInStream() const
{
    return output->bytesFree();
}

qint64 ChannelOutput::writeToStream(const char *data, qint64 bytes)
{
    return sink->write(data, bytes);
}

void ChannelOutput::feed()
{
    if (!sink || suspended)
        return;
    const qint64 room = roomInStream();
    if (room < 0) {
        streamFailed();
        return;
    }
    qint64 frames = room / ToneRule::BytesPerFrame;
    frames -= writePending(frames);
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
        writePending(frames);
    }
    if (sink)
        notePlayOut();
}

qint64 ChannelOutput::writePending(qint64 frames)
{
    const qint64 waiting = std::min(frames, pendingSound + pendingSilence);
    if (waiting <= 0)
        return 0;
    const qint64 taken = std::max<qint64>(0, writeToStream(pending.constData() + pendingAt,
                                                           waiting * ToneRule::BytesPerFrame)) /
                         ToneRule::BytesPerFrame;
    pendingAt += taken * ToneRule::BytesPerFrame;
    const qint64 sound = std::min(taken, pendingSound);
    pendingSound -= sound;
    pendingSilence -= taken - sound;
    streamWritten += taken;
    if (sound > 0) {
        soundEnd = streamWritten - (taken - sound);
        allTaken.invalidate();
        heard = false;
    }
    return taken;
}

qint64 ChannelOutput::streamFramesTaken() const
{
    const qint64 held =
        std::max(0, output->bufferSize() - output->bytesFree()) / ToneRule::BytesPerFrame;
    return std::max<qint64>(0, streamWritten - held);
}

void ChannelOutput::notePlayOut()
{
    if (heard || soundEnd == 0 || pendingSound > 0 || !soundOverForNow())
        return;
    if (!allTaken.isValid()) {
        if (streamFramesTaken() < soundEnd)
            return;
        allTaken.start();
    }
    if (allTaken.elapsed() < HeardLagMs)
        return;
    heard = true;
    emit playedOut();
}

bool ChannelOutput::drained() const
{
    if (!sink || suspended || (soundEnd == 0 && pendingSound == 0))
        return true;
    return heard;
}

void ChannelOutput::finish()
{
    if (!tones)
        return;
    tones->discardRest();
    finishing = true;
    feed();
    waitForPlayOut(PlayOutLimitMs);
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
    while (isPlaying() && !drained() && limit.isActive() &&
           !QThread::currentThread()->isInterruptionRequested() && loop.exec() >= 0) {
    }
}

bool ChannelOutput::isPlaying() const
{
    // An output that ran dry (idle) is topped up again by the feeder.
    const QAudio::State now = state();
    return now == QAudio::ActiveState || now == QAudio::IdleState;
}

void ChannelOutput::stopNow()
{
    const bool wasSuspended = std::exchange(suspended, false);
    closeStream();
    if (wasSuspended)
        emit stateChanged(QAudio::StoppedState);
}

void ChannelOutput::close()
{
    stopNow();
    delete output;
    output = nullptr;
    delete tones;
    tones = nullptr;
}
