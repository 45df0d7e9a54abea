#include "AudioRecorder.h"
#include "AudioTestMain.h"
#include "ChannelOutput.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "LogCapture.h"
#include "SoundServerControl.h"
#include "SoundSystem.h"
#include "TempHome.h"
#include "ToneAnalysis.h"
#include "ToneRule.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cmath>

namespace Server = SoundServerControl;
using ToneAnalysis::Stretch;

namespace {

constexpr int Rate = AudioRecorder::SampleRate;
const QString SecondSink = QStringLiteral("ci_second_sink");

// Takes half of what it is given each time, as a back-end may.
class HalfTakingOutput : public ChannelOutput
{
protected:
    qint64 writeToStream(const char *data, qint64 bytes) override
    {
        const qint64 frames = bytes / ToneRule::BytesPerFrame;
        return ChannelOutput::writeToStream(data, std::max<qint64>(1, frames / 2) *
                                                      ToneRule::BytesPerFrame);
    }
};

// Stops taking anything once told to, as a sound server that hangs does.
class StallingOutput : public ChannelOutput
{
public:
    std::atomic<bool> stalled{false};

protected:
    qint64 roomInStream() const override { return stalled ? 0 : ChannelOutput::roomInStream(); }
};

bool waitForProgress(const ChannelUnderTest &c, qint64 ms)
{
    return QTest::qWaitFor([&c, ms] { return c.state().listTimeDone.load() >= ms; }, 15000);
}

// Starts a run of one long 440 Hz step and pauses it a second in, once the
// pause has faded out and the output is closed.
void startAndPause(const ChannelUnderTest &c, Controller &controller, const LogCapture &log)
{
    c.start(controller, {"440:8000"});
    QVERIFY(waitForProgress(c, 1000));
    emit(controller.*c.pauseSound)();
    QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
}

} // namespace

// Sound outputs that go away, fail, or take less than they are given, as a
// practitioner's headphones and sound server do: the run plays on where it
// can, ends with the reason where it cannot, and Stop and quitting always
// work.
class TestOutputLoss : public QObject
{
    Q_OBJECT
private:
    TempHome home;

    static bool listed(const QString &sink)
    {
        QString sinks;
        return Server::pactl({"list", "short", "sinks"}, &sinks) && sinks.contains(sink);
    }

private Q_SLOTS:
    void init()
    {
        Volume_A = 100;
        Volume_B = 100;
    }

    // Each test leaves the server as it found it: its two sinks, the plain
    // one the default, nothing moving streams.
    void cleanup()
    {
        Server::pactl({"unload-module", "module-rescue-streams"});
        if (listed(SecondSink))
            QVERIFY(Server::unloadSink(SecondSink));
        if (!listed(Server::PlainSink))
            QVERIFY(Server::loadNullSink(Server::PlainSink, false));
        if (!listed(Server::RewindingSink))
            QVERIFY(Server::loadNullSink(Server::RewindingSink, true));
        QString error;
        QVERIFY2(Server::makeDefault(Server::PlainSink, &error), qPrintable(error));
    }

    // Headphones switched off during a pause, another output now the
    // default: the resume plays on that one.
    void aResumeAfterTheOutputWentPlaysOnTheDefaultNow()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        LogCapture log;
        QString error;
        QVERIFY2(Server::loadModule("module-rescue-streams", &error), qPrintable(error));
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        startAndPause(c, controller, log);
        if (QTest::currentTestFailed())
            return;

