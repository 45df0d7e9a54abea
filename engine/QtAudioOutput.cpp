/*
 * Opens the tone output through Qt's audio output as 16-bit stereo PCM at the run's rate, on the
 * named device if it is listed, else on the listed default. Each stream is pushed to: start()
 * hands over the device that write() fills, and the stream counts the frames taken. From that
 * count, less what the buffer still holds and one buffer's length more, framesHeard() estimates
 * what was heard. open() checks the device and the format before it builds and starts a stream,
 * and returns none that failed to start.
 */
#include "QtAudioOutput.h"

#include "ToneRule.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>

#include <algorithm>

namespace {

QAudioFormat formatAt(int sampleRate)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

QString errorText(QAudio::Error error, const QString &device)
{
    switch (error) {
    case QAudio::OpenError:
        return OutputTexts::notOpened(device);
    case QAudio::IOError:
        return QObject::tr("writing to the sound output \"%1\" failed").arg(device);
    case QAudio::FatalError:
        return OutputTexts::stoppedWorking(device);
    default:
        return QObject::tr("the sound output \"%1\" did not start").arg(device);
    }
}

// The device of that name while it is listed, else the default output while
// that is: opening a device that has just gone would wait for ever.
QAudioDeviceInfo deviceNow(const QString &name)
{
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    const auto listed = [&devices](const QString &wanted) {
        const auto found =
            std::find_if(devices.begin(), devices.end(),
                         [&wanted](const QAudioDeviceInfo &d) { return d.deviceName() == wanted; });
        return found == devices.end() ? QAudioDeviceInfo() : *found;
    };
    // An empty name goes straight to the default output.
    const QAudioDeviceInfo own = name.isEmpty() ? QAudioDeviceInfo() : listed(name);
    if (!own.isNull())
        return own;
    const QAudioDeviceInfo fallback = QAudioDeviceInfo::defaultOutputDevice();
    // The default is taken only if it is listed too, so a default that has just gone gives a null
    // device.
    return fallback.isNull() ? fallback : listed(fallback.deviceName());
}

class QtAudioStream : public OutputStream
{
public:
    QtAudioStream(const QAudioDeviceInfo &info, int sampleRate)
        : output(info, formatAt(sampleRate)), name(info.deviceName()), rate(sampleRate)
    {
        // The buffer holds BufferMs of sound: frames per second times bytes per frame times the
        // milliseconds, over 1000.
        output.setBufferSize(rate * ToneRule::BytesPerFrame * BufferMs / 1000);
        // The ramps live in the samples; the output's own volume stays full.
        output.setVolume(1.0);
    }

    // False, with the reason, when the output does not start.
    bool start(QString *reason)
    {
        sink = output.start();
        // A null device, or an output already back in StoppedState, means it did not start; the
        // reason comes from its error.
        if (sink && output.state() != QAudio::StoppedState)
            return true;
        sink = nullptr;
        *reason = errorText(output.error(), name);
        return false;
    }

    // -1 tells the caller the output has failed, as opposed to 0 for a full buffer.
    qint64 room() const override { return failed() ? -1 : output.bytesFree(); }

    qint64 write(const char *data, qint64 bytes) override
    {
        // Reached only on a started stream: open() never returns one whose start failed, so sink
        // is set here.
        const qint64 taken = sink->write(data, bytes);
        if (taken > 0)
            written += taken / ToneRule::BytesPerFrame;
        return taken;
    }

    qint64 framesHeard() override
    {
        const qint64 held =
            std::max(0, output.bufferSize() - output.bytesFree()) / ToneRule::BytesPerFrame;
        const qint64 lagFrames = qint64(rate) * BufferMs / 1000;
        // Taken as heard: everything written less what is buffered and one buffer's length more.
        // With 10000 written, 2000 held and a lag of 4800, that is 3200. The max keeps the result
        // from ever going back, and keeps it at 0 while the lag exceeds what was written.
        heard = std::max(heard, written - held - lagFrames);
        return heard;
    }

    // The buffer itself plus the further buffer's length that framesHeard() assumes.
    int lagMs() override { return 2 * BufferMs; }
    QString failure() const override { return errorText(output.error(), name); }
    QString device() const override { return name; }

private:
    bool failed() const
    {
        const QAudio::Error error = output.error();
        // Only a stop with an error counts; a stop after an underrun does not make room() report a
        // failure.
        return output.state() == QAudio::StoppedState && error != QAudio::NoError &&
               error != QAudio::UnderrunError;
    }

    QAudioOutput output;
    QIODevice *sink = nullptr;
    const QString name;
    const int rate;
    qint64 written = 0;
    qint64 heard = 0;
};

} // namespace

bool QtAudioBackEnd::hasDevice()
{
    return !deviceNow(QString()).isNull();
}

std::unique_ptr<OutputStream> QtAudioBackEnd::open(const QString &device, int sampleRate,
                                                   const QDeadlineTimer &, QString *reason)
{
    const QAudioDeviceInfo info = deviceNow(device);
    if (info.isNull()) {
        *reason = OutputTexts::noDevice();
        return nullptr;
    }
    if (!info.isFormatSupported(formatAt(sampleRate))) {
        *reason = OutputTexts::formatRefused(info.deviceName(), sampleRate);
        return nullptr;
    }
    auto stream = std::make_unique<QtAudioStream>(info, sampleRate);
    if (!stream->start(reason))
        return nullptr;
    return stream;
}
