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

ChannelOutput::ChannelOutput() = default;

ChannelOutput::~ChannelOutput()
{
    close();
}

bool ChannelOutput::prepare(int sampleRate)
{
    if (output && rate == sampleRate && output->state() != QAudio::StoppedState)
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
    // The short period of the low-latency category keeps the buffer topped up
    // in small steps.
    output->setCategory(QStringLiteral("game"));
    output->setBufferSize(sampleRate * ToneRule::BytesPerFrame * BufferMs / 1000);
    connect(output, &QAudioOutput::stateChanged, this, &ChannelOutput::stateChanged);
    // The ramps live in the samples; the output's own volume stays at full.
    output->setVolume(1.0);
    output->start(tones);
    if (output->state() == QAudio::StoppedState) {
        reason = errorText(output->error(), deviceName);
        close();
        return false;
    }
    return true;
}

QString ChannelOutput::playingFailure() const
{
    if (!output || output->state() != QAudio::StoppedState)
        return QString();
    const QAudio::Error error = output->error();
    if (error == QAudio::NoError || error == QAudio::UnderrunError)
        return QString();
    return errorText(error, deviceName);
}

QAudio::State ChannelOutput::state() const
{
    return output ? output->state() : QAudio::StoppedState;
}

void ChannelOutput::suspend()
{
    if (output)
        output->suspend();
}

void ChannelOutput::resume()
{
    if (output)
        output->resume();
}

qint64 ChannelOutput::framesPlayed() const
{
    if (!output)
        return 0;
    const qint64 given = output->processedUSecs() * rate / 1000000;
    const qint64 held =
        std::max(0, output->bufferSize() - output->bytesFree()) / ToneRule::BytesPerFrame;
    return std::max<qint64>(0, given - held);
}

bool ChannelOutput::drained() const
{
    if (!output)
        return true;
    // The output falls idle only once it has played everything it was given:
    // the free room of its buffer is no measure of what the server still
    // holds. An output that was never given anything has nothing to play.
    const QAudio::State state = output->state();
    return state == QAudio::IdleState || state == QAudio::StoppedState ||
           (state == QAudio::ActiveState && output->processedUSecs() == 0);
}

void ChannelOutput::finish()
{
    if (state() == QAudio::ActiveState && tones)
        tones->discardRest();
    // It reports idle only once it has run dry.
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
    while (state() == QAudio::ActiveState && condition() && clock.elapsed() < limitMs &&
           !QThread::currentThread()->isInterruptionRequested() && loop.exec() >= 0) {
    }
}

void ChannelOutput::stopNow()
{
    if (output && output->state() != QAudio::StoppedState)
        output->stop();
}

void ChannelOutput::close()
{
    stopNow();
    delete output;
    output = nullptr;
    delete tones;
    tones = nullptr;
}
