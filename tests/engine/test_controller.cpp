#include "AudioTestMain.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "Interpreter.h"
#include "JointStart.h"
#include "LogCapture.h"
#include "ProcessThreads.h"
#include "TempHome.h"
#include "ThreadHold.h"
#include "ToneRule.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

// How each interpreter watched was deleted: after its run's thread had
// finished, from another thread (the controller's), or earlier.
class DeletionWatch
{
public:
    void watch(Interpreter *interpreter, QThread *thread)
    {
        ++watched;
        // Runs where the interpreter is deleted, on that thread.
        QObject::connect(interpreter, &QObject::destroyed, [this, thread] {
            if (QThread::currentThread() != thread && thread->isFinished())
                ++afterItsThread;
            else
                ++early;
        });
    }

    int watched = 0;
    std::atomic<int> afterItsThread{0};
    std::atomic<int> early{0};
};

enum class RunEnd
{
    PlaysToItsEnd,
    ReplacedAsItsLastStepEnds,
    ReplacedAfterItReported,
    WorkerToldToQuit,
    ControllerDestroyed,
};

} // namespace

Q_DECLARE_METATYPE(RunEnd)

// A channel's runs from set-up to finalisation, played into the test sound
// server's null sink; the steps are short, so each run takes well under a
// second.
class TestController : public QObject
{
    Q_OBJECT
private:
    TempHome home;

    static const QStringList PlayTexts;
    // A run of these short steps, with the output's start and drain, ends
    // far sooner; the margin is for a busy machine.
    static constexpr int RunTimeoutMs = 10000;

private Q_SLOTS:
    void aRunPlaysEveryStepAndReportsOnce_data() { ChannelUnderTest::addChannelColumn(); }
    void aRunPlaysEveryStepAndReportsOnce()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        QSignalSpy failed(&controller, c.failed);

