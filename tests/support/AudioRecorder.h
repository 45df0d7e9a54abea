#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

// Records what one of the test sound server's null sinks ("ci_sink" unless
// told) plays, from its monitor, with parecord in a process of its own (so the recording keeps pace
// even while the test's own threads are held up). The null sink passes the
// samples through unchanged: a side that got nothing records as exact zeros.
//
//     AudioRecorder recorder;
//     QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
//     ... play ...
//     QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
//     recorder.left(), recorder.right()   // 16-bit samples at 44100 Hz
class AudioRecorder
{
public:
    static constexpr int SampleRate = 44100;

    AudioRecorder();
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder &) = delete;
    AudioRecorder &operator=(const AudioRecorder &) = delete;

    // The latency the recorder asks of the sink's monitor unless told: the
    // null sink then mixes its streams in blocks of this length (its
    // period), and a stream started while it mixes one begins with the next.
    static constexpr int PeriodMs = 20;

    // Returns once samples are arriving from the sink's monitor, or false
    // (see errorText()). `periodMs`: see PeriodMs.
    bool start(const QString &sink = QStringLiteral("ci_sink"), int periodMs = PeriodMs);
    // Lets the sink's last samples arrive, ends the recording and reads it.
    bool stop();

    // How far the recording has got, to mark a moment (a click) while it
    // runs; after stop(), the sample index of that moment. The mark trails
    // what the sink plays by the recorder's own latency (about 20 ms).
    qint64 mark() const;
    qint64 sampleAt(qint64 mark) const;

    const QVector<qint16> &left() const { return leftSamples; }
    const QVector<qint16> &right() const { return rightSamples; }
    QString errorText() const { return error; }

private:
    bool readWav();

    QTemporaryDir dir;
    QString path;
    QProcess parecord;
    qint64 dataOffset = 0; // of the samples in the file, known once read
    QVector<qint16> leftSamples;
    QVector<qint16> rightSamples;
    QString error;
};
