#include "AudioRecorder.h"
#include "AudioTestMain.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "GainEnvelope.h"
#include "Interpreter.h"
#include "JointStart.h"
#include "LogCapture.h"
#include "SoundServerControl.h"
#include "SoundSystem.h"
#include "TempHome.h"
#include "ThreadHold.h"
#include "ToneAnalysis.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <utility>

using ToneAnalysis::Stretch;

namespace {

constexpr int Rate = AudioRecorder::SampleRate;

// The pitches of the stretches of sound on one side, in order; a drop-out
// within a step does not split it.
QVector<double> pitches(const QVector<qint16> &samples)
{
    const QVector<Stretch> parts = ToneAnalysis::tones(samples, Rate, 441);
    QVector<double> found;
    for (const Stretch &part : parts)
        found.append(part.pitch);
    return found;
}

bool near(double measured, double expected)
{
    return std::abs(measured - expected) < 0.005 * expected;
}

double ms(qint64 samples)
{
    return samples * 1000.0 / Rate;
}

// The peak of each window of 10 ms from `begin` on, up to `end`.
QVector<int> peaksEvery10Ms(const QVector<qint16> &samples, qint64 begin, qint64 end)
{
    QVector<int> peaks;
    for (qint64 at = begin; at + Rate / 100 <= end; at += Rate / 100)
        peaks.append(ToneAnalysis::peak(samples, at, at + Rate / 100));
    return peaks;
}

// A step's own fade ends it at silence: its last quarter millisecond stays
// under 6 % of full scale (a cut would end it at the level it had).
bool endsWithItsFade(const QVector<qint16> &samples, qint64 end)
{
    return ToneAnalysis::peak(samples, end - Rate / 4000, end) <= 32767 * 6 / 100;
}

QString describe(const QVector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts.append(QString::number(v, 'f', 2));
    return texts.join(QStringLiteral(", "));
}

// The silence at each join of a run whose steps alternate between a low and a
// high pitch: the longest run of zeros within a few cycles of each change
// from one to the other. A drop-out within a step (two parts of one pitch)
// is no join.
QVector<qint64> silencesAtJoins(const QVector<qint16> &samples, double low, double high)
{
    const QVector<Stretch> parts = ToneAnalysis::tones(samples, Rate, 441);
    const double middle = std::sqrt(low * high);
    const qint64 reach = qint64(3 * Rate / low);
    QVector<qint64> silences;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if ((parts[i].pitch < middle) == (parts[i + 1].pitch < middle))
            continue;
        silences.append(ToneAnalysis::longestSilence(samples, parts[i].end - reach,
                                                     parts[i + 1].begin + reach));
    }
    return silences;
}

// A join in the output's one stream: the zeros of the step's own fade and of
// the next step's rise from silence, about 15 samples. An output closed and
// opened again between the steps leaves a gap of its own there, tens of
// samples and more, or lets the two steps overlap.
bool joinedInOneStream(qint64 silence)
{
    return silence >= 10 && silence <= 20;
}

QString describe(const QVector<qint64> &values)
{
    QStringList texts;
    for (qint64 v : values)
        texts.append(QString::number(v));
    return texts.join(QStringLiteral(", "));
}

} // namespace

// Runs played through the real audio output into the test sound server's
// null sink, and recorded from its monitor.
class TestPlayback : public QObject
{
    Q_OBJECT
private:
    TempHome home;

private Q_SLOTS:
    void init()
    {
        Volume_A = 100;
        Volume_B = 100;
    }

