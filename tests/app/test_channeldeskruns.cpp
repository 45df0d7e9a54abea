#include "ChannelDeskFixture.h"
#include "ChannelTestData.h"
#include "Controller.h"
#include "FakeMessageBoxes.h"
#include "LogCapture.h"
#include "TempHome.h"
#include "WindowTestMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace ChannelDeskFixture;

namespace {

// Waits, without letting events through (so no report of the run reaches
// the desk), until the engine's clock of the channel has passed `ms` of the
// list.
bool waitUntilPlayedPast(Channel channel, qint64 ms)
{
    QDeadlineTimer deadline(10000);
    while (channelState(channel).listTimeDone.load() <= ms) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

// The runs of the desk's channels whose steps must really play: played into
// the test sound server's null sink, with lists of short steps. The run ends
// with the engine's report, and the report of a run the user replaced or
// cleared leaves the new panel as it is.
class TestChannelDeskRuns : public QObject
{
    Q_OBJECT

    TempHome home;
    FakeMessageBoxes boxes;
    QVector<qint64> clientIds;

    // Rows of the clients, as addClients() puts them into a desk's table.
    enum Client
    {
        Quin, // three steps of 300 ms
        Rex,  // one step of 1000 ms
        Tess, // two steps of 700 ms: the countdown ticks once while it plays
        Clients
    };
    static constexpr qint64 QuinFirstStep = 300;
    static constexpr qint64 TessTotal = 1400;

    void addClients(DeskUnderTest &t)
    {
        const char *names[][3] = {
            {"Quin", "Quick", "Quick"}, {"Rex", "Brief", "Brief"}, {"Tess", "Tick", "Tick"}};
        for (int i = 0; i < Clients; ++i)
            t.addClientRow(clientIds.at(i), names[i][0], names[i][1], names[i][2]);
    }

private Q_SLOTS:
    void initTestCase()
    {
        using ChannelTestData::therapy;
        const QVector<qint64> therapies = ChannelTestData::writeLibrary({
            therapy("Quick", {"500:300", "700:300", "900:300"}),
            therapy("Brief", {"330:1000"}),
            therapy("Tick", {"600:700", "800:700"}),
        });
        clientIds = ChannelTestData::writeClients({
            {"Quin", "Quick", "Quick", ChannelTestData::photo(Qt::red), {therapies[0]}},
            {"Rex", "Brief", "Brief", ChannelTestData::photo(Qt::blue), {therapies[1]}},
            {"Tess", "Tick", "Tick", ChannelTestData::photo(Qt::green), {therapies[2]}},
        });
    }

    void init()
    {
        boxes.clear();
        resetChannels();
    }

    // A working output fails nothing: no test here may tell the user.
    void cleanup() { QCOMPARE(boxes.count(), 0); }

    // The panel shows "Finished" only once the engine reports the end, after
    // every step has sounded whole: the countdown's ticks during the run only
    // show its clock and never stop a step.
    void theRunEndsWithTheEnginesReport()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Tess);
        LogCapture log;
        StopWatch watch(t.controllerA, Channel::A);
        QSignalSpy finished(&t.controllerA, &Controller::ControllerSideAFinished);
        // Connected after the desk's own slot: what each tick showed.
        QStringList ticks;
        connect(&t.timerA, &QTimer::timeout, this,
                [&t, &ticks] { ticks << t.ui().label_TherapyRunTime_A->text(); });
        QElapsedTimer clock;
        clock.start();
        t.desk.start(Channel::A);
        QTRY_COMPARE_WITH_TIMEOUT(t.ui().label_TherapyRunTime_A->text(), QStringLiteral("Finished"),
                                  10000);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(finished.count(), 1);
        // Not before the list could have sounded (a little leeway for the
        // clocks' granularity).
        QVERIFY2(elapsed >= TessTotal - 50, qPrintable(QString::number(elapsed)));
        QVERIFY2(!ticks.isEmpty() && !ticks.contains("Finished"), qPrintable(ticks.join(", ")));
        QVERIFY(watch.requestAtStop.isEmpty());
        QCOMPARE(log.count("Exec::playSound"), 2);
        QCOMPARE(log.count("sound stopped"), 0);
        QCOMPARE(log.count("Recieved Hard Stop"), 0);

        // A finished signal once more changes nothing.
        const ChannelSnapshot reset = snapshot(t, Channel::A);
        const QStringList buttons = t.enabledButtons();
        QVERIFY(!t.desk.isRunning(Channel::A));
        QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA(), 10000);
        emit t.controllerA.ControllerSideAFinished();
        QVERIFY(snapshot(t, Channel::A).sameAs(reset));
        QCOMPARE(t.enabledButtons(), buttons);
        QVERIFY(!t.desk.isRunning(Channel::A) && !t.desk.isPaused(Channel::A));
        QVERIFY(!t.timerA.isActive());
    }

    // A load, a Clone into the channel or a Swap stops the run that plays
    // the old list; when that run's end is reported the panel already shows
    // the new list, and keeps showing it.
    void theReplacedRunsEndLeavesTheNewListShown_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("a load") << "load";
        QTest::newRow("Clone B") << "cloneB";
        QTest::newRow("Swap") << "swap";
    }
    void theReplacedRunsEndLeavesTheNewListShown()
    {
        QFETCH(QString, action);
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Quin);
        QSignalSpy finished(&t.controllerA, &Controller::ControllerSideAFinished);
        t.desk.start(Channel::A);
        // Past the first step: it has played, so the run reports its end.
        QVERIFY(waitUntilPlayedPast(Channel::A, QuinFirstStep));
        t.desk.clear(Channel::B); // Clone B and Swap are reached while A plays
        t.load(Channel::B, Rex);

        t.actOnA(action, Rex);
        const ChannelSnapshot replaced = snapshot(t, Channel::A);
        QCOMPARE(replaced.steps, QStringList{"330:1000"});
        QCOMPARE(replaced.texts.at(2), QStringLiteral("00:00:01"));

        QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA(), 10000);
        QCOMPARE(finished.count(), 1);
        QVERIFY(snapshot(t, Channel::A).sameAs(replaced));
        QVERIFY(t.ui().toolButton_StartTherapyA->isEnabled());

        // The new list then plays and ends as any run does.
        t.desk.start(Channel::A);
        QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA(), 10000);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(t.ui().label_TherapyRunTime_A->text(), QStringLiteral("Finished"));
    }

    void clearWhilePlaying()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Quin);
        t.desk.start(Channel::A);
        // Past the first step: it has played, so the run reports its end.
        QVERIFY(waitUntilPlayedPast(Channel::A, QuinFirstStep));
        StopWatch watch(t.controllerA, Channel::A);
        t.desk.clear(Channel::A);

        QCOMPARE(watch.requestAtStop, QList<bool>{true});
        QVERIFY(channelState(Channel::A).steps.isEmpty());
        QCOMPARE(snapshot(t, Channel::A).texts,
                 (QStringList{"Load", "Therapy", "00:00:00", "0", "0", "0", "00:00:00", "0 Hz"}));
        QVERIFY(!t.desk.isRunning(Channel::A));
        QVERIFY(!t.timerA.isActive());
        // Totals stay for the next compilation to set.
        QCOMPARE(t.desk.countdown(Channel::A).TherapyTotalTime, qint64(900));

        // The stopped run's end then resets the panel.
        QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA(), 10000);
        QCOMPARE(t.ui().label_TherapyRunTime_A->text(), QStringLiteral("Finished"));
    }
};

ZELVAN_WINDOW_AUDIO_TEST_MAIN(TestChannelDeskRuns)

#include "test_channeldeskruns.moc"
