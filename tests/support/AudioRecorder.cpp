#include "AudioRecorder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <csignal>

AudioRecorder::AudioRecorder() : path(dir.filePath(QStringLiteral("recording.wav"))) {}

AudioRecorder::~AudioRecorder()
{
    if (parecord.state() != QProcess::NotRunning) {
        parecord.kill();
        parecord.waitForFinished(5000);
    }
}

bool AudioRecorder::start(const QString &sink, int periodMs)
{
    // Small fragments, so samples reach the file soon after they were played.
    parecord.start(QStringLiteral("parecord"),
                   {QStringLiteral("--device=%1.monitor").arg(sink),
                    QStringLiteral("--file-format=wav"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=%1").arg(SampleRate), QStringLiteral("--channels=2"),
                    QStringLiteral("--latency-msec=%1").arg(periodMs), path});
    if (!parecord.waitForStarted(10000)) {
        error = QStringLiteral("parecord did not start: ") + parecord.errorString();
        return false;
    }
    // The null sink runs all the time, so its monitor delivers silence from
    // the first moment: a growing file means the recording is live.
    const QDeadlineTimer deadline(20000);
    while (QFileInfo(path).size() < 44 + 4 * 2048) {
        if (deadline.hasExpired() || parecord.state() == QProcess::NotRunning) {
            error = QStringLiteral("parecord records nothing: ") +
                    QString::fromLocal8Bit(parecord.readAllStandardError());
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool AudioRecorder::stop()
{
    // What was played last is still on its way through the sink.
    QThread::msleep(400);
    // A recorder that has ended already (its server went) has no process to
    // signal: the id 0 would signal every process of the test's group.
    const qint64 recording = parecord.processId();
    if (parecord.state() != QProcess::Running || recording <= 0) {
        error = QStringLiteral("parecord ended before the recording was stopped: ") +
                QString::fromLocal8Bit(parecord.readAllStandardError());
        return false;
    }
    ::kill(pid_t(recording), SIGINT); // parecord completes the header on SIGINT
    if (!parecord.waitForFinished(10000)) {
        error = QStringLiteral("parecord did not end");
        return false;
    }
    return readWav();
}

qint64 AudioRecorder::mark() const
{
    return QFileInfo(path).size();
}

qint64 AudioRecorder::sampleAt(qint64 mark) const
{
    return qMax<qint64>(0, (mark - dataOffset) / 4);
}

bool AudioRecorder::readWav()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no recording: ") + file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        error = QStringLiteral("the recording is no WAV file");
        return false;
    }
    // Walk the chunks to "data"; its stated size may be a placeholder, so
    // the data runs to the end of the file at most.
    int pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        pos += 8;
        if (id == "data") {
            dataOffset = pos;
            const qint64 available = bytes.size() - pos;
            const qint64 length = qMin<qint64>(size, available) / 4 * 4;
            leftSamples.resize(int(length / 4));
            rightSamples.resize(int(length / 4));
            for (int i = 0; i < leftSamples.size(); ++i) {
                const char *frame = bytes.constData() + pos + i * 4;
                leftSamples[i] = qFromLittleEndian<qint16>(frame);
                rightSamples[i] = qFromLittleEndian<qint16>(frame + 2);
            }
            return true;
        }
        pos += int(size + (size & 1));
    }
    error = QStringLiteral("the recording has no data");
    return false;
}