    void stepsPlayInOrderOnTheChannelsSide_data() { ChannelUnderTest::addChannelColumn(); }
    void stepsPlayInOrderOnTheChannelsSide()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);

        c.start(controller, {"440:700", "1000:700", "2000:700"});
        QPointer<QThread> thread = (controller.*c.thread)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<double> found = pitches(c.heard(recorder));
        QVERIFY2(found.size() == 3 && near(found[0], 440) && near(found[1], 1000) &&
                     near(found[2], 2000),
                 qPrintable(describe(found)));
        QVERIFY(ToneAnalysis::allZero(c.otherSide(recorder)));

        QCOMPARE(log.only({"Exec::playSound", "Return::playSound", c.finishedLog}),
                 (QStringList{"Exec::playSound", "Return::playSound", "Exec::playSound",
                              "Return::playSound", "Exec::playSound", "Return::playSound",
                              c.finishedLog}));
        QTRY_VERIFY_WITH_TIMEOUT(controller.idle(), 10000);
        QVERIFY(!thread);
        QVERIFY(!(controller.*c.thread)());
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    void bothChannelsPlayAtOnceEachOnItsSide()
    {
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedA(&controllerA, &Controller::ControllerSideAFinished);
        QSignalSpy finishedB(&controllerB, &Controller::ControllerSideBFinished);

        ChannelUnderTest::of(Channel::A).start(controllerA, {"600:1500"});
        ChannelUnderTest::of(Channel::B).start(controllerB, {"1500:1500"});
        QTRY_COMPARE_WITH_TIMEOUT(finishedA.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // A drop-out on a busy machine does not split a tone.
        const QVector<Stretch> left = ToneAnalysis::tones(recorder.left(), Rate, 441);
        const QVector<Stretch> right = ToneAnalysis::tones(recorder.right(), Rate, 441);
        QVERIFY2(left.size() == 1 && near(left[0].pitch, 600),
                 qPrintable(describe(pitches(recorder.left()))));
        QVERIFY2(right.size() == 1 && near(right[0].pitch, 1500),
                 qPrintable(describe(pitches(recorder.right()))));
        // Heard at the same time, not one after the other.
        QVERIFY(left[0].begin < right[0].end && right[0].begin < left[0].end);
        QCOMPARE(log.count("A Finished"), 1);
        QCOMPARE(log.count("B Finished"), 1);
    }

    // Channels begun by one command are heard from the same moment, though
    // each opens a connection and a stream of its own in its own time, also
    // when one of them must first let its replaced run play out.
    void channelsBegunTogetherSoundTogether_data()
    {
        QTest::addColumn<bool>("replacingB");
        // How long a buffer the replaced run's output was granted; 0: the
        // one asked for.
        QTest::addColumn<int>("grantedMs");
        QTest::newRow("both idle") << false << 0;
        QTest::newRow("B's run replaced as they begin") << true << 0;
        // B's old run plays out for longer than a server is given to answer.
        QTest::newRow("B's run replaced, 3000 ms granted") << true << 3000;
    }
    void channelsBegunTogetherSoundTogether()
    {
        QFETCH(bool, replacingB);
        QFETCH(int, grantedMs);
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        AudioRecorder recorder;
        QVERIFY2(recorder.start(QStringLiteral("ci_sink"), ToneAnalysis::StartPeriodMs),
                 qPrintable(recorder.errorText()));
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedA(&controllerA, a.finished);
        QSignalSpy finishedB(&controllerB, b.finished);
        if (replacingB) {
            // For the replaced run's stream alone.
            if (grantedMs > 0)
                qputenv("PULSE_LATENCY_MSEC", QByteArray::number(grantedMs));
            const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
            b.start(controllerB, {"441:30000"});
            QVERIFY(QTest::qWaitFor([&b] { return b.state().listTimeDone.load() >= 1000; }, 10000));
            b.stop(controllerB);
        }
        const auto joint = std::make_shared<JointStart>(2);
        a.state().startNextRunWith(joint);
        b.state().startNextRunWith(joint);
        a.start(controllerA, {"660:1000"});
        b.start(controllerB, {"1320:1000"});
        QTRY_COMPARE_WITH_TIMEOUT(finishedA.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const auto onset = [](const QVector<qint16> &samples, double pitch) {
            for (const Stretch &tone : ToneAnalysis::tones(samples, Rate, 441)) {
                if (near(tone.pitch, pitch))
                    return tone.begin;
            }
            return qint64(-1);
        };
        const qint64 onsetA = onset(recorder.left(), 660);
        const qint64 onsetB = onset(recorder.right(), 1320);
        QVERIFY2(onsetA >= 0 && onsetB >= 0, qPrintable(describe(pitches(recorder.left())) + " / " +
                                                        describe(pitches(recorder.right()))));
        QVERIFY2(std::abs(ms(onsetB - onsetA)) <= 10,
                 qPrintable(ToneAnalysis::onsetsApart(recorder.left(), recorder.right(),
                                                      onsetB - onsetA, Rate)));
    }

    // A channel begun with Start Both waits, its first stream held, while
    // the other's new run waits for its replaced run to play out. Told to
    // stop meanwhile (Stop, or its runs ended as Quit and the window's close
    // end them), it has not been heard and never is; told to pause, it
    // sounds from the Resume on. The other channel begins without it.
    void aChannelWaitingForStartBothIsSilentUntilItPlays_data()
    {
        QTest::addColumn<QString>("told");
        QTest::newRow("stopped") << "stop";
        QTest::newRow("its runs ended") << "end runs";
        QTest::newRow("paused, then resumed") << "pause";
    }
    void aChannelWaitingForStartBothIsSilentUntilItPlays()
    {
        QFETCH(QString, told);
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedB(&controllerB, b.finished);
        {
            // B's old run plays out long: A waits that long for B.
            qputenv("PULSE_LATENCY_MSEC", "3000");
            const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
            b.start(controllerB, {"441:30000"});
            QVERIFY(QTest::qWaitFor([&b] { return b.state().listTimeDone.load() >= 1000; }, 10000));
        }
        b.stop(controllerB);
        const auto joint = std::make_shared<JointStart>(2);
        a.state().startNextRunWith(joint);
        b.state().startNextRunWith(joint);
        // A second step, which a stop taken as A waits must not let begin.
        a.start(controllerA, {"660:5000", "990:5000"});
        b.start(controllerB, {"1320:2000"});
        QThread *waitingB = controllerB.threadB();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 10000);
        QVERIFY2(!waitingB->isRunning(), "B's new run began before A waited for it");
        if (told == "stop")
            a.stop(controllerA);
        else if (told == "end runs")
            controllerA.endRuns();
        else
            emit(controllerA.*a.pauseSound)();
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 30000);
        qint64 resumedAt = -1;
        if (told == "pause") {
            QCOMPARE(log.count("Sound Paused"), 1);
            resumedAt = recorder.mark();
            emit(controllerA.*a.resumeSound)();
            QVERIFY(QTest::qWaitFor([&a] { return a.state().listTimeDone.load() >= 1000; }, 10000));
            a.stop(controllerA);
        }
        QTRY_VERIFY_WITH_TIMEOUT(controllerA.idle() && controllerB.idle(), 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<Stretch> heardB = ToneAnalysis::tones(recorder.right(), Rate, 441);
        QVERIFY2(!heardB.isEmpty() && near(heardB.last().pitch, 1320),
                 qPrintable(describe(pitches(recorder.right()))));
        const QVector<Stretch> heardA = ToneAnalysis::tones(recorder.left(), Rate, 441);
        if (told != "pause") {
            QVERIFY2(heardA.isEmpty(), qPrintable(describe(pitches(recorder.left()))));
            QCOMPARE(a.state().frequencyText.get(), QStringLiteral("660 Hz"));
            return;
        }
        // The recorder's mark trails what the sink plays by some 20 ms.
        QVERIFY2(heardA.size() == 1 && near(heardA[0].pitch, 660) &&
                     heardA[0].begin >= recorder.sampleAt(resumedAt) - Rate / 50,
                 qPrintable(QStringLiteral("%1, the first from %2 ms, resumed at %3 ms")
                                .arg(describe(pitches(recorder.left())))
                                .arg(heardA.isEmpty() ? -1.0 : ms(heardA[0].begin))
                                .arg(ms(recorder.sampleAt(resumedAt)))));
    }

    // Commands sent to a new run while it waits for the run it replaced to
    // play out are carried out as it begins, in the order sent: paused, it
    // begins paused and silent until the Resume.
    void commandsSentWhileTheRunWaitsAreCarriedOut_data()
    {
        QTest::addColumn<QString>("sent");
        // How long a buffer the replaced run's output was granted; 0: the
        // one asked for.
        QTest::addColumn<int>("grantedMs");
        for (const int granted : {0, 3000}) {
            const QString buffer =
                granted > 0 ? QStringLiteral(", %1 ms granted").arg(granted) : QString();
            QTest::newRow(qPrintable("a Pause" + buffer)) << "pause" << granted;
            QTest::newRow(qPrintable("a Pause, then a Resume once it has begun" + buffer))
                << "pause, resume" << granted;
            QTest::newRow(qPrintable("a volume change" + buffer)) << "volume" << granted;
        }
    }
    void commandsSentWhileTheRunWaitsAreCarriedOut()
    {
        QFETCH(QString, sent);
        QFETCH(int, grantedMs);
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        constexpr int Volume = 30;
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        {
            // For the replaced run's stream alone.
            if (grantedMs > 0)
                qputenv("PULSE_LATENCY_MSEC", QByteArray::number(grantedMs));
            const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
            c.start(controller, {"441:30000"});
            QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 1000; }, 10000));
        }
        c.stop(controller);
        c.start(controller, {"882:20000"});
        QThread *waiting = (controller.*c.thread)();
        if (sent == "volume") {
            // As the window sends it.
            c.state().volume = Volume;
            emit(controller.*c.setVolume)(Volume);
        } else {
            emit(controller.*c.pauseSound)();
        }
        QVERIFY2(!waiting->isRunning(), "the new run began before the command was sent");
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 15000);
        qint64 resumedAt = -1;
        if (sent.startsWith("pause")) {
            QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
            // A while paused, in which nothing may sound.
            QTest::qWait(500);
            if (sent == "pause, resume") {
                resumedAt = recorder.mark();
                emit(controller.*c.resumeSound)();
            }
        }
        if (sent != "pause")
            QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 1500; }, 10000));
        c.stop(controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> tones = ToneAnalysis::tones(heard, Rate, 441);
        QVERIFY(!tones.isEmpty() && near(tones[0].pitch, 441));
        if (sent == "pause") {
            QVERIFY2(tones.size() == 1, qPrintable(describe(pitches(heard))));
            return;
        }
        QVERIFY2(tones.size() == 2 && near(tones[1].pitch, 882),
                 qPrintable(describe(pitches(heard))));
        const Stretch &newTone = tones[1];
        if (sent == "pause, resume") {
            // The recorder's mark trails what the sink plays by some 20 ms.
            QVERIFY2(newTone.begin >= recorder.sampleAt(resumedAt) - Rate / 50,
                     qPrintable(QStringLiteral("882 Hz from %1 ms, resumed at %2 ms")
                                    .arg(ms(newTone.begin))
                                    .arg(ms(recorder.sampleAt(resumedAt)))));
            return;
        }
        // Past its rise, before the stop's fade: at the volume sent.
        const int level =
            ToneAnalysis::peak(heard, newTone.end - Rate / 2, newTone.end - Rate / 10);
        // A tone at full volume spans the whole scale.
        const double expected = 32767 * GainEnvelope::gainOf(Volume);
        QVERIFY2(std::abs(level - expected) <= 0.03 * expected,
                 qPrintable(QStringLiteral("peak %1, %2 expected").arg(level).arg(expected)));
    }

    // Stop, then Start at once while the old worker is still in its step.
    void aStartRightAfterStopEndsTheOldRunFirst_data() { ChannelUnderTest::addChannelColumn(); }
    void aStartRightAfterStopEndsTheOldRunFirst()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);

        c.start(controller, {"440:30000", "550:30000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, 10000);
        QTest::qWait(700);
        QPointer<QThread> oldThread = (controller.*c.thread)();

        c.stop(controller);
        c.start(controller, {"880:600"});
        // The old run was ended and joined before the new one began.
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 10000);
        QVERIFY(!oldThread);

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
        QTest::qWait(100);
        // Only the new run reported; the old one played one step.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(log.count(c.finishedLog), 1);
        QCOMPARE(log.count("Exec::playSound"), 2);
        const QVector<double> found = pitches(c.heard(recorder));
        QVERIFY2(found.size() == 2 && near(found[0], 440) && near(found[1], 880),
                 qPrintable(describe(found)));
    }

    // A run keeps the sample rate it started with: the other channel
    // starting a run with another rate meanwhile must not make this one
    // reopen its output between two steps (a gap at the join).
    void aRunKeepsItsSampleRateWhenTheOtherChannelStartsWithAnother()
    {
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedA(&controllerA, a.finished);
        QSignalSpy finishedB(&controllerB, b.finished);
        a.start(controllerA, {"440:1500", "660:1000"});
        QVERIFY(QTest::qWaitFor([&a] { return a.state().listTimeDone.load() >= 200; }, 10000));

        QDir().mkpath(home.programFolder());
        QFile settings(home.programFolder() + "/Settings.ini");
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[Settings]\nSampleRate=48000\n");
        settings.close();
        b.start(controllerB, {"1000:500"});
        // The other run has set its rate while this one still plays its first
        // step: the next step certainly begins after it.
        QVERIFY(QTest::qWaitFor([] { return EngineSampleRate.load() == 48000; }, 10000));
        QCOMPARE(a.state().frequencyText.get(), QStringLiteral("440 Hz"));
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 30000);
        QCOMPARE(EngineSampleRate.load(), 48000); // what the other run took
        QTRY_COMPARE_WITH_TIMEOUT(finishedA.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
        settings.remove();
        EngineSampleRate = 44100;

        const QVector<Stretch> heard = ToneAnalysis::stretches(a.heard(recorder), Rate, 441);
        QVERIFY2(heard.size() == 1, qPrintable(describe(pitches(a.heard(recorder)))));
        const QVector<double> found = pitches(a.heard(recorder));
        QVERIFY2(found.size() == 2 && near(found[0], 440) && near(found[1], 660),
                 qPrintable(describe(found)));
        // A reopened output leaves a gap shorter than the split above sees.
        const QVector<qint64> joins = silencesAtJoins(a.heard(recorder), 440, 660);
        QVERIFY2(joins.size() == 1 && joinedInOneStream(joins[0]), qPrintable(describe(joins)));
    }

    // The steps of a run follow one another in the one stream the output
    // keeps for the run: each join is only the steps' own fade and rise.
    void stepsOfARunJoinInOneStream()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:500", "882:500", "441:500", "882:500", "441:500", "882:500"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint64> joins = silencesAtJoins(c.heard(recorder), 441, 882);
        const QString shown = QStringLiteral("silences at the joins: %1; pitches: %2")
                                  .arg(describe(joins), describe(pitches(c.heard(recorder))));
        QVERIFY2(joins.size() == 5, qPrintable(shown));
        for (qint64 silence : joins)
            QVERIFY2(joinedInOneStream(silence), qPrintable(shown));
    }

    // Whatever its frequency, a step sounds for its run time; low
    // frequencies used to run on to the end of their last whole cycle.
    void lowFrequenciesLastTheirRunTime_data()
    {
        QTest::addColumn<QString>("stepA");
        QTest::addColumn<QString>("stepB");
        QTest::newRow("0.5 Hz and 1 Hz") << "0.5:2500"
                                         << "1:1500";
        QTest::newRow("3.3 Hz and 7.83 Hz") << "3.3:2000"
                                            << "7.83:1000";
    }
    void lowFrequenciesLastTheirRunTime()
    {
        QFETCH(QString, stepA);
        QFETCH(QString, stepB);
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedA(&controllerA, &Controller::ControllerSideAFinished);
        QSignalSpy finishedB(&controllerB, &Controller::ControllerSideBFinished);
        ChannelUnderTest::of(Channel::A).start(controllerA, {stepA});
        ChannelUnderTest::of(Channel::B).start(controllerB, {stepB});
        QTRY_COMPARE_WITH_TIMEOUT(finishedA.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<std::pair<QString, const QVector<qint16> *>> sides = {
            {stepA, &recorder.left()}, {stepB, &recorder.right()}};
        for (const auto &[step, samples] : sides) {
            const QVector<Stretch> heard = ToneAnalysis::stretches(*samples, Rate, 441);
            QVERIFY2(heard.size() == 1, qPrintable(step));
            const double runTime = step.section(':', 1).toDouble();
            QVERIFY2(
                std::abs(ms(heard[0].length()) - runTime) <= 10,
                qPrintable(QStringLiteral("%1 sounds %2 ms").arg(step).arg(ms(heard[0].length()))));
            QVERIFY(endsWithItsFade(*samples, heard[0].end));
        }
    }

    // Paused in its last second and resumed during the fade or after it, a
    // step sounds, besides the fade, for its run time, and ends with its own
    // fade, not cut off.
    void aPauseAcrossAStepsEndGivesTheFadeBack_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("resumeAfterMs");
        QTest::newRow("A, resumed during the fade") << int(Channel::A) << 500;
        QTest::newRow("B, resumed after the fade") << int(Channel::B) << 1500;
    }
    void aPauseAcrossAStepsEndGivesTheFadeBack()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        QFETCH(int, resumeAfterMs);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:3000", "1323:500"});
        // 400 ms before the step's end by the engine's clock.
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2600; }, 10000));
        emit(controller.*c.pauseSound)();
        QTest::qWait(resumeAfterMs);
        emit(controller.*c.resumeSound)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
        QCOMPARE(log.count("Exec::playSound"), 2);

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> tones = ToneAnalysis::tones(heard, Rate, 441);
        // (Measured across its pause, the 441 Hz step's pitch would be only
        // rough: its first second, long before the pause, gives it exactly.)
        QVERIFY2(tones.size() == 2 &&
                     near(ToneAnalysis::pitch(heard, Rate, tones[0].begin, tones[0].begin + Rate),
                          441) &&
                     near(tones[1].pitch, 1323),
                 qPrintable(describe(pitches(heard))));
        const Stretch &step = tones[0];
        // The fade begins where the level leaves full scale: the ramp takes a
        // known time from volume 100 to the level of 97 %.
        const QVector<int> peaks = peaksEvery10Ms(heard, step.begin, step.end);
        const int full = *std::max_element(peaks.begin(), peaks.end());
        int first = 0;
        while (first < peaks.size() && peaks[first] < full * 99 / 100)
            ++first; // the rise
        int falling = first;
        while (falling < peaks.size() && peaks[falling] >= full * 97 / 100)
            ++falling;
        QVERIFY(falling < peaks.size());
        double levelAt97 = 100;
        while (GainEnvelope::gainOf(levelAt97) > 0.97)
            levelAt97 -= 0.01;
        const qint64 fadeBegin =
            step.begin + qint64(falling) * Rate / 100 -
            qint64((100 - levelAt97) * GainEnvelope::FallMsPerUnit * Rate / 1000);
        // It ends where the level is lowest: the silence after a whole fade,
        // or where the resume's rise takes over from the fade.
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        qint64 fadeEnd = 0;
        if (parts.size() > 1 && parts[0].end < step.end) {
            fadeEnd = parts[1].begin;
        } else {
            const int low =
                int(std::min_element(peaks.begin() + falling, peaks.end()) - peaks.begin());
            fadeEnd = step.begin + qint64(low) * Rate / 100 + Rate / 200;
        }
        const double sounded = ms(fadeBegin - step.begin) + ms(step.end - fadeEnd);
        // A drop-out within the step is read as its fade: named, it is told
        // from a pause taken late.
        QVERIFY2(std::abs(sounded - 3000) <= 20,
                 qPrintable(QStringLiteral("the step sounds %1 ms besides its fade%2")
                                .arg(sounded)
                                .arg(ToneAnalysis::dropOutsNamed(heard, Rate))));
        QVERIFY(endsWithItsFade(heard, step.end));
    }

    // A Start soon after a Stop, or one that replaces a playing run, lets
    // the old tone fade out before the new run begins: the old run's output
    // still held what was about to be heard. Also when the server granted a
    // buffer far longer than the one asked for: the new run's first sound
    // comes after the old run's last, never over it.
    void aStartRightAfterAStopLetsTheOldToneFade_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::addColumn<int>("grantedMs"); // 0: the buffer asked for
        QTest::newRow("stopped just before") << true << 0;
        QTest::newRow("still playing") << false << 0;
        QTest::newRow("stopped just before, 3000 ms granted") << true << 3000;
        QTest::newRow("still playing, 3000 ms granted") << false << 3000;
    }
    void aStartRightAfterAStopLetsTheOldToneFade()
    {
        QFETCH(bool, stoppedFirst);
        QFETCH(int, grantedMs);
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::B);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        // For the program's streams only: the recorder has started.
        if (grantedMs > 0)
            qputenv("PULSE_LATENCY_MSEC", QByteArray::number(grantedMs));
        const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:4000"});
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        if (stoppedFirst) {
            c.stop(controller);
            QTest::qWait(50);
        }
        c.start(controller, {"882:600"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // A drop-out on a busy machine, no concern of this test, may split a
        // tone: the old tone ends where the last stretch before the new one
        // does.
        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        const auto firstNew = std::find_if(
            parts.begin(), parts.end(), [](const Stretch &part) { return near(part.pitch, 882); });
        QVERIFY2(firstNew != parts.begin() && firstNew != parts.end(),
                 qPrintable(describe(pitches(heard))));
        for (auto part = parts.begin(); part != firstNew; ++part) {
            if (part->length() > Rate / 10)
                QVERIFY2(near(part->pitch, 441), qPrintable(describe(pitches(heard))));
        }
        const Stretch &oldTone = *(firstNew - 1);
        QVERIFY(ToneAnalysis::peak(heard, oldTone.end - Rate / 50, oldTone.end - Rate / 100) >
                30000);
        QVERIFY2(
            endsWithItsFade(heard, oldTone.end),
            qPrintable(QStringLiteral("the old tone ends at %1; %2")
                           .arg(ToneAnalysis::peak(heard, oldTone.end - Rate / 4000, oldTone.end))
                           .arg(log.messages().join(QStringLiteral(" | ")))));
    }

    // A Stop that comes as the next step begins in the output, while the
    // listener still hears the end of the step before (the output runs
    // ahead of what is heard): the step before ends whole, and of the next
    // only what the output already held is heard, ending with the stop's
    // fade.
    void aStopAsTheNextStepBeginsEndsWithTheStopsFade()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:2500", "1323:1000"});
        // 60 ms into the next step in the output, still before it in what is
        // heard.
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2560; }, 10000));
        // How much later than that a busy machine let this thread send it.
        const qint64 late = c.state().listTimeDone.load() - 2560;
        c.stop(controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // Read without the drop-outs a busy machine may cause, which would
        // lengthen the step.
        const QVector<qint16> heard = ToneAnalysis::withoutSilences(c.heard(recorder), Rate);
        const QVector<Stretch> tones = ToneAnalysis::tones(heard, Rate, 441);
        QVERIFY(!tones.isEmpty() && near(tones[0].pitch, 441));
        // The first step whole, to its own fade, which ends in exact zeros
        // (whatever follows rises from them too).
        const qint64 after = ToneAnalysis::firstZeros(heard, tones[0].begin + Rate * 2400 / 1000);
        QVERIFY2(std::abs(ms(after - tones[0].begin) - 2500) <= 10,
                 qPrintable(QString::number(ms(after - tones[0].begin))));
        QVERIFY(endsWithItsFade(heard, after));
        // Of the next step what the output held when the stop came (its
        // quiet start, at most 0.4 s), ending with the stop's fade: never a
        // cut.
        const qint64 last = ToneAnalysis::lastSound(heard, after, heard.size());
        if (last < after)
            return; // nothing of it at all
        const QString rest = QStringLiteral("%1 ms after the step, peak %2")
                                 .arg(ms(last - after))
                                 .arg(ToneAnalysis::peak(heard, after, heard.size()));
        QVERIFY2(ms(last - after) <= 450 + late, qPrintable(rest));
        // Under a tenth of full scale for the first 0.8 s of the rise.
        if (ms(last - after) <= 800)
            QVERIFY2(ToneAnalysis::peak(heard, after, heard.size()) <= 32767 / 10,
                     qPrintable(rest));
        QVERIFY2(ToneAnalysis::peak(heard, last - Rate / 4000, last + 1) <= 104, qPrintable(rest));
    }

    void destroyingAControllerMidStepLeavesNoThread()
    {
        LogCapture log;
        auto *controller = new Controller;
        ChannelUnderTest::of(Channel::B).start(*controller, {"440:30000", "550:30000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, 10000);
        QTest::qWait(300);
        QPointer<QThread> thread = controller->threadB();
        QPointer<Interpreter> interpreter = controller->interpreterB();
        QVERIFY(thread && interpreter);
        delete controller;
        QVERIFY(!thread);
        QVERIFY(!interpreter);
        // The step ended as after a hard stop, and no second step began.
        QCOMPARE(log.count("Recieved Hard Stop"), 1);
        QCOMPARE(log.count("Exec::playSound"), 1);
        QCOMPARE(log.count("B Finished"), 0);
    }

    // Closing the desk or quitting while a channel plays: the controller's
    // destruction stops the run as the user's Stop does and lets the tone
    // fade out, instead of letting it play on and cutting it mid-wave.
    void destroyingAControllerMidStepFadesTheToneOut_data()
    {
        ChannelUnderTest::addChannelColumn();
    }
    void destroyingAControllerMidStepFadesTheToneOut()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        auto *controller = new Controller;
        c.start(*controller, {"441:30000", "882:30000"});
        // Past the rise, at full level.
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        delete controller;
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        const qint64 end = parts.last().end;
        // At full level up to the stop, then faded out within milliseconds.
        QVERIFY2(
            ToneAnalysis::peak(heard, end - 3 * Rate / 100, end - Rate / 100) > 30000,
            qPrintable(
                QStringLiteral("the last sound heard lasts %1 ms").arg(ms(parts.last().length()))));
        QVERIFY2(ToneAnalysis::peak(heard, end - Rate / 2000, end) < 6000,
                 qPrintable(QString::number(ToneAnalysis::peak(heard, end - Rate / 2000, end))));
        // The step took the stop as the user's Stop comes, and no next step
        // began.
        QCOMPARE(log.count("sound stopped"), 1);
        QCOMPARE(log.count("Exec::playSound"), 1);
    }

    // A Pause that reaches the worker as a step returns, when no step is
    // there to take it, makes the next step begin paused: the panel shows the
    // channel paused, so the tones must not play on.
    void aPauseAsAStepEndsPausesTheNextStep_data() { ChannelUnderTest::addChannelColumn(); }
    void aPauseAsAStepEndsPausesTheNextStep()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        // Taken on the worker as it logs the first step's return, while that
        // step is being released.
        log.onFirst(QStringLiteral("Return::playSound"),
                    [&controller, &c] { ((controller.*c.interpreter)()->*c.interpreterPause)(); });

        c.start(controller, {"440:500", "660:1000", "880:500"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
        QCOMPARE(log.only({"Exec::playSound", "Return::playSound", "Sound Paused"}),
                 (QStringList{"Exec::playSound", "Return::playSound", "Exec::playSound",
                              "Sound Paused"}));
        // Paused, the second step neither sounds nor ends.
        QTest::qWait(2000);
        QCOMPARE(log.count("Return::playSound"), 1);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(log.count(c.finishedLog), 0);

        emit(controller.*c.resumeSound)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
        const QVector<Stretch> parts = ToneAnalysis::tones(c.heard(recorder), Rate, 441);
        QVERIFY2(parts.size() == 3, qPrintable(describe(pitches(c.heard(recorder)))));
        // The pause lies between the first step and the second.
        QVERIFY(parts[1].begin - parts[0].end >= Rate);
    }

    // A pause fades the tone out before the output falls silent, and the
    // resume plays nothing of before the pause: it rises from silence and
    // keeps sounding.
    void aPauseFadesOutAndTheResumeReplaysNothing_data() { ChannelUnderTest::addChannelColumn(); }
    void aPauseFadesOutAndTheResumeReplaysNothing()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        // Long enough that a pause a busy machine sends late still comes
        // before the step's end.
        c.start(controller, {"441:6000"});
        // Past the step's rise, so the fade starts from full volume.
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        emit(controller.*c.pauseSound)();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
        QTest::qWait(300);
        emit(controller.*c.resumeSound)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        // Split at the pause's silence, not at a drop-out of a busy machine.
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, Rate / 5);
        QCOMPARE(parts.size(), 2);
        // -45 dBFS is 184 of 32767: the fade gets there before the silence.
        const qint64 tenMs = Rate / 100;
        QVERIFY(ToneAnalysis::peak(heard, parts[0].end - tenMs, parts[0].end) <= 184);
        // The fade took its second, from full volume.
        QVERIFY(ToneAnalysis::peak(heard, parts[0].end - Rate, parts[0].end - Rate + tenMs) >
                16000);
        // After the resume: a rise from silence, never a return of the level
        // the tone had, and no gap once the sound is back.
        QVERIFY(ToneAnalysis::peak(heard, parts[1].begin, parts[1].begin + tenMs) <= 184);
        QVERIFY(ToneAnalysis::longestSilence(heard, parts[1].begin, parts[1].end) <
                Rate * 60 / 1000);
        // The pause gave the faded frames back: besides the fade the tone
        // sounds its whole 6 s.
        const qint64 sounded = (parts[0].length() + parts[1].length()) * 1000 / Rate;
        QVERIFY2(sounded >= 6000 + 900, qPrintable(QString::number(sounded)));
    }

    // A stop in the middle of a cycle fades out within a few milliseconds
    // instead of cutting the wave.
    void aStopFadesOutQuickly_data() { ChannelUnderTest::addChannelColumn(); }
    void aStopFadesOutQuickly()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:5000", "882:5000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, 10000);
        QTest::qWait(2200);
        c.stop(controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QCOMPARE(parts.size(), 1);
        const qint64 end = parts[0].end;
        QVERIFY(ToneAnalysis::peak(heard, end - 3 * Rate / 100, end - Rate / 100) > 30000);
        QVERIFY(ToneAnalysis::peak(heard, end - Rate / 2000, end) < 6000);
        QCOMPARE(log.count("Exec::playSound"), 1);
    }

    // A run whose thread is held up for longer than its output holds leaves
    // the output to run dry: each silence heard so is logged once, with the
    // channel and about as long as it was heard.
    void anOutputThatRanDryIsLoggedAsADropOut_data() { ChannelUnderTest::addChannelColumn(); }
    void anOutputThatRanDryIsLoggedAsADropOut()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:30000"});
        // Past the rise, at full level.
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        {
            ThreadHold held((controller.*c.interpreter)());
            QVERIFY(held.holds());
            QTest::qWait(1500);
        }
        const QString told = QStringLiteral("Drop-out: Channel %1's sound output ran dry for ")
                                 .arg(c.channel == Channel::A ? 'A' : 'B');
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages().filter(told).isEmpty(), 10000);
        c.stop(controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QStringList logged = log.messages().filter(QStringLiteral("Drop-out:"));
        const QVector<Stretch> heard = ToneAnalysis::dropOuts(c.heard(recorder), Rate);
        const QString shown = logged.join(QStringLiteral(" | ")) +
                              ToneAnalysis::dropOutsNamed(c.heard(recorder), Rate);
        QVERIFY2(!heard.isEmpty() && logged.size() == heard.size(), qPrintable(shown));
        for (int i = 0; i < heard.size(); ++i) {
            QVERIFY2(logged[i].startsWith(told), qPrintable(shown));
            const int loggedMs = logged[i].mid(told.size()).section(' ', 0, 0).toInt();
            QVERIFY2(std::abs(ms(heard[i].length()) - loggedMs) <= 150, qPrintable(shown));
        }
    }

    // Every way a sound ends is heard whole on a sink that rewinds, as a
    // sound card's does: it renders ahead of what is heard and takes back
    // what a stream closed too soon no longer supplies, which would cut the
    // end of the sound. (Its recording may lose a stream's first moments, so
    // only the ends are looked at.)
    //
    // The buffer the server grants may be longer than the one asked for (a
    // user's setting, PULSE_LATENCY_MSEC given to the program alone): a
    // control is then heard later, and still nothing is cut or replayed.
    void endsAreHeardWholeOnASinkThatRewinds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("grantedMs"); // 0: the buffer asked for
        QTest::newRow("the run's end") << "end" << 0;
        QTest::newRow("the end of a run of one short step") << "short" << 0;
        QTest::newRow("a stop") << "stop" << 0;
        QTest::newRow("a pause") << "pause" << 0;
        QTest::newRow("a stop and a new start") << "restart" << 0;
        QTest::newRow("the controller destroyed") << "destroy" << 0;
        QTest::newRow("a last step of 1000 ms, 2000 ms granted") << "last" << 2000;
        QTest::newRow("a last step of 1000 ms, 3000 ms granted") << "last" << 3000;
        QTest::newRow("a stop, 3000 ms granted") << "stop" << 3000;
        QTest::newRow("a stop and a new start, 5000 ms granted") << "restart" << 5000;
        QTest::newRow("the controller destroyed, 5000 ms granted") << "destroy" << 5000;
        QTest::newRow("a pause and a resume, 3000 ms granted") << "resume" << 3000;
    }
    void endsAreHeardWholeOnASinkThatRewinds()
    {
        QFETCH(QString, ending);
        QFETCH(int, grantedMs);
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        QString error;
        QVERIFY2(SoundServerControl::makeDefault(SoundServerControl::RewindingSink, &error),
                 qPrintable(error));
        const auto plainAgain = qScopeGuard(
            [] { QVERIFY(SoundServerControl::makeDefault(SoundServerControl::PlainSink)); });
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(SoundServerControl::RewindingSink),
                 qPrintable(recorder.errorText()));
        // For the program's streams only: the recorder has started.
        if (grantedMs > 0)
            qputenv("PULSE_LATENCY_MSEC", QByteArray::number(grantedMs));
        auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
        auto *controller = new Controller;
        QSignalSpy finished(controller, c.finished);
        c.start(*controller, ending == "end"     ? QStringList{"441:2500"}
                             : ending == "short" ? QStringList{"441:1000"}
                             : ending == "last"  ? QStringList{"441:2500", "882:1000"}
                                                 : QStringList{"441:30000"});
        // Past the rise, at full level.
        if (ending != "short" && ending != "last")
            QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        if (ending == "stop" || ending == "restart") {
            c.stop(*controller);
        } else if (ending == "pause" || ending == "resume") {
            emit(controller->*c.pauseSound)();
            QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
        } else if (ending == "destroy") {
            delete std::exchange(controller, nullptr);
        }
        if (ending == "restart")
            c.start(*controller, {"882:600"});
        if (ending == "resume") {
            const qint64 pausedAt = c.state().listTimeDone.load();
            emit(controller->*c.resumeSound)();
            QVERIFY(QTest::qWaitFor(
                [&c, pausedAt] { return c.state().listTimeDone.load() >= pausedAt + 1500; },
                10000));
            c.stop(*controller);
        }
        if (ending != "destroy" && ending != "pause")
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        delete controller;
        asked.dismiss();
        qunsetenv("PULSE_LATENCY_MSEC");
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        for (const Stretch &part : parts) {
            const int last = ToneAnalysis::peak(heard, part.end - Rate / 4000, part.end);
            QVERIFY2(endsWithItsFade(heard, part.end),
                     qPrintable(QStringLiteral("a sound of %1 ms ends at %2%3")
                                    .arg(ms(part.length()))
                                    .arg(last)
                                    .arg(ToneAnalysis::dropOutsNamed(heard, Rate))));
        }
        // The first tone played at full level to its end, which lies where
        // the run ended, not earlier.
        const Stretch &first = parts.first();
        if (ending == "end" || ending == "stop" || ending == "restart" || ending == "destroy")
            QVERIFY(ToneAnalysis::peak(heard, first.end - 3 * Rate / 100, first.end - Rate / 100) >
                    30000);
        // The last step sounds its whole run time.
        if (ending == "last") {
            const QVector<Stretch> steps = ToneAnalysis::tones(heard, Rate, 441);
            QVERIFY(!steps.isEmpty() && near(steps.last().pitch, 882));
            QVERIFY2(std::abs(ms(steps.last().length()) - 1000) <= 15,
                     qPrintable(QString::number(ms(steps.last().length()))));
        }
        // What sounds after the resume rises from silence: nothing of before
        // the pause is played again. (A new stream's first moments may be
        // missing from this sink's recording, so it is read some way in.)
        if (ending == "resume") {
            QCOMPARE(parts.size(), 2);
            const Stretch &resumed = parts.last();
            QVERIFY2(ToneAnalysis::peak(heard, resumed.begin, resumed.begin + Rate / 50) <
                         32767 * 6 / 100,
                     qPrintable(QString::number(
                         ToneAnalysis::peak(heard, resumed.begin, resumed.begin + Rate / 50))));
        }
    }

    // A resume before the pause's fade has been heard, then a second pause:
    // the second fade is heard whole, down to silence, before the output is
    // closed.
    void aSecondPauseSoonAfterAResumeFadesWhole()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        c.start(controller, {"441:30000"});
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 2200; }, 10000));
        emit(controller.*c.pauseSound)();
        QTest::qWait(100);
        QCOMPARE(log.count("Sound Paused"), 0);
        emit(controller.*c.resumeSound)();
        const qint64 resumedAt = c.state().listTimeDone.load();
        QVERIFY(QTest::qWaitFor(
            [&c, resumedAt] { return c.state().listTimeDone.load() >= resumedAt + 2500; }, 10000));
        emit(controller.*c.pauseSound)();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
        c.stop(controller);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c.heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        const Stretch &last = parts.last();
        // The fall of the second pause: from full level down to silence
        // over about a second, the last of it near silence.
        QVERIFY2(endsWithItsFade(heard, last.end), qPrintable(QString::number(ToneAnalysis::peak(
                                                       heard, last.end - Rate / 4000, last.end))));
        QVERIFY(ToneAnalysis::peak(heard, last.end - Rate, last.end - Rate * 8 / 10) >
                ToneAnalysis::peak(heard, last.end - Rate / 5, last.end) * 4);
    }

    // Settings.ini's SampleRate applies to the next step.
    void theSampleRateComesFromTheSettings()
    {
        QDir().mkpath(home.programFolder());
        {
            QSettings ini(home.programFolder() + "/Settings.ini", QSettings::IniFormat);
            ini.setValue("Settings/SampleRate", "22050");
        }
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        ChannelUnderTest::of(Channel::A).start(controller, {"1000:1000"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
        QFile::remove(home.programFolder() + "/Settings.ini");
        const int rateUsed = EngineSampleRate;
        EngineSampleRate = 44100;

        QCOMPARE(rateUsed, 22050);
        QCOMPARE(log.count("Setting Samplesize to: 16"), 1);
        // Made at 22050 Hz and played at 22050 Hz, the step still sounds at
        // 1000 Hz (the server converts it to the sink's 44100 Hz).
        const QVector<double> found = pitches(recorder.left());
        QVERIFY2(found.size() == 1 && std::abs(found[0] - 1000) < 10, qPrintable(describe(found)));
    }
};

ZELVAN_AUDIO_TEST_MAIN(TestPlayback)
#include "test_playback.moc"
