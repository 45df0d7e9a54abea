#include "AudioTestMain.h"
#include "ChannelUnderTest.h"
#include "Controller.h"
#include "Interpreter.h"
#include "LogCapture.h"
#include "TempHome.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// A channel's runs from set-up to finalisation, with no sound server: every
// step's output fails to start, so each step ends at once.
class TestController : public QObject
{
    Q_OBJECT
private:
    TempHome home;

    static const QStringList PlayTexts;

    static void addChannelColumn()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    static const ChannelUnderTest &fetchChannel()
    {
        QFETCH(int, channel);
        return ChannelUnderTest::of(static_cast<Channel>(channel));
    }
    static void start(Controller &controller, const ChannelUnderTest &c, const QStringList &steps)
    {
        c.state().steps = steps;
        (controller.*c.init)();
        emit(controller.*c.startInterpreter)();
    }

private Q_SLOTS:
    void aRunPlaysEveryStepAndReportsOnce_data() { addChannelColumn(); }
    void aRunPlaysEveryStepAndReportsOnce()
    {
        const ChannelUnderTest &c = fetchChannel();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        const quint64 serialBefore = c.state().stepSerial();

        start(controller, c, {"440:1000", "727.5:2000", "1000000:300"});
        QPointer<QThread> thread = (controller.*c.thread)();
        QPointer<Interpreter> interpreter = (controller.*c.interpreter)();
        QVERIFY(thread && interpreter);
        QVERIFY(thread != QThread::currentThread());

        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(log.only(PlayTexts + QStringList{c.finishedLog}),
                 (QStringList{"Exec::playSound", "Return::playSound", "Exec::playSound",
                              "Return::playSound", "Exec::playSound", "Return::playSound",
                              c.finishedLog}));
        // Every step's output failed to start: the stopped branch ended it.
        QCOMPARE(log.count("Recieved Hard Stop"), 3);
        // The run is finalised: thread joined and deleted, interpreter deleted.
        QVERIFY(!(controller.*c.thread)());
        QVERIFY(!(controller.*c.interpreter)());
        QVERIFY(!thread);
        QVERIFY(!interpreter);
        // The last step stays published.
        QCOMPARE(c.state().frequencyText.get(), QStringLiteral("1e+06 Hz"));
        QCOMPARE(c.state().frequencyTimeLeft.load(), 300);
        QCOMPARE(c.state().stepSerial(), serialBefore + 3);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
    }

    void anEmptyListReportsNothing()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        start(controller, ChannelUnderTest::of(Channel::A), {});
        QPointer<QThread> thread = controller.threadA();
        QTRY_VERIFY(!controller.threadA());
        QVERIFY(!thread);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(log.count("A Finished"), 0);
        QCOMPARE(log.count("Exec::playSound"), 0);
    }

    void aStopBeforeTheFirstStepPlaysNothing()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        TherapySequence_A = QStringList{"440:1000", "880:1000"};
        controller.initChannelA();
        StopRequested_A = true;
        emit controller.startInterpreter_A();
        QTRY_VERIFY(!controller.threadA());
        QCOMPARE(log.count("Exec::playSound"), 0);
        QCOMPARE(finished.count(), 0);
        // The interpreter acted on the request and lowered it.
        QVERIFY(!StopRequested_A);

        // The next Start plays from the first step.
        start(controller, ChannelUnderTest::of(Channel::A), TherapySequence_A);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(log.count("Exec::playSound"), 2);
    }

    // Stop while idle (Stop Both with the channel idle), then Start.
    void aStopRaisedWhileIdleDoesNotEndTheNextRun()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideBFinished);
        StopRequested_B = true;
        start(controller, ChannelUnderTest::of(Channel::B), {"440:1000", "880:1000"});
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(log.count("Exec::playSound"), 2);
    }

    void aReplacedRunsReportIsDropped()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        start(controller, ChannelUnderTest::of(Channel::A), {"440:1000"});
        // Let the first run report while this thread handles no events, so
        // its report waits in the queue when the next Start replaces the run.
        QDeadlineTimer deadline(10000);
        while (log.count("Return::playSound") < 1 && !deadline.hasExpired())
            QThread::msleep(5);
        QThread::msleep(200);

        start(controller, ChannelUnderTest::of(Channel::A), {"880:1000", "990:1000"});
        QTRY_VERIFY(!controller.threadA());
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(log.count("A Finished"), 1);
        QCOMPARE(log.count("Exec::playSound"), 3);
    }

    void commandsWithoutAStepAreDropped()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        TherapySequence_A = QStringList{"440:1000"};
        controller.initChannelA();
        // Taken before the run begins: there is no step yet.
        emit controller.PauseSound_A();
        emit controller.ResumeSound_A();
        emit controller.SetVolume_A(20);
        emit controller.StopSound_A();
        emit controller.StopStep_A(channelState(Channel::A).stepSerial());
        emit controller.startInterpreter_A();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(log.count("Exec::playSound"), 1);
    }

    // Steps whose frequency gives no frames end at once; the run goes on.
    void stepsWithoutFramesEndAtOnce()
    {
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, &Controller::ControllerSideAFinished);
        const QStringList steps{"nan:1000",   "abc:1000", "0:1000", "-440:1000",
                                "1e-30:1000", "inf:1000", "440"};
        start(controller, ChannelUnderTest::of(Channel::A), steps);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(log.count("Exec::playSound"), steps.size());
        QCOMPARE(log.count("Return::playSound"), steps.size());
        QCOMPARE(CurrentFrequencyText_A.get(), QStringLiteral("440 Hz"));
        QCOMPARE(FrequencyTimeLeft_A.load(), 0);
    }

    void destroyingTheControllerEndsItsRun()
    {
        auto *controller = new Controller;
        TherapySequence_A.clear();
        for (int i = 0; i < 200; ++i)
            TherapySequence_A.append(QStringLiteral("440:1000"));
        controller->initChannelA();
        emit controller->startInterpreter_A();
        QPointer<QThread> thread = controller->threadA();
        QPointer<Interpreter> interpreter = controller->interpreterA();
        delete controller;
        QVERIFY(!thread);
        QVERIFY(!interpreter);
    }
};

const QStringList TestController::PlayTexts{"Exec::playSound", "Return::playSound"};

ZELVAN_NO_SOUND_SERVER_TEST_MAIN(TestController)
#include "test_controller.moc"
