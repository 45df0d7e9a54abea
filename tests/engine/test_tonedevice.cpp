#include "GainEnvelope.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int Rate = 44100;
constexpr int ChunkFrames = 441; // 10 ms, as the output asks

// The left samples of what a read gave.
QVector<qint16> leftOf(const QByteArray &bytes)
{
    QVector<qint16> left;
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    for (int i = 0; i + 1 < bytes.size() / 2; i += 2)
        left.append(samples[i]);
    return left;
}

int peak(const QVector<qint16> &samples, int from, int to)
{
    int top = 0;
    for (int i = std::max(from, 0); i < std::min(to, samples.size()); ++i)
        top = std::max(top, std::abs(int(samples[i])));
    return top;
}

// Reads 10 ms chunks until the device gives nothing or `frames` are read.
QByteArray readUpTo(ToneDevice &device, qint64 frames)
{
    QByteArray all;
    while (all.size() / ToneRule::BytesPerFrame < frames) {
        const qint64 want = std::min<qint64>(ChunkFrames, frames - all.size() / 4);
        const QByteArray chunk = device.read(want * ToneRule::BytesPerFrame);
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    return all;
}

int levelAt(int volume)
{
    return int(32767 * GainEnvelope::gainOf(volume));
}

} // namespace

// The run's sample source: steps back to back, the level ramps made in the
// samples, pauses and stops that fade.
class TestToneDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A step gives exactly its rule's frames, rising from silence at a unit
    // every 20 ms and then the rule's own samples at full volume; then it has
    // ended and gives nothing until the next step, whose first frame follows.
    void aStepGivesItsFramesThenTheNextFollows()
    {
        const ToneRule first(441.0f, 3000, Rate, LeftOnly);
        const ToneRule second(882.0f, 500, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QSignalSpy finished(&device, &ToneDevice::stepFinished);

        device.beginStep(first, 100);
        const QByteArray played = readUpTo(device, first.frames() + 10000);
        QCOMPARE(qint64(played.size()), first.byteCount());
        QVERIFY(device.stepEnded());
        QCOMPARE(finished.count(), 1);
        QVERIFY(device.read(400).isEmpty());

        // After the rise (101 units of 20 ms) the samples are the rule's, up
        // to the step's own fade over its last milliseconds.
        const qint64 risen = qint64(Rate) * 2100 / 1000 * ToneRule::BytesPerFrame;
        const qint64 fadeBytes = qint64(Rate) * ToneDevice::StopFadeMs / 1000 * 4;
        QByteArray expected(int(first.byteCount() - risen - fadeBytes), '\0');
        first.render(risen, expected.data(), expected.size());
        QVERIFY(played.mid(int(risen), expected.size()) == expected);
        // It ends at silence, so the next step's rise follows without a click.
        const QVector<qint16> left = leftOf(played);
        QVERIFY(peak(left, left.size() - 20, left.size()) <= 32767 * 20 / 220);
        QVERIFY(std::abs(left.last()) <= 200);
        // The rise: near silence at first, a quarter of the way up after
        // 0.5 s, as the slider's scale has it.
        QVERIFY(peak(left, 0, 441) <= levelAt(1));
        QVERIFY(std::abs(peak(left, 22050 - 441, 22050) - levelAt(25)) <=
                levelAt(26) - levelAt(25));

        device.beginStep(second, 100);
        QVERIFY(!device.stepEnded());
        QCOMPARE(qint64(readUpTo(device, second.frames() + 1000).size()), second.byteCount());
        QCOMPARE(finished.count(), 2);
    }

    // A pause fades out along the falling ramp, a unit every 10 ms, down to
    // volume 1; then the device gives nothing, and the frames the fade played
    // are given back: the step goes on from where the pause began.
    void aPauseFadesOutAndGivesTheFadeBack_data()
    {
        QTest::addColumn<int>("pauseAtMs");
        QTest::newRow("mid-step") << 2500;
        QTest::newRow("in the step's last second") << 2900;
    }
    void aPauseFadesOutAndGivesTheFadeBack()
    {
        QFETCH(int, pauseAtMs);
        const ToneRule rule(441.0f, 3000, Rate, RightOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        const qint64 mark = qint64(Rate) * pauseAtMs / 1000;
        QCOMPARE(qint64(readUpTo(device, mark).size()), mark * 4);

        device.pause();
        QVERIFY(device.pausing());
        const QByteArray fade = readUpTo(device, 10 * Rate);
        // From full volume 99 units of 10 ms (volume 100 and 99 are both full).
        const int fadeFrames = fade.size() / 4;
        QVERIFY2(std::abs(fadeFrames - Rate * 99 / 100) <= 2,
                 qPrintable(QString::number(fadeFrames)));
        QVector<qint16> right;
        const auto *samples = reinterpret_cast<const qint16 *>(fade.constData());
        for (int i = 1; i < fade.size() / 2; i += 2)
            right.append(samples[i]);
        QVERIFY(peak(right, 0, 441) >= levelAt(99) * 0.99);
        QVERIFY(peak(right, fadeFrames - 441, fadeFrames) <= levelAt(2));
        // Never rising on the way down.
        for (int at = 0; at + 882 <= fadeFrames; at += 441)
            QVERIFY(peak(right, at + 441, at + 882) <= peak(right, at, at + 441) + 2);
        QVERIFY(device.fadedOut());
        QVERIFY(!device.stepEnded());
        QCOMPARE(device.stepFramesDone(), mark);
        QVERIFY(device.read(400).isEmpty());

        // Resumed: the rest of the step from the mark, rising from silence.
        device.resume(100);
        const QByteArray rest = readUpTo(device, 10 * Rate);
        QCOMPARE(qint64(rest.size()), rule.byteCount() - mark * 4);
        QVERIFY(std::abs(rest.at(1)) + std::abs(rest.at(3)) <= 2);
        QVERIFY(device.stepEnded());
    }

    // A resume while the pause is still fading rises again from where the
    // fade got to; the step simply goes on.
    void aResumeDuringTheFadeRisesFromItsLevel()
    {
        const ToneRule rule(441.0f, 3000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 60);
        readUpTo(device, 2 * Rate);
        device.pause();
        const QVector<qint16> fading = leftOf(readUpTo(device, Rate / 5));
        device.resume(60);
        QVERIFY(device.playing());
        const QVector<qint16> rising = leftOf(readUpTo(device, Rate / 10));
        QVERIFY(peak(rising, 0, 441) <= peak(fading, fading.size() - 441, fading.size()) + 2);
        QVERIFY(peak(rising, 0, 441) >= levelAt(38));
        QCOMPARE(device.stepFramesDone(), qint64(2 * Rate + Rate / 5 + Rate / 10));
    }

    // A stop fades to silence within a few milliseconds and ends the step; a
    // paused step ends at once.
    void aStopFadesQuicklyAndEndsTheStep()
    {
        const ToneRule rule(441.0f, 3000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QSignalSpy finished(&device, &ToneDevice::stepFinished);
        device.beginStep(rule, 100);
        readUpTo(device, Rate * 2.2);
        device.stop();
        const QVector<qint16> tail = leftOf(readUpTo(device, Rate));
        QVERIFY(tail.size() <= Rate * ToneDevice::StopFadeMs / 1000);
        QVERIFY(std::abs(tail.last()) <= 330);
        QVERIFY(device.stepEnded());
        QCOMPARE(finished.count(), 1);

        device.beginStep(rule, 100, true);
        QVERIFY(device.fadedOut());
        QVERIFY(device.read(400).isEmpty());
        device.stop();
        QVERIFY(device.stepEnded());
    }

    void aStepWithoutFramesEndsAtItsFirstRead()
    {
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QSignalSpy finished(&device, &ToneDevice::stepFinished);
        device.beginStep(ToneRule(0.0f, 1000, Rate, LeftOnly), 100);
        QVERIFY(device.read(400).isEmpty());
        QVERIFY(device.stepEnded());
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestToneDevice)
#include "test_tonedevice.moc"
