#include "AudioRecorder.h"
#include "AudioTestMain.h"
#include "ChannelState.h"
#include "Controller.h"
#include "LogCapture.h"
#include "TempHome.h"
#include "ToneAnalysis.h"

#include <QAudio>
#include <QSignalSpy>
#include <QtTest>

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

// Pause, resume, volume and stop acting on the step now playing on channel A,
// heard through the real audio output. A channel volume of 0 at the start
// makes the step's fade-in empty, so a volume set afterwards is not overridden
// by a ramp that happens to run late.
class TestSoundControl : public QObject
{
    Q_OBJECT
private:
    TempHome home;
    LogCapture *log = nullptr;
    Controller *controller = nullptr;
    QSignalSpy *finished = nullptr;

    void startSilent(const QStringList &steps)
    {
        Volume_A = 0;
        TherapySequence_A = steps;
        controller->initChannelA();
        emit controller->startInterpreter_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Exec::playSound"), 1, 10000);
    }
    void setVolume(int volume)
    {
        Volume_A = volume;
        emit controller->SetVolume_A(volume);
    }

private Q_SLOTS:
    void init()
    {
        log = new LogCapture;
        controller = new Controller;
        finished = new QSignalSpy(controller, &Controller::ControllerSideAFinished);
    }
    void cleanup()
    {
        delete finished;
        delete controller;
        delete log;
        Volume_A = 100;
    }

    void aVolumeChangeReachesThePlayingStep()
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:1500", "660:2500"});
        QTest::qWait(200);
        setVolume(50);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &left = recorder.left();
        const QVector<Stretch> parts =
            ToneAnalysis::joinSamePitch(ToneAnalysis::stretches(left, Rate, 441), left, Rate);
        QCOMPARE(parts.size(), 2);
        QVERIFY(std::abs(parts[0].pitch - 440) < 2);
        QVERIFY(std::abs(parts[1].pitch - 660) < 3);
        // The first step follows the change at once; the next one fades in
        // towards the new channel volume.
        QVERIFY(atLevel(ToneAnalysis::peak(left, parts[0].begin, parts[0].end), 50));
        QVERIFY(atLevel(ToneAnalysis::peak(left, parts[1].end - Rate / 4, parts[1].end), 50));
        QVERIFY(ToneAnalysis::allZero(recorder.right()));
    }

    void pauseAndResumeReachThePlayingStep()
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:3000"});
        setVolume(60);
        QTest::qWait(300);

        emit controller->PauseSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        // Moved while paused: nothing is heard, the resume rises to it.
        setVolume(30);
        QTest::qWait(400);
        emit controller->ResumeSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("sound Resumed"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<qint16> &left = recorder.left();
        const QVector<Stretch> parts = ToneAnalysis::stretches(left, Rate, 441);
        QVERIFY(!parts.isEmpty());
        const qint64 begin = parts.first().begin;
        const qint64 end = parts.last().end;
        for (const Stretch &part : parts) {
            if (part.length() > Rate / 10)
                QVERIFY(std::abs(part.pitch - 440) < 2);
        }
        // The pause is a silence within the step, the length of the wait.
        QVERIFY(ToneAnalysis::longestSilence(left, begin, end) >= Rate / 4);
        QVERIFY(atLevel(ToneAnalysis::peak(left, begin, end), 60));
        QVERIFY(atLevel(ToneAnalysis::peak(left, end - Rate / 4, end), 30));
    }

    // A resume while the pause's falling ramp still runs brings the sound
    // back; the channel must not fall silent while it counts as playing.
    void aResumeDuringTheFadeOutBringsTheSoundBack()
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:4000"});
        setVolume(100);
        QTest::qWait(300);
        emit controller->PauseSound_A(); // falls from 100 to 1 in a second
        QTest::qWait(200);
        emit controller->ResumeSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("sound Resumed"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(log->count("Sound Paused"), 0);
        const QVector<qint16> &left = recorder.left();
        const QVector<Stretch> parts = ToneAnalysis::stretches(left, Rate, 441);
        QVERIFY(!parts.isEmpty());
        // Full gain again (the output takes 99 and 100 alike).
        QVERIFY(
            atLevel(ToneAnalysis::peak(left, parts.last().end - Rate / 4, parts.last().end), 99));
    }

    // Pauses and resumes in quick succession restart the ramps while their
    // earlier runs may still be under way. Each resume comes before its
    // pause's falling ramp ends, so the channel never falls silent; after
    // them a full pause and resume still works and reaches the volume set
    // while paused.
    void quickPausesAndResumesKeepTheChannelPlaying()
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        startSilent({"440:6000"});
        setVolume(60);
        QTest::qWait(200);
        for (int i = 0; i < 5; ++i) {
            emit controller->PauseSound_A();
            emit controller->ResumeSound_A();
        }
        for (int i = 0; i < 5; ++i) {
            emit controller->PauseSound_A();
            QTest::qWait(30);
            emit controller->ResumeSound_A();
            QTest::qWait(30);
        }
        emit controller->PauseSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        setVolume(40);
        emit controller->ResumeSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(log->count("Sound Paused"), 1);
        const QVector<qint16> &left = recorder.left();
        const QVector<Stretch> parts = ToneAnalysis::stretches(left, Rate, 441);
        QVERIFY(!parts.isEmpty());
        QVERIFY(
            atLevel(ToneAnalysis::peak(left, parts.last().end - Rate / 4, parts.last().end), 40));
    }

    // The user's Stop on a paused step: the step ends, and with it the run.
    void aStopWhilePausedEndsTheRun()
    {
        startSilent({"440:30000", "550:1000"});
        setVolume(50);
        emit controller->PauseSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(log->count("Sound Paused"), 1, 10000);
        StopRequested_A = true;
        emit controller->StopSound_A();
        QTRY_COMPARE_WITH_TIMEOUT(finished->count(), 1, 10000);
        QCOMPARE(log->count("sound stopped"), 1);
        QCOMPARE(log->count("Recieved Hard Stop"), 1);
        QCOMPARE(log->count("Exec::playSound"), 1);
        QVERIFY(!StopRequested_A);
    }
};

ZELVAN_AUDIO_TEST_MAIN(TestSoundControl)
#include "test_soundcontrol.moc"