        // 1 MHz lies above half the sample rate: a silent step, played all
        // the same.
        c.start(controller, {"440:200", "727.5:300", "1000000:100"});
        QPointer<QThread> thread = (controller.*c.thread)();
        QPointer<Interpreter> interpreter = (controller.*c.interpreter)();
        QVERIFY(thread && interpreter);
        QVERIFY(thread != QThread::currentThread());

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.only(PlayTexts + QStringList{c.finishedLog}),
                 (QStringList{"Exec::playSound", "Return::playSound", "Exec::playSound",
                              "Return::playSound", "Exec::playSound", "Return::playSound",
                              c.finishedLog}));
        // Every step ended by itself: nothing stopped one.
        QCOMPARE(log.count("Recieved Hard Stop"), 0);
        QCOMPARE(failed.count(), 0);
        // The run is finalised: thread joined and deleted, interpreter deleted.
        // (freed once its thread has wound down, in this thread's events)
        QTRY_VERIFY_WITH_TIMEOUT(controller.idle(), RunTimeoutMs);
        QVERIFY(!(controller.*c.thread)());
        QVERIFY(!(controller.*c.interpreter)());
        QVERIFY(!thread);
        QVERIFY(!interpreter);
        // The last step stays published, played to its end, and the clock
        // holds the whole list.
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("1e+06 Hz"));
        QCOMPARE(c.state().frequencyTimeLeft.load(), 0);
        QCOMPARE(c.state().listTimeDone.load(), qint64(600));

        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    // A second start signal while the run plays (a double click reaching
    // the worker in a step's wait) leaves that run alone: the steps play once
    // and the run reports once.
    void aSecondStartWhilePlayingIsIgnored_data() { ChannelUnderTest::addChannelColumn(); }
    void aSecondStartWhilePlayingIsIgnored()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"440:300", "660:300"});
        QTRY_VERIFY_WITH_TIMEOUT(log.count("Exec::playSound") >= 1, RunTimeoutMs);
        emit(controller.*c.startInterpreter)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.only(PlayTexts + QStringList{c.finishedLog}),
                 (QStringList{"Exec::playSound", "Return::playSound", "Exec::playSound",
                              "Return::playSound", c.finishedLog}));
    }

    // A worker thread told to quit without the interruption request still
    // ends its step and its run at once, instead of spinning through the
    // step's wait until the step is over.
    void aBareQuitOfTheWorkerEndsTheRun_data() { ChannelUnderTest::addChannelColumn(); }
    void aBareQuitOfTheWorkerEndsTheRun()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        c.start(controller, {"440:60000", "660:60000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, RunTimeoutMs);
        QPointer<QThread> thread = (controller.*c.thread)();
        thread->quit();
        QVERIFY(thread->wait(RunTimeoutMs));
        QCOMPARE(log.count("Return::playSound"), 1);
        QCOMPARE(log.count("Exec::playSound"), 1);
    }

    void anEmptyListReportsNothing_data() { ChannelUnderTest::addChannelColumn(); }
    void anEmptyListReportsNothing()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        QSignalSpy failed(&controller, c.failed);
        c.start(controller, {});
        QPointer<QThread> thread = (controller.*c.thread)();
        QTRY_VERIFY(!(controller.*c.thread)());
        QTRY_VERIFY(controller.idle());
        QVERIFY(!thread);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(log.count(c.finishedLog), 0);
        QCOMPARE(log.count("Exec::playSound"), 0);
    }

    void aStopBeforeTheFirstStepPlaysNothing_data() { ChannelUnderTest::addChannelColumn(); }
    void aStopBeforeTheFirstStepPlaysNothing()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.state().steps = QStringList{"440:150", "880:150"};
        (controller.*c.init)();
        c.state().stopRequested = true;
        emit(controller.*c.startInterpreter)();
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), 0);
        QCOMPARE(finished.count(), 0);
        // The interpreter acted on the request and lowered it.
        QVERIFY(!c.state().stopRequested);

        // The next Start plays from the first step.
        c.start(controller, c.state().steps);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), 2);
    }

    // Stop while idle (Stop Both with the channel idle), then Start.
    void aStopRaisedWhileIdleDoesNotEndTheNextRun_data() { ChannelUnderTest::addChannelColumn(); }
    void aStopRaisedWhileIdleDoesNotEndTheNextRun()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.state().stopRequested = true;
        c.start(controller, {"440:150", "880:150"});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), 2);
        QCOMPARE(log.count("Recieved Hard Stop"), 0);
    }

    void aReplacedRunsReportIsDropped_data() { ChannelUnderTest::addChannelColumn(); }
    void aReplacedRunsReportIsDropped()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        // The first run's report waits in the queue when the next Start
        // replaces the run.
        QVERIFY(c.startAndHoldItsReport(controller, {"440:150"}, RunTimeoutMs));

        c.start(controller, {"880:150", "990:150"});
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), RunTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(log.count(c.finishedLog), 1);
        QCOMPARE(log.count("Exec::playSound"), 3);
    }

    void commandsBeforeTheRunAreDropped_data() { ChannelUnderTest::addChannelColumn(); }
    void commandsBeforeTheRunAreDropped()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.state().steps = QStringList{"440:150"};
        (controller.*c.init)();
        // Taken before the run begins: they concern no step of it (a pause
        // kept would hold the run forever).
        emit(controller.*c.pauseSound)();
        emit(controller.*c.resumeSound)();
        emit(controller.*c.setVolume)(20);
        emit(controller.*c.stopSound)();
        emit(controller.*c.startInterpreter)();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), 1);
        QCOMPARE(log.count("Recieved Hard Stop"), 0);
        QCOMPARE(log.count("Sound Paused"), 0);
    }

    // Steps whose frequency gives no frames end at once; the run goes on to
    // the last, which has no run time and plays the shortest step.
    void stepsWithoutFramesEndAtOnce_data() { ChannelUnderTest::addChannelColumn(); }
    void stepsWithoutFramesEndAtOnce()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        const QStringList steps{"nan:1000",   "abc:1000", "0:1000", "-440:1000",
                                "1e-30:1000", "inf:1000", "440"};
        c.start(controller, steps);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), steps.size());
        QCOMPARE(log.count("Return::playSound"), steps.size());
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("440 Hz"));
        QCOMPARE(c.state().frequencyTimeLeft.load(), 0);
    }

    // However a run ends, its interpreter is deleted only once the run's
    // thread has finished, from the controller's thread: until the thread is
    // joined the controller may still ask the interpreter whether it plays
    // and post it a stop (a Start that replaces the run as it ends), which
    // would reach freed memory if the interpreter went as its thread wound
    // down.
    void theInterpreterIsDeletedAfterItsThreadFinished_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<RunEnd>("end");
        const QPair<const char *, RunEnd> ends[] = {
            {"plays to its end", RunEnd::PlaysToItsEnd},
            {"replaced as its last step ends", RunEnd::ReplacedAsItsLastStepEnds},
            {"replaced after it reported", RunEnd::ReplacedAfterItReported},
            {"worker told to quit", RunEnd::WorkerToldToQuit},
            {"controller destroyed", RunEnd::ControllerDestroyed},
        };
        for (Channel channel : {Channel::A, Channel::B}) {
            for (const auto &end : ends) {
                QTest::addRow("%s, %s", channel == Channel::A ? "A" : "B", end.first)
                    << int(channel) << end.second;
            }
        }
    }
    void theInterpreterIsDeletedAfterItsThreadFinished()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        QFETCH(RunEnd, end);
        LogCapture log;
        DeletionWatch deletions;
        auto controller = std::make_unique<Controller>();
        const auto startWatched = [&](const QStringList &steps) {
            c.start(*controller, steps);
            deletions.watch((controller.get()->*c.interpreter)(), (controller.get()->*c.thread)());
        };

        switch (end) {
        case RunEnd::PlaysToItsEnd:
            startWatched({"440:60"});
            break;
        case RunEnd::ReplacedAsItsLastStepEnds: {
            // Each run replaced the moment its one step returns, while its
            // output plays out and its report is near; the events of this
            // thread wait meanwhile, so no report finalises a run first.
            // (A run begins once the one before has ended, in this thread's
            // events.)
            constexpr int Runs = 10;
            for (int i = 1; i <= Runs; ++i) {
                startWatched({i % 2 ? "440:60" : "660:60"});
                if (i == Runs)
                    break;
                QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), i, RunTimeoutMs);
                QDeadlineTimer deadline(RunTimeoutMs);
                while (log.count("Return::playSound") < i && !deadline.hasExpired())
                    QThread::yieldCurrentThread();
                QVERIFY(!deadline.hasExpired());
            }
            break;
        }
        case RunEnd::ReplacedAfterItReported: {
            QVERIFY(c.startAndHoldItsReport(*controller, {"440:60"}, RunTimeoutMs));
            deletions.watch((controller.get()->*c.interpreter)(), (controller.get()->*c.thread)());
            startWatched({"660:60"});
            break;
        }
        case RunEnd::WorkerToldToQuit:
            startWatched({"440:60000"});
            QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, RunTimeoutMs);
            (controller.get()->*c.thread)()->quit();
            break;
        case RunEnd::ControllerDestroyed:
            startWatched({"440:60000"});
            QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, RunTimeoutMs);
            controller.reset();
            break;
        }
        if (controller)
            QTRY_VERIFY_WITH_TIMEOUT(controller->idle(), RunTimeoutMs);
        QCOMPARE(deletions.early.load(), 0);
        QCOMPARE(deletions.afterItsThread.load(), deletions.watched);
    }

    // Stop, then Start at once: the replaced run's thread is told to end
    // with the run's report, as soon as the old tone has faded, so the new
    // run begins then; not left to idle until the controller's time limit
    // for the old run runs out.
    void aStopAndAQuickStartEndTheOldThreadWithItsReport_data()
    {
        ChannelUnderTest::addChannelColumn();
    }
    void aStopAndAQuickStartEndTheOldThreadWithItsReport()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"440:60000", "550:60000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, RunTimeoutMs);
        // Right after the report an event on the old run's thread starts an
        // event loop there: one told to quit starts none any more (exec()
        // returns at once), one left to idle runs it.
        Interpreter *old = (controller.*c.interpreter)();
        auto idledOn = std::make_shared<std::atomic<bool>>(false);
        connect(
            old, c.resultReady, old,
            [old, idledOn] {
                QMetaObject::invokeMethod(
                    old,
                    [idledOn] {
                        QEventLoop loop;
                        QTimer::singleShot(0, &loop, &QEventLoop::quit);
                        if (loop.exec() >= 0)
                            *idledOn = true;
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);

        c.stop(controller);
        c.start(controller, {"880:60"});
        QVERIFY2(!*idledOn, "the old run's thread was not told to quit with its report");
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, RunTimeoutMs);
        QCOMPARE(log.count("Exec::playSound"), 2);
    }

    void destroyingTheControllerEndsItsRun_data() { ChannelUnderTest::addChannelColumn(); }
    void destroyingTheControllerEndsItsRun()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        auto *controller = new Controller;
        QStringList steps;
        for (int i = 0; i < 200; ++i)
            steps.append(QStringLiteral("440:1000"));
        c.start(*controller, steps);
        QPointer<QThread> thread = (controller->*c.thread)();
        QPointer<Interpreter> interpreter = (controller->*c.interpreter)();
        delete controller;
        QVERIFY(!thread);
        QVERIFY(!interpreter);
    }

    // A low tone's wave takes a tenth of a second and more to make. The first
    // step's is made as the list is loaded and each next step's while the
    // step before plays, so that no step waits for its wave as it begins.
    // A run's thread stuck where no command reaches it (inside the audio
    // system) cannot take the window with it: the controller's end waits a
    // bounded time, says so and leaves the thread behind.
    void aRunStuckInItsThreadCannotFreezeTheController()
    {
        LogCapture log;
        auto *controller = new Controller;
        ChannelUnderTest::of(Channel::A).start(*controller, {"440:30000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, 10000);
        QThread *thread = controller->threadA();
        Interpreter *interpreter = controller->interpreterA();
        QSemaphore entered;
        auto held = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            interpreter,
            [&entered, held] {
                entered.release();
                held->acquire();
            },
            Qt::QueuedConnection);
        QVERIFY(entered.tryAcquire(1, 10000));
        // Lets the thread go after a while in any case, so that a controller
        // that waits for it without a limit shows as a failure, not a hang.
        auto letGo = std::make_shared<std::atomic<bool>>(false);
        std::thread rescuer([held, letGo] {
            QThread::sleep(30);
            *letGo = true;
            held->release();
        });
        delete controller;
        const bool heldOnReturn = !*letGo;
        held->release();
        rescuer.detach();
        QVERIFY(heldOnReturn);
        QCOMPARE(log.count("A channel's run did not end within 3000 ms; its thread is left behind"),
                 1);
        // Once it gets going again it ends, and then it can go.
        QVERIFY(thread->wait(30000));
        delete interpreter;
        delete thread;
    }

    // A replaced run whose thread was left behind (stuck, here in a queued
    // call) wakes while the next run plays, just as the user presses Stop:
    // it must neither take that Stop nor show its own step's time on the
    // channel's countdown.
    void aRunLeftBehindTouchesNothingOfItsChannel()
    {
        LogCapture log;
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"440:60000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 1, 10000);
        QThread *oldThread = controller.threadA();
        Interpreter *oldInterpreter = controller.interpreterA();
        ThreadHold held(oldInterpreter);
        QVERIFY(held.holds());

        c.start(controller, {"450:20000", "460:2000"});
        QTRY_COMPARE_WITH_TIMEOUT(
            log.count("A channel's run did not end within 3000 ms; its thread is left behind"), 1,
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 10000);

        // Stop: the request is raised, the old run wakes and ends, then the
        // command is sent.
        c.state().stopRequested = true;
        held.letGo();
        QVERIFY(oldThread->wait(30000));
        QVERIFY2(c.state().frequencyTimeLeft.load() <= 20000,
                 qPrintable(QString::number(c.state().frequencyTimeLeft.load())));
        QVERIFY2(c.state().listTimeDone.load() <= 20000,
                 qPrintable(QString::number(c.state().listTimeDone.load())));
        emit(controller.*c.stopSound)();

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // The Stop ended the new run: its next step did not play.
        QCOMPARE(log.count("Exec::playSound"), 2);
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("450 Hz"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.threadA(), 10000);
        delete oldInterpreter;
        delete oldThread;
    }

    // A Start that replaces a run returns at once, whatever the old run
    // takes to end: still playing out a long buffer the server granted, on
    // a sound server that stopped, or stuck in its thread. The caller's
    // event loop turns meanwhile (a call queued as the Start returns is
    // served while the old run's thread still runs and has not been given
    // up), and the new run begins only once the old one has ended or has
    // been left behind.
    void aReplacingStartLeavesTheEventLoopTurning_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("playing, 3000 ms granted") << "granted" << false;
        QTest::newRow("stopped just before, 3000 ms granted") << "granted" << true;
        QTest::newRow("playing, sound server stopped") << "frozen" << false;
        QTest::newRow("stuck in its thread") << "stuck" << false;
    }
    void aReplacingStartLeavesTheEventLoopTurning()
    {
        QFETCH(QString, old);
        QFETCH(bool, stoppedFirst);
        const QString leftBehind =
            QStringLiteral("A channel's run did not end within 3000 ms; its thread is left behind");
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        LogCapture log;
        // For this test's streams alone, before they open.
        if (old == "granted")
            qputenv("PULSE_LATENCY_MSEC", "3000");
        const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
        const auto thawed = qScopeGuard([] { PrivateSoundServer::freeze(false); });
        auto controller = std::make_unique<Controller>();
        QSignalSpy finished(controller.get(), c.finished);
        QSignalSpy failed(controller.get(), c.failed);
        c.start(*controller, {"441:30000"});
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 1000; }, 10000));
        QThread *oldThread = controller->threadA();
        Interpreter *oldInterpreter = controller->interpreterA();
        auto oldEnded = std::make_shared<std::atomic<bool>>(false);
        connect(
            oldThread, &QThread::finished, oldThread, [oldEnded] { *oldEnded = true; },
            Qt::DirectConnection);
        // Whatever happens below, a thread held here goes in the end.
        std::optional<ThreadHold> held;
        if (old == "stuck") {
            held.emplace(oldInterpreter);
            QVERIFY(held->holds());
        }
        if (old == "frozen")
            QVERIFY(PrivateSoundServer::freeze(true));
        if (stoppedFirst)
            c.stop(*controller);

        c.start(*controller, {"882:300"});
        QThread *newThread = controller->threadA();
        auto beganAfterTheOld = std::make_shared<std::atomic<int>>(-1);
        connect(
            newThread, &QThread::started, newThread,
            [beganAfterTheOld, oldEnded, &log, leftBehind] {
                *beganAfterTheOld = *oldEnded || log.count(leftBehind) > 0 ? 1 : 0;
            },
            Qt::DirectConnection);
        bool served = false;
        bool oldStillThere = false;
        QTimer::singleShot(0, this, [&] {
            served = true;
            oldStillThere = !*oldEnded && log.count(leftBehind) == 0;
        });
        QTRY_VERIFY_WITH_TIMEOUT(served, 10000);
        QVERIFY2(oldStillThere, "the Start waited for the old run to end");

        if (old == "frozen")
            QVERIFY(PrivateSoundServer::freeze(false));
        // The old run plays out or is given up within its limits.
        QTRY_VERIFY_WITH_TIMEOUT(*beganAfterTheOld >= 0, 15000);
        QCOMPARE(beganAfterTheOld->load(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 15000);
        QCOMPARE(log.count(leftBehind), old == "stuck" ? 1 : 0);
        if (old == "stuck") {
            held->letGo();
            QVERIFY(oldThread->wait(10000));
            delete oldInterpreter;
            delete oldThread;
        }
    }

    // A replaced run left behind in the middle of its list (held as its
    // second step begins, a third to come) wakes while the channel's new run
    // is paused: nothing of it shows on the channel's countdown, neither its
    // step nor how far it has played.
    void aRunLeftBehindMidListPublishesNothing()
    {
        LogCapture log;
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        Controller controller;
        QSemaphore entered;
        auto held = std::make_shared<QSemaphore>();
        const auto hold = [&entered, held] {
            entered.release();
            held->acquire();
        };
        log.onFirst("Return::playSound", [&log, hold] { log.onFirst("Exec::playSound", hold); });
        c.start(controller, {"440:300", "445:60000", "447:1000"});
        QVERIFY(entered.tryAcquire(1, 10000));
        QThread *oldThread = controller.threadA();
        Interpreter *oldInterpreter = controller.interpreterA();

        c.start(controller, {"450:20000"});
        QTRY_COMPARE_WITH_TIMEOUT(
            log.count("A channel's run did not end within 3000 ms; its thread is left behind"), 1,
            15000);
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 500; }, 10000));
        emit(controller.*c.pauseSound)();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Sound Paused"), 1, 10000);
        const QString text = c.state().frequencyText.get();
        const qint32 left = c.state().frequencyTimeLeft.load();
        const qint64 done = c.state().listTimeDone.load();

        held->release();
        QVERIFY(oldThread->wait(30000));
        QCOMPARE(c.state().frequencyText.get(), text);
        QCOMPARE(c.state().frequencyTimeLeft.load(), left);
        QCOMPARE(c.state().listTimeDone.load(), done);
        QCOMPARE(text, QStringLiteral("450 Hz"));

        c.stop(controller);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.threadA(), 10000);
        delete oldInterpreter;
        delete oldThread;
    }

    // Start Both while B's old run is stuck: A, ready first, waits for B's
    // new run to begin, but not longer than it has to: a Stop of A meanwhile
    // ends A at once (and its next step never begins), and so does B's
    // waiting run being replaced by another Start of B (no run of B is then
    // begun with A's, so A starts on its own); both long before B's old run
    // is given up.
    void aChannelWaitingToStartWithTheOtherIsNotHeldUp_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("A stopped") << "stop A";
        QTest::newRow("B's waiting run replaced") << "start B";
    }
    void aChannelWaitingToStartWithTheOtherIsNotHeldUp()
    {
        QFETCH(QString, then);
        const QString leftBehind =
            QStringLiteral("A channel's run did not end within 3000 ms; its thread is left behind");
        LogCapture log;
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        Controller controllerA;
        Controller controllerB;
        QSignalSpy finishedA(&controllerA, a.finished);
        b.start(controllerB, {"441:60000"});
        QVERIFY(QTest::qWaitFor([&b] { return b.state().listTimeDone.load() >= 500; }, 10000));
        QThread *oldThread = controllerB.threadB();
        Interpreter *oldInterpreter = controllerB.interpreterB();
        ThreadHold held(oldInterpreter);
        QVERIFY(held.holds());

        const auto joint = std::make_shared<JointStart>(2);
        a.state().startNextRunWith(joint);
        b.state().startNextRunWith(joint);
        a.start(controllerA, {"660:60000", "990:1000"});
        b.start(controllerB, {"1320:1000"});
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 10000);
        if (then == "stop A") {
            a.stop(controllerA);
            QTRY_COMPARE_WITH_TIMEOUT(finishedA.count(), 1, 30000);
            QCOMPARE(a.state().frequencyText.get(), QStringLiteral("660 Hz"));
        } else {
            b.start(controllerB, {"1320:1000"});
            QVERIFY(QTest::qWaitFor([&a] { return a.state().listTimeDone.load() >= 500; }, 30000));
            a.stop(controllerA);
        }
        QCOMPARE(log.count(leftBehind), 0);

        held.letGo();
        QVERIFY(oldThread->wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(controllerA.idle() && controllerB.idle(), 30000);
    }

    // Starts in quick succession while a run plays: each run set up and
    // replaced before it began goes at once, so the newest begins as soon as
    // the playing run has played out, and no thread is left behind.
    void aRunReplacedBeforeItBeganGoesAtOnce()
    {
        const QString leftBehind =
            QStringLiteral("A channel's run did not end within 3000 ms; its thread is left behind");
        LogCapture log;
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"441:30000"});
        QVERIFY(QTest::qWaitFor([&c] { return c.state().listTimeDone.load() >= 500; }, 10000));
        QPointer<QThread> playing = controller.threadA();

        c.start(controller, {"550:30000"});
        QPointer<QThread> replaced = controller.threadA();
        c.start(controller, {"660:300"});
        QVERIFY(!replaced);
        QTRY_VERIFY_WITH_TIMEOUT(!playing, 10000);
        QElapsedTimer sinceThePlayingEnded;
        sinceThePlayingEnded.start();
        QTRY_COMPARE_WITH_TIMEOUT(log.count("Exec::playSound"), 2, 10000);
        QVERIFY2(sinceThePlayingEnded.elapsed() < 2500,
                 qPrintable(QStringLiteral("began %1 ms after the playing run ended")
                                .arg(sinceThePlayingEnded.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("660 Hz"));
        QTRY_VERIFY_WITH_TIMEOUT(controller.idle(), 10000);
        QCOMPARE(log.count(leftBehind), 0);
    }

    void wavesAreMadeBeforeTheirStepsBegin()
    {
        constexpr int Rate = 44100;
        // Tones whose waves nothing else in this test makes.
        const float first = 0.41f;
        const float next = 0.43f;
        QVERIFY(!ToneRule::waveReady(first, Rate) && !ToneRule::waveReady(next, Rate));
        Interpreter::prepareWaves({"0.41:1000"}, Rate);
        QTRY_VERIFY_WITH_TIMEOUT(ToneRule::waveReady(first, Rate), 10000);
        QVERIFY(!ToneRule::waveReady(next, Rate)); // only the list's

        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        c.start(controller, {"440:3000", "0.43:200"});
        QTRY_VERIFY_WITH_TIMEOUT(ToneRule::waveReady(next, Rate), 10000);
        // While the first step still plays.
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("440 Hz"));
        c.stop(controller);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    }

    // While both channels play, every thread that makes or carries their
    // tones runs raised: each channel's feeding thread, the client thread of
    // each channel's own connection to the sound server (one apiece, so one
    // channel's stall never holds up the other), and the wave builder. The
    // feeding and client threads run in real time where the system allows
    // it; the wave builder, whose work is long, never does.
    void theSoundThreadsRunRaised()
    {
        Controller controller;
        const ChannelUnderTest &a = ChannelUnderTest::of(Channel::A);
        const ChannelUnderTest &b = ChannelUnderTest::of(Channel::B);
        a.start(controller, {"441:20000"});
        b.start(controller, {"882:20000"});
        QTRY_VERIFY_WITH_TIMEOUT(
            a.state().listTimeDone.load() >= 500 && b.state().listTimeDone.load() >= 500, 15000);
        const QVector<ProcessThreads::Thread> threads = ProcessThreads::list();
        a.stop(controller);
        b.stop(controller);

        const int granted = ProcessThreads::grantedToSoundThreads();
        const bool realTime = ProcessThreads::realTimeAllowed();
        QMap<QString, int> counts;
        QStringList wrong;
        for (const ProcessThreads::Thread &thread : threads) {
            ++counts[thread.name];
            const bool feeding = thread.name == QLatin1String("tone-output") ||
                                 thread.name == QLatin1String("Channel A") ||
                                 thread.name == QLatin1String("Channel B");
            const bool builder = thread.name == QLatin1String("wave tables");
            if ((feeding || builder) && thread.nice != granted)
                wrong << QStringLiteral("%1 at nice %2").arg(thread.name).arg(thread.nice);
            if ((feeding && thread.realTime != realTime) || (builder && thread.realTime))
                wrong << QStringLiteral("%1 %2 in real time")
                             .arg(thread.name, thread.realTime ? "runs" : "does not run");
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        QCOMPARE(counts.value(QStringLiteral("tone-output")), 2);
        QCOMPARE(counts.value(QStringLiteral("Channel A")), 1);
        QCOMPARE(counts.value(QStringLiteral("Channel B")), 1);
        QCOMPARE(counts.value(QStringLiteral("wave tables")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.threadA() && !controller.threadB(), 10000);
    }
};

const QStringList TestController::PlayTexts{"Exec::playSound", "Return::playSound"};

ZELVAN_AUDIO_TEST_MAIN(TestController)
#include "test_controller.moc"