        QVERIFY2(Server::loadNullSink(SecondSink, false, &error), qPrintable(error));
        QVERIFY2(Server::unloadSink(Server::PlainSink, &error), qPrintable(error));
        QVERIFY2(Server::makeDefault(SecondSink, &error), qPrintable(error));
        AudioRecorder recorder;
        QVERIFY2(recorder.start(SecondSink), qPrintable(recorder.errorText()));
        const qint64 pausedAt = c.state().listTimeDone.load();
        emit(controller.*c.resumeSound)();
        QVERIFY2(waitForProgress(c, pausedAt + 1000),
                 qPrintable(log.messages().join(QLatin1Char('\n'))));
        c.stop(controller);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(failed.count(), 0);
        const QVector<Stretch> heard = ToneAnalysis::tones(c.heard(recorder), Rate, 441);
        QVERIFY(!heard.isEmpty());
        QVERIFY2(std::abs(heard[0].pitch - 440) < 2, qPrintable(QString::number(heard[0].pitch)));
    }

    // No output left at all when the pause ends: the run ends and says why.
    void aResumeWithNoOutputLeftEndsTheRunWithTheReason()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::B);
        LogCapture log;
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        startAndPause(c, controller, log);
        if (QTest::currentTestFailed())
            return;
        QString error;
        QVERIFY2(Server::unloadSink(Server::PlainSink, &error), qPrintable(error));
        QVERIFY2(Server::unloadSink(Server::RewindingSink, &error), qPrintable(error));

        emit(controller.*c.resumeSound)();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("no sound output device was found"));
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
    }

    // The only output unloaded while a step plays, with no other to move the
    // stream to: the run ends at once with the reason.
    void anOutputGoneWhileAStepPlaysEndsTheRunWithTheReason_data()
    {
        ChannelUnderTest::addChannelColumn();
    }
    void anOutputGoneWhileAStepPlaysEndsTheRunWithTheReason()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        QString error;
        QVERIFY2(Server::unloadSink(Server::RewindingSink, &error), qPrintable(error));
        LogCapture log;
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        c.start(controller, {"440:10000", "660:10000"});
        QVERIFY(waitForProgress(c, 1500));
        QVERIFY2(Server::unloadSink(Server::PlainSink, &error), qPrintable(error));

        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("the sound output \"ci_sink\" stopped working"));
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
        QCOMPARE(log.count("Exec::playSound"), 1);
    }

    // What the stream does not take is kept for the next feed: the step
    // sounds whole, for its run time, and ends with its own fade.
    void whatTheStreamDoesNotTakeIsWrittenLater()
    {
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        {
            HalfTakingOutput output;
            SoundSystem sound(&output);
            sound.playSound(LeftOnly, 441.0f, 1000, 100);
            QVERIFY2(sound.outputFailure().isEmpty(), qPrintable(sound.outputFailure()));
            output.finish();
        }
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<Stretch> heard = ToneAnalysis::stretches(recorder.left(), Rate, 441);
        QVERIFY(heard.size() == 1);
        const double ms = heard[0].length() * 1000.0 / Rate;
        QVERIFY2(std::abs(ms - 1000) <= 10, qPrintable(QString::number(ms)));
        QVERIFY2(std::abs(heard[0].pitch - 441) < 1, qPrintable(QString::number(heard[0].pitch)));
    }

    // A Stop ends the step even when the output no longer takes anything
    // (a sound server that hangs), once its fade has had its time.
    void aStopEndsAStepWhoseOutputTakesNothing()
    {
        LogCapture log;
        StallingOutput output;
        SoundSystem sound(&output);
        bool rescued = false;
        QTimer::singleShot(300, &sound, [&output] { output.stalled = true; });
        QTimer::singleShot(600, &sound, [&sound] { sound.StopSound(); });
        // Without the step ending it would wait for ever: this ends the wait
        // and marks the test failed.
        QTimer::singleShot(30000, &sound, [&output, &rescued] {
            rescued = true;
            output.stopNow();
        });
        sound.playSound(LeftOnly, 441.0f, 60000, 100);
        QVERIFY(!rescued);
        QCOMPARE(log.count("sound stopped"), 1);
        QCOMPARE(log.count("Recieved Hard Stop"), 1);
    }
};

ZELVAN_AUDIO_TEST_MAIN(TestOutputLoss)
#include "test_outputloss.moc"
