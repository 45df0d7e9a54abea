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

// Reads 10 ms chunks until the device gives nothing, checking that no read
// reports a negative count; the frames read.
QByteArray readToEnd(ToneDevice &device)
{
    QByteArray all;
    char chunk[ChunkFrames * ToneRule::BytesPerFrame];
    for (;;) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0) {
            QTest::qFail(qPrintable(QStringLiteral("a read gave %1").arg(got)), __FILE__, __LINE__);
            return all;
        }
        if (got == 0)
            return all;
        all.append(chunk, int(got));
    }
}

// The gain of each frame of `played` against the rule's own samples from
// frame `from` on, where the rule's sample is large enough to tell it.
QVector<double> gainsAgainst(const ToneRule &rule, qint64 from, const QByteArray &played)
{
    QByteArray plain(played.size(), '\0');
    rule.render(from * ToneRule::BytesPerFrame, plain.data(), plain.size());
    const QVector<qint16> heard = leftOf(played);
    const QVector<qint16> wave = leftOf(plain);
    QVector<double> gains;
    for (int i = 0; i < wave.size(); ++i) {
        if (std::abs(int(wave[i])) > 16000)
            gains.append(double(heard[i]) / wave[i]);
    }
    return gains;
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
    // fade got to; the fade's frames are given back to the step.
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
        QCOMPARE(device.stepFramesDone(), qint64(2 * Rate + Rate / 10));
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

    // Whatever the frequency, a step sounds for its run time (at least
    // 50 ms), ending within a cycle if need be, at silence; the wave's
    // samples are the rule's.
    void aStepLastsItsRunTimeWhateverItsFrequency_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("runTimeMs");
        QTest::newRow("0.5 Hz, 3 s") << 0.5f << 3000;
        QTest::newRow("1 Hz, 2.5 s") << 1.0f << 2500;
        QTest::newRow("3.3 Hz, 2 s") << 3.3f << 2000;
        QTest::newRow("7.83 Hz, 4 s") << 7.83f << 4000;
        QTest::newRow("1000 Hz, 10 ms counts as 50 ms") << 1000.0f << 10;
        QTest::newRow("441 Hz, 1 s") << 441.0f << 1000;
    }
    void aStepLastsItsRunTimeWhateverItsFrequency()
    {
        QFETCH(float, frequency);
        QFETCH(int, runTimeMs);
        const ToneRule rule(frequency, runTimeMs, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        const QByteArray played = readToEnd(device);
        QCOMPARE(qint64(played.size() / 4), qint64(Rate) * std::max(runTimeMs, 50) / 1000);
        QVERIFY(device.stepEnded());
        const QVector<qint16> left = leftOf(played);
        QVERIFY(std::abs(int(left.last())) <= 200);
        // Past the rise, before the end's fade: the rule's samples as they are.
        if (runTimeMs > 2200) {
            const qint64 from = qint64(Rate) * 2100 / 1000;
            const QVector<double> gains =
                gainsAgainst(rule, from, played.mid(int(from) * 4, 4410 * 4));
            QVERIFY(!gains.isEmpty());
            for (double gain : gains)
                QCOMPARE(gain, 1.0);
        }
    }

    // A pause in a step's last tenth of a second fades on past the step's
    // end. Resumed during the fade or after it, the step plays what it had
    // left when the pause began, never a negative count, and ends with its
    // own fade to silence.
    void aResumeAfterAPauseAcrossTheStepsEndPlaysWhatWasLeft_data()
    {
        QTest::addColumn<int>("fadeReadMs");
        QTest::newRow("resumed during the fade") << 300;
        QTest::newRow("resumed after the fade") << 5000;
    }
    void aResumeAfterAPauseAcrossTheStepsEndPlaysWhatWasLeft()
    {
        QFETCH(int, fadeReadMs);
        const ToneRule rule(441.0f, 1000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        readUpTo(device, Rate * 9 / 10);
        device.pause();
        const QByteArray fade = readUpTo(device, qint64(Rate) * fadeReadMs / 1000);
        QVERIFY(fade.size() / 4 > Rate / 10); // on past the step's end
        QVERIFY(!device.stepEnded());
        QCOMPARE(device.stepFramesDone(), qint64(Rate * 9 / 10));

        device.resume(100);
        const QByteArray rest = readToEnd(device);
        QCOMPARE(rest.size() / 4, Rate / 10);
        QVERIFY(device.stepEnded());
        const QVector<qint16> left = leftOf(rest);
        QVERIFY(std::abs(int(left.last())) <= 200);
        // No jump where the rise takes over from the fade.
        const QVector<qint16> faded = leftOf(fade);
        QVERIFY(peak(left, 0, 441) <= peak(faded, faded.size() - 441, faded.size()) + 2);
    }

    // A pause and its resume in one step leave nothing behind for the next:
    // a step begun paused plays its whole run time once resumed.
    void aPauseInOneStepDoesNotShortenTheNext()
    {
        const ToneRule first(441.0f, 3000, Rate, LeftOnly);
        const ToneRule second(882.0f, 2000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(first, 100);
        readUpTo(device, Rate * 25 / 10);
        device.pause();
        readUpTo(device, Rate * 2); // the whole fade
        QVERIFY(device.fadedOut());
        device.resume(100);
        QCOMPARE(readToEnd(device).size() / 4, Rate / 2);

        device.beginStep(second, 100, true);
        QCOMPARE(device.stepFramesDone(), qint64(0));
        device.resume(100);
        QCOMPARE(readToEnd(device).size() / 4, 2 * Rate);
    }

    // A change of the slider during the step's rise makes the rise end at the
    // new volume; after the rise the level follows at once.
    void aVolumeChangeDuringTheRiseIsKept_data()
    {
        QTest::addColumn<int>("changeAtMs");
        QTest::addColumn<int>("volume");
        QTest::newRow("down below the level reached") << 500 << 20;
        QTest::newRow("up, above the level reached") << 500 << 60;
        QTest::newRow("after the rise") << 2500 << 20;
    }
    void aVolumeChangeDuringTheRiseIsKept()
    {
        QFETCH(int, changeAtMs);
        QFETCH(int, volume);
        const ToneRule rule(441.0f, 6000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        const QVector<qint16> before = leftOf(readUpTo(device, qint64(Rate) * changeAtMs / 1000));
        device.setVolume(volume);
        const QVector<qint16> after = leftOf(readUpTo(device, 4 * Rate));
        // No jump at the change.
        const int reached = peak(before, before.size() - 441, before.size());
        QVERIFY(std::abs(peak(after, 0, 100) - reached) <= reached / 10 + 2 ||
                peak(after, 0, 100) <= std::max(reached, levelAt(volume)));
        // Four seconds on, the tone is at the new volume.
        const int level = peak(after, after.size() - 441, after.size());
        QVERIFY2(std::abs(level - levelAt(volume)) <= levelAt(volume) / 50 + 2,
                 qPrintable(QStringLiteral("%1 for volume %2").arg(level).arg(volume)));
    }

    // The slider raised during the step's rise: the rise goes on at its own
    // pace, a unit every 20 ms, up to the new volume, instead of jumping to it.
    void aVolumeRaisedDuringTheRiseGoesOnAtTheRisesPace()
    {
        const ToneRule rule(441.0f, 6000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 30);
        readUpTo(device, Rate * 3 / 10); // at 15 of the rise to 30
        device.setVolume(80);
        const QVector<qint16> after = leftOf(readUpTo(device, Rate * 3 / 2));
        // Every tenth of a second, the level of the 10 ms just played.
        for (int ms = 100; ms <= 1300; ms += 100) {
            const int at = Rate * ms / 1000;
            const int reached = 15 + ms / 20;
            const int level = peak(after, at - ChunkFrames, at);
            QVERIFY2(level >= levelAt(reached - 1) && level <= levelAt(reached) + 1,
                     qPrintable(QStringLiteral("%1 ms after the change: %2, not near volume %3")
                                    .arg(ms)
                                    .arg(level)
                                    .arg(reached)));
        }
        // Then it holds there.
        QVERIFY(std::abs(peak(after, after.size() - ChunkFrames, after.size()) - levelAt(80)) <= 1);
    }

    // A Stop or a Pause in the step's last milliseconds, which fade out
    // anyway, leaves that fade alone: the step gives just what it would have
    // given, ending on time at silence, instead of a fade begun again from
    // the level before the taper (a click) or a pause's ramp sounding on past
    // the step's end.
    void aCommandInTheStepsLastMillisecondsLeavesItsFadeAlone_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("msLeft");
        for (bool stop : {true, false}) {
            for (int msLeft : {ToneDevice::StopFadeMs, 3, 1})
                QTest::addRow("%s, %d ms left", stop ? "stop" : "pause", msLeft) << stop << msLeft;
        }
    }
    void aCommandInTheStepsLastMillisecondsLeavesItsFadeAlone()
    {
        QFETCH(bool, stop);
        QFETCH(int, msLeft);
        const ToneRule rule(441.0f, 3000, Rate, LeftOnly);
        const qint64 at = rule.runTimeFrames() - qint64(Rate) * msLeft / 1000;
        ToneDevice untouched(Rate);
        QVERIFY(untouched.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        untouched.beginStep(rule, 100);
        const QByteArray expected = readUpTo(untouched, at) + readToEnd(untouched);

        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        QByteArray played = readUpTo(device, at);
        if (stop)
            device.stop();
        else
            device.pause();
        played += readToEnd(device);
        QCOMPARE(played.size() / 4, expected.size() / 4);
        const QVector<qint16> heard = leftOf(played);
        const QVector<qint16> line = leftOf(expected);
        for (int i = int(at); i < heard.size(); ++i) {
            QVERIFY2(heard[i] == line[i], qPrintable(QStringLiteral("frame %1 of %2: %3, not %4")
                                                         .arg(i)
                                                         .arg(heard.size())
                                                         .arg(heard[i])
                                                         .arg(line[i])));
        }
        QVERIFY(device.stepEnded());
    }

    // A slider's change after the rise ramps over milliseconds, not in one
    // jump from one sample to the next.
    void aVolumeChangeRampsWithoutAJump()
    {
        const ToneRule rule(441.0f, 6000, Rate, LeftOnly);
        ToneDevice device(Rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        device.beginStep(rule, 100);
        const qint64 changeAt = qint64(Rate) * 25 / 10;
        readUpTo(device, changeAt);
        device.setVolume(20);
        const QVector<double> gains = gainsAgainst(rule, changeAt, readUpTo(device, Rate / 20));
        const double low = GainEnvelope::gainOf(20);
        QVERIFY(gains.first() > 0.9);
        QVERIFY(std::abs(gains.last() - low) < 0.01);
        // Frames on the way down, and never back up.
        const auto between = std::count_if(gains.begin(), gains.end(),
                                           [low](double g) { return g < 0.9 && g > low * 1.2; });
        QVERIFY2(between >= 20, qPrintable(QString::number(between)));
        for (int i = 1; i < gains.size(); ++i)
            QVERIFY(gains[i] <= gains[i - 1] + 0.001);
    }

    // What the device tells of a step's progress is in milliseconds at its
    // own rate, for the channel's countdown.
    void progressIsToldInMillisecondsAtTheDevicesRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("44100 Hz") << 44100;
        QTest::newRow("96000 Hz") << 96000;
        QTest::newRow("22050 Hz") << 22050;
    }
    void progressIsToldInMillisecondsAtTheDevicesRate()
    {
        QFETCH(int, rate);
        ToneDevice device(rate);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        qint64 told = -1;
        device.onProgress = [&told](qint64 ms) { told = ms; };
        device.beginStep(ToneRule(441.0f, 3000, rate, LeftOnly), 100);
        QByteArray chunk(rate / 2 * ToneRule::BytesPerFrame, '\0');
        QCOMPARE(device.read(chunk.data(), chunk.size()), qint64(chunk.size()));
        QCOMPARE(told, qint64(500));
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
