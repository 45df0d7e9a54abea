#include "ChannelOutput.h"

#include "ToneDevice.h"
#include "ToneRule.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int SampleSize = 16;
constexpr int ChannelCount = 2;
// How often a wait for the output looks at it again.
constexpr int PollMs = 2;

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
    rate = sampleRate;

    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
    if (info.isNull()) {
        reason = tr("no sound output device was found");
        return false;
    }
    deviceName = info.deviceName();
    const QAudioFormat format = formatAt(sampleRate);
    if (!info.isFormatSupported(format)) {
        reason = tr("the sound output \"%1\" does not play 16-bit stereo at %2 Hz")
                     .arg(deviceName)
                     .arg(sampleRate);
        return false;
    }

    tones = new ToneDevice(sampleRate);
    if (!tones->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // The fixed text the diagnostics have always given for a sample
        // device that cannot be opened; those who read the log look for it.
        qCritical() << "Invalid operation while opening QBuffer. audio/pcm";
        reason = tr("the tone could not be made");
        close();
        return false;
    }
    output = new QAudioOutput(info, format, this);
    output->setBufferSize(sampleRate * ToneRule::BytesPerFrame * BufferMs / 1000);
    connect(output, &QAudioOutput::stateChanged, this, [this](QAudio::State) {
        if (!suspended)
            emit stateChanged(state());
    });
    // The ramps live in the samples; the output's own volume stays at full.
    output->setVolume(1.0);
    if (!openStream()) {
        reason = errorText(output->error(), deviceName);
        close();
        return false;
    }
    return true;
}

bool ChannelOutput::openStream()
{
    finishing = false;
    deviceFramesAtOpen = tones->framesGiven();
    soundWritten = silenceWritten = 0;
    silenceLast = false;
    gaps.clear();
    sink = output->start();
    if (!sink || output->state() == QAudio::StoppedState) {
        sink = nullptr;
        return false;
    }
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
    if (!openStream())
        qWarning() << "The sound output could not be opened again after the pause";
    emit stateChanged(state());
}

bool ChannelOutput::soundOverForNow() const
{
    return finishing || tones->fadedOut();
}

void ChannelOutput::feed()
{
    if (!sink || suspended)
        return;
    const qint64 room = output->bytesFree() / ToneRule::BytesPerFrame;
    if (room <= 0)
        return;
    const qint64 bytes = room * ToneRule::BytesPerFrame;
    if (block.size() < bytes)
        block.resize(int(bytes));
    char *data = block.data();
    const qint64 sound = std::max<qint64>(0, tones->read(data, bytes)) / ToneRule::BytesPerFrame;
    qint64 silence = 0;
    if (sound < room && soundOverForNow()) {
        silence = room - sound;
        std::memset(data + sound * ToneRule::BytesPerFrame, 0,
                    size_t(silence * ToneRule::BytesPerFrame));
    }
    if (sound + silence == 0)
        return;
    sink->write(data, (sound + silence) * ToneRule::BytesPerFrame);
    if (silence > 0) {
        if (silenceLast && sound == 0)
            gaps.back().second += silence;
        else
            gaps.emplace_back(soundWritten + sound, silence);
    }
    silenceLast = silence > 0 || (silenceLast && sound == 0);
    soundWritten += sound;
    silenceWritten += silence;
}

qint64 ChannelOutput::streamFramesPlayed() const
{
    if (!output)
        return 0;
    const qint64 written = soundWritten + silenceWritten;
    const qint64 held =
        std::max(0, output->bufferSize() - output->bytesFree()) / ToneRule::BytesPerFrame;
    return std::max<qint64>(0, written - held);
}

qint64 ChannelOutput::soundFramesIn(qint64 streamFrames) const
{
    qint64 silenceBefore = 0;
    for (const auto &[soundBefore, silence] : gaps) {
        const qint64 start = soundBefore + silenceBefore;
        if (streamFrames <= start)
            break;
        if (streamFrames < start + silence)
            return soundBefore;
        silenceBefore += silence;
    }
    return std::min(streamFrames - silenceBefore, soundWritten);
}

qint64 ChannelOutput::framesPlayed() const
{
    return deviceFramesAtOpen + soundFramesIn(streamFramesPlayed());
}

bool ChannelOutput::drained() const
{
    if (!output || state() == QAudio::StoppedState || suspended || soundWritten == 0)
        return true;
    if (!soundOverForNow())
        return false;
    // Ran dry with nothing more to give, or has played every frame of sound.
    return output->state() == QAudio::IdleState ||
           soundFramesIn(streamFramesPlayed()) >= soundWritten;
}

void ChannelOutput::finish()
{
    if (!tones)
        return;
    tones->discardRest();
    finishing = true;
    feed();
    waitWhilePlaying([this] { return !drained(); }, PlayOutLimitMs);
    stopNow();
}

void ChannelOutput::waitWhilePlaying(const std::function<bool()> &condition, int limitMs)
{
    // The output is fed from this thread's events, so wait in an event loop,
    // polling.
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(PollMs);
    // exec() gives -1 at once once the thread has been told to quit.
    while (isPlaying() && condition() && clock.elapsed() < limitMs &&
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
