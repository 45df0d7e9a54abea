#include "AudioRecorder.h"
#include "AudioTestMain.h"
#include "ChannelOutput.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "LogCapture.h"
#include "OutputStream.h"
#include "PrivateSoundServer.h"
#include "PulseOutput.h"
#include "SoundServerControl.h"
#include "SoundSystem.h"
#include "TempHome.h"
#include "ToneAnalysis.h"
#include "ToneRule.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The thread whose next write to its sound stream fails, as a write does
// when the output goes between the room asked and the write.
std::atomic<long> failNextWriteOf{0};
// The next connection to the sound server is this slow to begin, as on a
// loaded machine.
std::atomic<int> slowNextConnectMs{0};
// The sound server hangs as the next stream is asked for: set to 1, and 2
// once it hangs.
std::atomic<int> hangAsAStreamOpens{0};
} // namespace

// Stands in for the sound library's write in this test program, and passes
// every other write on to it.
extern "C" int pa_stream_write(pa_stream *stream, const void *data, size_t bytes,
                               pa_free_cb_t freeData, int64_t offset, pa_seek_mode_t seek)
{
    using Write = int (*)(pa_stream *, const void *, size_t, pa_free_cb_t, int64_t, pa_seek_mode_t);
    static const auto write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "pa_stream_write"));
    long self = syscall(SYS_gettid);
    if (failNextWriteOf.compare_exchange_strong(self, 0))
        return -PA_ERR_IO;
    return write(stream, data, bytes, freeData, offset, seek);
}

// Stands in for the sound library's connect and stream opening in this test
// program, as pa_stream_write above.
extern "C" int pa_context_connect(pa_context *context, const char *server, pa_context_flags_t flags,
                                  const pa_spawn_api *api)
{
    using Connect = int (*)(pa_context *, const char *, pa_context_flags_t, const pa_spawn_api *);
    static const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "pa_context_connect"));
    if (const int ms = slowNextConnectMs.exchange(0))
        QThread::msleep(ulong(ms));
    return connect(context, server, flags, api);
}

extern "C" int pa_stream_connect_playback(pa_stream *stream, const char *device,
                                          const pa_buffer_attr *attributes, pa_stream_flags_t flags,
                                          const pa_cvolume *volume, pa_stream *syncWith)
{
    using Open = int (*)(pa_stream *, const char *, const pa_buffer_attr *, pa_stream_flags_t,
                         const pa_cvolume *, pa_stream *);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "pa_stream_connect_playback"));
    int asked = 1;
    if (hangAsAStreamOpens.compare_exchange_strong(asked, 0) && PrivateSoundServer::freeze(true))
        hangAsAStreamOpens = 2;
    return open(stream, device, attributes, flags, volume, syncWith);
}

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

// The numbers the sound server gives this program's connections now.
QStringList ownConnections()
{
    QString clients;
    if (!Server::pactl({"list", "clients"}, &clients))
        return {"pactl failed"};
    QStringList own;
    QString number;
    for (const QString &line : clients.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch client =
            QRegularExpression(QStringLiteral("^Client #(\\d+)")).match(line);
        if (client.hasMatch())
            number = client.captured(1);
        else if (line.contains(QLatin1String("application.name = \"Zelvan Resonance Desk\"")))
            own << number;
    }
    return own;
}

// The streams the sound server plays now, one line each: number, sink,
// client, ...
QStringList playingStreams()
{
    QString streams;
    if (!Server::pactl({"list", "short", "sink-inputs"}, &streams))
        return {"pactl failed"};
    return streams.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The sound server ends the connection of client number `client`, as when
// it is told to drop that client (pactl has no command for it).
bool endConnection(const QString &client, QString *error)
{
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "test");
    const auto freed = qScopeGuard([loop, context] {
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_mainloop_free(loop);
    });
    const QDeadlineTimer deadline(10000);
    const auto iterateUntil = [&](const std::function<bool()> &done) {
        while (!done() && !deadline.hasExpired()) {
            pa_mainloop_iterate(loop, 0, nullptr);
            QThread::msleep(1);
        }
        return done();
    };
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !iterateUntil([context] {
            return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
                   pa_context_get_state(context) == PA_CONTEXT_READY;
        }) ||
        pa_context_get_state(context) != PA_CONTEXT_READY) {
        *error = QStringLiteral("no connection to the sound server");
        return false;
    }
    int ended = -1;
    pa_operation *asking = pa_context_kill_client(
        context, client.toUInt(),
        [](pa_context *, int success, void *userdata) { *static_cast<int *>(userdata) = success; },
        &ended);
    const bool answered = asking && iterateUntil([&ended] { return ended >= 0; });
    if (asking)
        pa_operation_unref(asking);
    if (!answered || ended != 1)
        *error = QStringLiteral("the server did not end client %1").arg(client);
    return answered && ended == 1;
}

