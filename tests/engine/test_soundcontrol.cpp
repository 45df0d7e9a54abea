#include "AudioRecorder.h"
#include "AudioTestMain.h"
#include "ChannelOutput.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "LogCapture.h"
#include "TempHome.h"
#include "ToneAnalysis.h"

#include <QAudio>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <cmath>

using ToneAnalysis::Stretch;

namespace {

constexpr int Rate = AudioRecorder::SampleRate;

// The sample value a full-scale wave has at a channel volume (the output
// scales the samples itself and truncates).
int level(int volume)
{
    return int(32767 * QAudio::convertVolume(volume / 100.0, QAudio::LogarithmicVolumeScale,
                                             QAudio::LinearVolumeScale));
}

// Whether the largest sample of a stretch shows the wave at that volume: the
// samples of a stretch fall a little beside the wave's crest, so the largest
// may lie a fraction of a percent below it, never above.
bool atLevel(int peak, int volume)
{
    const int expected = level(volume);
    return peak <= expected && peak >= expected * 0.995;
}

} // namespace

// Pause, resume, volume and stop acting on the step now playing on either
// channel, heard through the real audio output. A channel volume of 0 at the
// start makes the step's fade-in empty, so a volume set afterwards is not
// overridden by a ramp that happens to run late.
class TestSoundControl : public QObject
{
    Q_OBJECT
private:
    TempHome home;
    const ChannelUnderTest *c = nullptr;
    LogCapture *log = nullptr;
    Controller *controller = nullptr;
    QSignalSpy *finished = nullptr;

    // The channel of the test's row, with a controller of its own.
    void setUp()
    {
        c = &ChannelUnderTest::fetch();
        log = new LogCapture;
        controller = new Controller;
        finished = new QSignalSpy(controller, c->finished);
    }
    void startAt(int volume, const QStringList &steps)
    {
        c->state().volume = volume;
        c->state().steps = steps;
        (controller->*c->init)();
        emit(controller->*c->startInterpreter)();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Exec::playSound"), 1, 10000);
    }
    void startSilent(const QStringList &steps) { startAt(0, steps); }
    void setVolume(int volume)
    {
        c->state().volume = volume;
        emit(controller->*c->setVolume)(volume);
    }
    void pause() { emit(controller->*c->pauseSound)(); }
    void resume() { emit(controller->*c->resumeSound)(); }
    // Steps played and recorded with a pause pauseAfterMs after the first
    // step began, resumed 300 ms after the output was suspended. The caller
    // checks QTest::currentTestFailed().
    void playWithAPause(AudioRecorder &recorder, int volume, const QStringList &steps,
                        int pauseAfterMs)
    {
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startAt(volume, steps);
        QTest::qWait(pauseAfterMs);
        pause();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        QTest::qWait(300);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));
    }

    // Shows what the engine logged up to a failed check: a wait that ran out
    // leaves no other trace of how far the run got. Shown before the
    // controller ends the run, which may itself hang. (A warning, since the
    // capture keeps the lesser messages to itself.)
    void showLogIfFailed()
    {
        if (!log || !QTest::currentTestFailed())
            return;
        const QStringList messages = log->messages();
        qWarning().noquote() << QStringLiteral("The engine's log up to the failure (%1 messages):"
                                               "\n    %2")
                                    .arg(messages.size())
                                    .arg(messages.join(QStringLiteral("\n    ")));
    }

