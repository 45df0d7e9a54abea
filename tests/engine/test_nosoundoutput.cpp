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

// A channel's runs with no sound server to play on: nothing can be heard, so
// a run must not end as a finished therapy. It ends at its first step that
// has frames and reports once why nothing was played.
class TestNoSoundOutput : public QObject
{
    Q_OBJECT
private:
    TempHome home;
    // The threads of the runs started: one that its controller left behind
    // still runs, and may read the environment (the home folder, the sound
    // server's address) until it ends.
    QVector<QPointer<QThread>> runThreads;

    static constexpr int ReportTimeoutMs = 10000;

    void started(const Controller &controller, const ChannelUnderTest &c)
    {
        runThreads << (controller.*c.thread)();
    }

    static QStringList playTexts(int steps)
    {
        QStringList texts;
        for (int i = 0; i < steps; ++i)
            texts << QStringLiteral("Exec::playSound") << QStringLiteral("Return::playSound");
        return texts;
    }

private Q_SLOTS:
    // No run left behind reads the environment as the next test, or the end
    // of the temporary home, changes it.
    void cleanup()
    {
        for (const QPointer<QThread> &thread : qAsConst(runThreads)) {
            if (thread)
                thread->wait();
        }
        runThreads.clear();
    }

    // What was found is logged as it is first known (so this runs first):
    // no server, and no device of Qt's own either.
    void theLogSaysWhatWasFound()
    {
        const ChannelUnderTest &c = ChannelUnderTest::of(Channel::A);
        LogCapture log;
        Controller controller;
        QSignalSpy failed(&controller, c.failed);
        c.start(controller, {"440:1000"});
        started(controller, c);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ReportTimeoutMs);
        // In brackets: why the server was not reached, as the sound library says it.
        const QStringList told = log.messages().filter(QStringLiteral("No sound server answered"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("No sound server answered (")) &&
                     told[0].endsWith(QStringLiteral(
                         ") and Qt's audio output has no device: no tones can play")),
                 qPrintable(told[0]));
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), ReportTimeoutMs);
    }

    // Each row: the list, how many of its steps the run begins before the
    // output is needed, and the list's run time the engine's clock counts
    // as played by then (steps without frames take none of the output).
    void theRunReportsTheMissingOutputOnce_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("begun");
        QTest::addColumn<qint64>("doneBefore");
        QTest::addColumn<QString>("failingStep");
        for (Channel channel : {Channel::A, Channel::B}) {
            const QString name = channel == Channel::A ? "A" : "B";
            QTest::addRow("%s: three steps", qPrintable(name))
                << int(channel) << QStringList{"440:1000", "727.5:2000", "1000000:300"} << 1
                << qint64(0) << "440 Hz";
            QTest::addRow("%s: steps without frames first", qPrintable(name))
                << int(channel) << QStringList{"nan:1000", "0:500", "880:1000", "440:1000"} << 3
                << qint64(1500) << "880 Hz";
        }
    }
    void theRunReportsTheMissingOutputOnce()
    {
        QFETCH(int, channel);
        QFETCH(QStringList, steps);
        QFETCH(int, begun);
        QFETCH(qint64, doneBefore);
        QFETCH(QString, failingStep);
        const ChannelUnderTest &c = ChannelUnderTest::of(static_cast<Channel>(channel));
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        QSignalSpy failed(&controller, c.failed);

        c.start(controller, steps);
        started(controller, c);
        QPointer<QThread> thread = (controller.*c.thread)();
        QPointer<Interpreter> interpreter = (controller.*c.interpreter)();
        QVERIFY(thread && interpreter);

        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ReportTimeoutMs);
        const QString reason = failed.at(0).at(0).toString();
        QCOMPARE(reason, QStringLiteral("no sound output device was found"));
        // The run ends at once: the steps after the failing one are not begun.
        QCOMPARE(log.only({"Exec::playSound", "Return::playSound"}), playTexts(begun));
        QCOMPARE(log.count("Recieved Hard Stop"), 1);
        // The run is finalised without a finished report.
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), ReportTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(controller.idle(), ReportTimeoutMs);
        QVERIFY(!(controller.*c.interpreter)());
        QVERIFY(!thread);
        QVERIFY(!interpreter);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(log.count(c.finishedLog), 0);
        // Nothing of the failing step counts as played.
        QCOMPARE(c.state().frequencyText.get(), failingStep);
        QCOMPARE(c.state().listTimeDone.load(), doneBefore);

        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);

        // Once per run: the next Start is told again.
        c.start(controller, steps);
        started(controller, c);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, ReportTimeoutMs);
        QCOMPARE(failed.at(1).at(0).toString(), reason);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), ReportTimeoutMs);
        QCOMPARE(finished.count(), 0);
    }

    // The failure of a run that a new Start replaced before its report was
    // taken is dropped; the new run reports its own.
    void aReplacedRunsFailureIsDropped_data() { ChannelUnderTest::addChannelColumn(); }
    void aReplacedRunsFailureIsDropped()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        QSignalSpy failed(&controller, c.failed);
        QVERIFY(c.startAndHoldItsReport(controller, {"440:1000"}, ReportTimeoutMs));
        started(controller, c);

        c.start(controller, {"880:1000"});
        started(controller, c);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ReportTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), ReportTimeoutMs);
        QTest::qWait(100);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 0);
    }

    // A run stopped before its first step needed no output: nothing to tell.
    void aRunStoppedBeforeItsFirstStepReportsNothing_data()
    {
        ChannelUnderTest::addChannelColumn();
    }
    void aRunStoppedBeforeItsFirstStepReportsNothing()
    {
        const ChannelUnderTest &c = ChannelUnderTest::fetch();
        LogCapture log;
        Controller controller;
        QSignalSpy finished(&controller, c.finished);
        QSignalSpy failed(&controller, c.failed);
        c.state().steps = QStringList{"440:1000"};
        (controller.*c.init)();
        c.state().stopRequested = true;
        emit(controller.*c.startInterpreter)();
        started(controller, c);
        QTRY_VERIFY_WITH_TIMEOUT(!(controller.*c.thread)(), ReportTimeoutMs);
        QTest::qWait(50);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(log.count("Exec::playSound"), 0);
    }
};

ZELVAN_NO_SOUND_SERVER_TEST_MAIN(TestNoSoundOutput)
#include "test_nosoundoutput.moc"