// Plays a run of these steps on the channel to its end; false, with what
// went wrong in *why, when it did not finish or was told of a failure.
bool playToTheEnd(const ChannelUnderTest &c, Controller &controller, const QStringList &steps,
                  QString *why)
{
    QSignalSpy finished(&controller, c.finished);
    QSignalSpy failed(&controller, c.failed);
    c.start(controller, steps);
    const bool ended =
        QTest::qWaitFor([&] { return !failed.isEmpty() || !(controller.*c.thread)(); }, 20000);
    if (!failed.isEmpty())
        *why = failed.at(0).at(0).toString();
    else if (!ended || finished.isEmpty())
        *why = QStringLiteral("the run did not finish");
    return why->isEmpty();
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
        QElapsedTimer sinceStop;
        QTimer::singleShot(600, &sound, [&sound, &sinceStop] {
            sinceStop.start();
            sound.StopSound();
        });
        // Without the step ending it would wait for ever: this ends the wait
        // and marks the test failed.
        QTimer::singleShot(30000, &sound, [&output, &rescued] {
            rescued = true;
            output.stopNow();
        });
        sound.playSound(LeftOnly, 441.0f, 60000, 100);
        QVERIFY(!rescued);
        QVERIFY2(sinceStop.elapsed() <= output.playOutLimitMs() + 1000,
                 qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(log.count("sound stopped"), 1);
        QCOMPARE(log.count("Recieved Hard Stop"), 1);
    }

    // The end of a run on a sound server that hangs waits for the sound to
    // be heard no longer than the output's limit.
    void theRunsEndOnAHungServerIsBounded()
    {
        ChannelOutput output;
        SoundSystem sound(&output);
        // Shorter than the buffer: its frames are all written at once.
        sound.playSound(LeftOnly, 441.0f, 300, 100);
        QVERIFY2(sound.outputFailure().isEmpty(), qPrintable(sound.outputFailure()));
        const auto thawed = qScopeGuard([] { PrivateSoundServer::freeze(false); });
        QVERIFY(PrivateSoundServer::freeze(true));
        const int limit = output.playOutLimitMs();
        QElapsedTimer clock;
        clock.start();
        output.finish();
        QVERIFY2(clock.elapsed() <= limit + 1000,
                 qPrintable(QStringLiteral("%1 ms, limit %2").arg(clock.elapsed()).arg(limit)));
    }

    // A write refused by the sound library (the output went at that moment)
    // ends that channel's run with the reason; the other channel, on a
    // connection of its own, plays on to its end.
    void aFailedWriteEndsOnlyThatChannelsRun_data() { ChannelUnderTest::addChannelColumn(); }
    void aFailedWriteEndsOnlyThatChannelsRun()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        const ChannelUnderTest &other =
            ChannelUnderTest::of(c.channel == Channel::A ? Channel::B : Channel::A);
        LogCapture log;
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        QSignalSpy otherFailed(&controller, other.failed);
        QSignalSpy otherFinished(&controller, other.finished);
        c.start(controller, {"440:20000"});
        other.start(controller, {"660:4000"});
        QVERIFY(waitForProgress(c, 1000));
        long worker = 0;
        QVERIFY(QMetaObject::invokeMethod((controller.*c.interpreter)(),
                                          [&worker] { worker = syscall(SYS_gettid); },
                                          Qt::BlockingQueuedConnection));
        failNextWriteOf = worker;

        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        const qint64 failedAt = recorder.mark();
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("the sound output \"ci_sink\" stopped working"));
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(otherFinished.count(), 1, 20000);
        QCOMPARE(otherFailed.count(), 0);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // The other channel's tone went on past the failure.
        const QVector<Stretch> heard = ToneAnalysis::tones(c.otherSide(recorder), Rate, 441);
        QVERIFY(!heard.isEmpty());
        QVERIFY2(
            heard.last().end > recorder.sampleAt(failedAt) + Rate,
            qPrintable(QStringLiteral("ends %1 ms after the failure")
                           .arg((heard.last().end - recorder.sampleAt(failedAt)) * 1000 / Rate)));
        QVERIFY(std::abs(heard.last().pitch - 660) < 7);
    }

    // A program whose sound server hangs, before its run starts or while a
    // step plays, quits cleanly: its run ends within the limits and nothing
    // of the sound library aborts it on the way out.
    void quittingWhileTheServerHangsEndsCleanly_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("hung as the run starts") << "starting";
        QTest::newRow("hung while a step plays") << "playing";
    }
    void quittingWhileTheServerHangsEndsCleanly()
    {
        QFETCH(QString, when);
        const auto thawed = qScopeGuard([] { PrivateSoundServer::freeze(false); });
        QProcess probe;
        probe.start(QCoreApplication::applicationDirPath() + "/zelvan_quit_probe", {when});
        QVERIFY2(probe.waitForStarted(10000), qPrintable(probe.errorString()));
        const auto told = [&probe] {
            while (!probe.canReadLine() && probe.waitForReadyRead(30000)) {
            }
            return QString::fromLocal8Bit(probe.readLine()).trimmed();
        };
        QCOMPARE(told(), QStringLiteral("ready"));
        if (when == "starting")
            QVERIFY(PrivateSoundServer::freeze(true));
        probe.write("go\n");
        QCOMPARE(told(),
                 when == "starting" ? QStringLiteral("started") : QStringLiteral("playing"));
        if (when == "playing")
            QVERIFY(PrivateSoundServer::freeze(true));
        probe.write("quit\n");
        const bool ended = probe.waitForFinished(30000);
        const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
        QVERIFY2(ended, qPrintable(errors));
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 qPrintable(QStringLiteral("exit %1\n%2").arg(probe.exitCode()).arg(errors)));
    }

    // A sound server that hangs holds a channel that opens a stream no
    // longer than one answer limit, wherever it hangs, and the channel is
    // told it did not answer: also before the channel's first connection,
    // where it is not taken for a missing server (Qt's own client of it
    // would hang).
    void aServerThatHangsIsToldAsNotAnswering_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("before the channel's first connection") << "connecting";
        QTest::newRow("as a run opens its stream") << "opening";
        QTest::newRow("as a paused run looks up its output") << "resuming";
        // Most of the limit taken by the connection: the stream has what is
        // left of it, not a limit of its own.
        QTest::newRow("as a run opens its stream after a slow connection") << "slow connection";
    }
    void aServerThatHangsIsToldAsNotAnswering()
    {
        QFETCH(QString, when);
        struct Outcome
        {
            QString reason;
            qint64 elapsedMs = -1;
            bool frozen = false;
        };
        auto outcome = std::make_shared<Outcome>();
        // On a thread of its own, so that a wait without end fails the test
        // instead of hanging it.
        std::unique_ptr<QThread> trial(QThread::create([when, outcome] {
            const bool connecting = when == "connecting" || when == "slow connection";
            ChannelOutput output(connecting ? ChannelOutput::NoLine : 0);
            if (!connecting) {
                if (!output.prepare(Rate)) {
                    outcome->reason = output.failure();
                    return;
                }
                if (when == "opening")
                    output.stopNow();
                else
                    output.suspend();
            }
            if (when == "slow connection") {
                slowNextConnectMs = PulseBackEnd::AnswerLimitMs * 3 / 4;
                hangAsAStreamOpens = 1;
            } else {
                outcome->frozen = PrivateSoundServer::freeze(true);
            }
            QElapsedTimer clock;
            clock.start();
            if (when == "resuming") {
                output.resume();
                outcome->reason = output.playingFailure();
            } else if (!output.prepare(Rate)) {
                outcome->reason = output.failure();
            }
            outcome->elapsedMs = clock.elapsed();
            if (when == "slow connection")
                outcome->frozen = hangAsAStreamOpens.exchange(0) == 2;
        }));
        const auto thawed = qScopeGuard([&trial] {
            PrivateSoundServer::freeze(false);
            trial->wait();
        });
        trial->start();
        QTRY_VERIFY_WITH_TIMEOUT(trial->isFinished(), 20000);
        QVERIFY(outcome->frozen);
        QCOMPARE(outcome->reason, QStringLiteral("the sound server did not answer"));
        QVERIFY2(outcome->elapsedMs <= PulseBackEnd::AnswerLimitMs + 1000,
                 qPrintable(QStringLiteral("held %1 ms").arg(outcome->elapsedMs)));
    }

    // The sound server ending while both channels play: each channel says
    // the server went away, not that its output stopped working. The server
    // ending one channel's connection alone: that channel says its
    // connection was lost, and the other plays on.
    void aLostServerIsToldAsSuch_data()
    {
        QTest::addColumn<bool>("serverEnds");
        QTest::newRow("the server ends") << true;
        QTest::newRow("the server ends A's connection") << false;
    }
    void aLostServerIsToldAsSuch()
    {
        QFETCH(bool, serverEnds);
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        Controller controller;
        QSignalSpy failedA(&controller, a.failed);
        QSignalSpy failedB(&controller, b.failed);
        QSignalSpy finishedB(&controller, b.finished);
        const QStringList before = playingStreams();
        a.start(controller, {"440:20000"});
        QVERIFY(waitForProgress(a, 1000));
        // The connection of A's stream, the one the server plays now and not
        // before.
        QStringList started = playingStreams();
        for (const QString &stream : before)
            started.removeAll(stream);
        QCOMPARE(started.size(), 1);
        const QString clientOfA = started[0].split(QLatin1Char('\t')).value(2);
        b.start(controller, {"660:3000"});
        QVERIFY(waitForProgress(b, 1000));
        if (serverEnds) {
            const auto again = qScopeGuard([] { QVERIFY(PrivateSoundServer::startAgain()); });
            QVERIFY(PrivateSoundServer::kill());
            QTRY_VERIFY_WITH_TIMEOUT(failedA.count() == 1 && failedB.count() == 1, 10000);
            QCOMPARE(failedA.at(0).at(0).toString(), QStringLiteral("the sound server went away"));
            QCOMPARE(failedB.at(0).at(0).toString(), QStringLiteral("the sound server went away"));
            QTRY_VERIFY_WITH_TIMEOUT(!controller.threadA() && !controller.threadB(), 10000);
            return;
        }
        QString error;
        QVERIFY2(endConnection(clientOfA, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(failedA.count(), 1, 10000);
        QCOMPARE(failedA.at(0).at(0).toString(),
                 QStringLiteral("the connection to the sound server was lost"));
        QTRY_COMPARE_WITH_TIMEOUT(finishedB.count(), 1, 20000);
        QCOMPARE(failedB.count(), 0);
        QCOMPARE(b.state().listTimeDone.load(), qint64(3000));
    }

    // A channel's runs share its connection to the sound server; once the
    // server was started again, the next run connects anew and plays.
    void theNextRunPlaysOnAServerStartedAgain()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        Controller controller;
        QString why;
        QVERIFY2(playToTheEnd(c, controller, {"440:300"}, &why), qPrintable(why));
        const QStringList connections = ownConnections();
        QVERIFY(!connections.isEmpty());
        QVERIFY2(playToTheEnd(c, controller, {"550:300"}, &why), qPrintable(why));
        QCOMPARE(ownConnections(), connections);

        QVERIFY(PrivateSoundServer::kill());
        QVERIFY(PrivateSoundServer::startAgain());
        QVERIFY2(playToTheEnd(c, controller, {"660:300"}, &why), qPrintable(why));
    }

    // The default output changed during a pause while the run's own output
    // stayed: the resume plays on the run's own.
    void aResumePlaysOnTheRunsOwnOutputWhileItIsThere()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::B);
        LogCapture log;
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        startAndPause(c, controller, log);
        if (QTest::currentTestFailed())
            return;
        QString error;
        QVERIFY2(Server::loadNullSink(SecondSink, false, &error), qPrintable(error));
        QVERIFY2(Server::makeDefault(SecondSink, &error), qPrintable(error));
        AudioRecorder recorder;
        QVERIFY2(recorder.start(Server::PlainSink), qPrintable(recorder.errorText()));
        const qint64 pausedAt = c.state().listTimeDone.load();
        emit(controller.*c.resumeSound)();
        QVERIFY(waitForProgress(c, pausedAt + 1500));
        c.stop(controller);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), 10000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QCOMPARE(failed.count(), 0);
        const QVector<Stretch> heard = ToneAnalysis::tones(c.heard(recorder), Rate, 441);
        QVERIFY(!heard.isEmpty());
        qint64 longest = 0;
        for (const Stretch &part : heard)
            longest = std::max(longest, part.length());
        QVERIFY2(longest > Rate, qPrintable(QString::number(longest * 1000 / Rate)));
    }
};

ZELVAN_AUDIO_TEST_MAIN(TestOutputLoss)
#include "test_outputloss.moc"