private Q_SLOTS:
    void cleanup()
    {
        showLogIfFailed();
        delete finished;
        delete controller;
        delete log;
        finished = nullptr;
        controller = nullptr;
        log = nullptr;
        Volume_A = 100;
        Volume_B = 100;
    }

    void aVolumeChangeReachesThePlayingStep_data() { ChannelUnderTest::addChannelColumn(); }
    void aVolumeChangeReachesThePlayingStep()
    {
        setUp();
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:1500", "660:2500"});
        QTest::qWait(200);
        setVolume(50);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // A drop-out on a busy machine is no concern of this test.
        const QVector<qint16> heard = ToneAnalysis::withoutSilences(c->heard(recorder), Rate);
        const QVector<Stretch> parts = ToneAnalysis::tones(heard, Rate, 441);
        QCOMPARE(parts.size(), 2);
        QVERIFY(std::abs(parts[0].pitch - 440) < 2);
        QVERIFY(std::abs(parts[1].pitch - 660) < 3);
        // The first step follows the change at once; the next one fades in
        // towards the new channel volume.
        QVERIFY(atLevel(ToneAnalysis::peak(heard, parts[0].begin, parts[0].end), 50));
        QVERIFY(atLevel(ToneAnalysis::peak(heard, parts[1].end - Rate / 4, parts[1].end), 50));
        QVERIFY(ToneAnalysis::allZero(c->otherSide(recorder)));
    }

    void pauseAndResumeReachThePlayingStep_data() { ChannelUnderTest::addChannelColumn(); }
    void pauseAndResumeReachThePlayingStep()
    {
        setUp();
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:3000"});
        const qint64 silentUpTo = c->state().listTimeDone.load();
        setVolume(60);
        // At least 300 ms made at the new volume before the pause, however
        // late a busy machine lets the worker take the change: up to what
        // the output holds may have been made before it.
        QVERIFY(QTest::qWaitFor(
            [this, silentUpTo] {
                return c->state().listTimeDone.load() >= silentUpTo + ChannelOutput::BufferMs + 300;
            },
            10000));

        pause();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        // Moved while paused: nothing is heard, the resume rises to it.
        setVolume(30);
        QTest::qWait(400);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("sound Resumed"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &heard = c->heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        const qint64 begin = parts.first().begin;
        const qint64 end = parts.last().end;
        for (const Stretch &part : parts) {
            if (part.length() > Rate / 10)
                QVERIFY(std::abs(part.pitch - 440) < 2);
        }
        // The pause is a silence within the step, the length of the wait.
        QVERIFY(ToneAnalysis::longestSilence(heard, begin, end) >= Rate / 4);
        QVERIFY(atLevel(ToneAnalysis::peak(heard, begin, end), 60));
        QVERIFY(atLevel(ToneAnalysis::peak(heard, end - Rate / 4, end), 30));
    }

    // A resume while the pause's falling ramp still runs brings the sound
    // back; the channel must not fall silent while it counts as playing.
    void aResumeDuringTheFadeOutBringsTheSoundBack_data() { ChannelUnderTest::addChannelColumn(); }
    void aResumeDuringTheFadeOutBringsTheSoundBack()
    {
        setUp();
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:4000"});
        setVolume(100);
        QTest::qWait(300);
        pause(); // falls from 100 to 1 in a second
        QTest::qWait(200);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("sound Resumed"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(log->count("Sound Paused"), 0);
        const QVector<qint16> &heard = c->heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        // Full gain again (the output takes 99 and 100 alike).
        QVERIFY(
            atLevel(ToneAnalysis::peak(heard, parts.last().end - Rate / 4, parts.last().end), 99));
    }

    // Pauses and resumes in quick succession restart the ramps while their
    // earlier runs may still be under way. Each resume comes before its
    // pause's falling ramp ends, so the channel never falls silent; after
    // them a full pause and resume still works and reaches the volume set
    // while paused.
    void quickPausesAndResumesKeepTheChannelPlaying_data() { ChannelUnderTest::addChannelColumn(); }
    void quickPausesAndResumesKeepTheChannelPlaying()
    {
        setUp();
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:6000"});
        setVolume(60);
        QTest::qWait(200);
        for (int i = 0; i < 5; ++i) {
            pause();
            resume();
        }
        for (int i = 0; i < 5; ++i) {
            pause();
            QTest::qWait(30);
            resume();
            QTest::qWait(30);
        }
        pause();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        setVolume(40);
        resume();
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(log->count("Sound Paused"), 1);
        const QVector<qint16> &heard = c->heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        QVERIFY(
            atLevel(ToneAnalysis::peak(heard, parts.last().end - Rate / 4, parts.last().end), 40));
    }

    // Paused during its fade-in, a step resumes to the channel volume, not
    // to the level the fade-in had reached when the pause came.
    void aResumeAfterAPauseDuringTheFadeInReturnsToTheChannelVolume_data()
    {
        ChannelUnderTest::addChannelColumn();
    }
    void aResumeAfterAPauseDuringTheFadeInReturnsToTheChannelVolume()
    {
        setUp();
        AudioRecorder recorder;
        // The fade-in to 80 takes 1.6 s.
        playWithAPause(recorder, 80, {"440:5000"}, 1000);
        if (QTest::currentTestFailed())
            return;

        const QVector<qint16> &heard = c->heard(recorder);
        const QVector<Stretch> parts = ToneAnalysis::stretches(heard, Rate, 441);
        QVERIFY(!parts.isEmpty());
        QVERIFY(
            atLevel(ToneAnalysis::peak(heard, parts.last().end - Rate / 4, parts.last().end), 80));
    }

    // The channel's countdown stops at a Pause while the falling ramp still
    // plays for a second: those samples are handed back to the step, so the
    // step still has its whole run time to play after the resume.
    void aPauseDoesNotUseUpTheStep_data() { ChannelUnderTest::addChannelColumn(); }
    void aPauseDoesNotUseUpTheStep()
    {
        setUp();
        AudioRecorder recorder;
        // 176400 frames, exactly 4 s; the pause falls from 100 to 1 in a second.
        playWithAPause(recorder, 100, {"441:4000"}, 2300);
        if (QTest::currentTestFailed())
            return;

        // More sound than the step's own samples: the ramp's were extra.
        const QVector<qint16> &heard = c->heard(recorder);
        const qint64 sounding =
            std::count_if(heard.begin(), heard.end(), [](qint16 v) { return v != 0; });
        QVERIFY2(sounding > 176400 + Rate / 4, qPrintable(QString::number(sounding)));
    }

    // The user's Stop on a paused step: the step ends, and with it the run.
    void aStopWhilePausedEndsTheRun_data() { ChannelUnderTest::addChannelColumn(); }
    void aStopWhilePausedEndsTheRun()
    {
        setUp();
        startSilent({"440:30000", "550:1000"});
        setVolume(50);
        pause();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        c->stop(*controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 10000);
        QCOMPARE(log->count("sound stopped"), 1);
        QCOMPARE(log->count("Recieved Hard Stop"), 1);
        QCOMPARE(log->count("Exec::playSound"), 1);
        QVERIFY(!c->state().stopRequested);
    }
};

ZELVAN_AUDIO_TEST_MAIN(TestSoundControl)
#include "test_soundcontrol.moc"
