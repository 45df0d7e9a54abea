#include "ChannelCountdown.h"
#include "ChannelState.h"
#include "TempHome.h"

#include <QtTest>

// The countdown of one channel read tick by tick, with the test in the
// worker's place: it publishes a step and how far it has played as the
// engine would, and each tick must show exactly that clock and change none of
// it.
class TestChannelCountdown : public QObject
{
    Q_OBJECT
    TempHome home;

    // One tick as text: "<list's time left>|<step text>|<frequency>".
    static QString describe(const ChannelCountdown::Tick &tick)
    {
        return QStringLiteral("%1|%2|%3")
            .arg(tick.therapyTimeLeft)
            .arg(tick.stepTimeText, tick.frequency);
    }

private Q_SLOTS:
    // Each row: the list's steps, the step the engine plays now (its index),
    // how far that step has played, and what a tick shows: the times left
    // rounded up to whole seconds, so a step's first tick shows its whole run
    // time and "00:00:00" only once it has played out.
    void aTickShowsTheEnginesClock_data()
    {
        QTest::addColumn<QVector<int>>("runTimes");
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("playedMs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("exactLeft");

        QTest::newRow("a step just begun shows its whole run time")
            << QVector<int>{3000} << 0 << qint64(0) << "3000|00:00:03|step 0" << qint64(3000);
        QTest::newRow("2.3 s left shows as 3 s")
            << QVector<int>{3000} << 0 << qint64(700) << "3000|00:00:03|step 0" << qint64(2300);
        QTest::newRow("exactly 2 s left shows 2 s")
            << QVector<int>{3000} << 0 << qint64(1000) << "2000|00:00:02|step 0" << qint64(2000);
        QTest::newRow("1 ms left still shows a second")
            << QVector<int>{3000} << 0 << qint64(2999) << "1000|00:00:01|step 0" << qint64(1);
        QTest::newRow("the last step played out shows zero, not the end")
            << QVector<int>{3000} << 0 << qint64(3000) << "0|00:00:00|step 0" << qint64(0);
        QTest::newRow("a step under a second shows a second")
            << QVector<int>{800, 2000} << 0 << qint64(0) << "3000|00:00:01|step 0" << qint64(2800);
        QTest::newRow("the second step counts the first one's run time as played")
            << QVector<int>{1500, 2000} << 1 << qint64(0) << "2000|00:00:02|step 1" << qint64(2000);
        QTest::newRow("midway through the second step")
            << QVector<int>{1500, 2000} << 1 << qint64(1250) << "1000|00:00:01|step 1"
            << qint64(750);
        QTest::newRow("progress past the run time is held at its end")
            << QVector<int>{1500, 2000} << 1 << qint64(9000) << "0|00:00:00|step 1" << qint64(0);
        QTest::newRow("a step of no run time shows zero")
            << QVector<int>{0, 1000} << 0 << qint64(0) << "1000|00:00:00|step 0" << qint64(1000);
    }
    void aTickShowsTheEnginesClock()
    {
        QFETCH(QVector<int>, runTimes);
        QFETCH(int, step);
        QFETCH(qint64, playedMs);
        QFETCH(QString, shown);
        QFETCH(qint64, exactLeft);

        ChannelState state;
        ChannelCountdown countdown(state);
        qint64 total = 0;
        for (int ms : runTimes)
            total += ms;
        countdown.setTotal(total);
        qint64 doneBefore = 0;
        for (int i = 0; i < step; ++i)
            doneBefore += runTimes.at(i);
        state.publishStep(QStringLiteral("step %1").arg(step), runTimes.at(step), doneBefore);
        state.publishProgress(runTimes.at(step), playedMs, doneBefore);
        const qint32 stepLeft = state.frequencyTimeLeft.load();
        const qint64 listDone = state.listTimeDone.load();

        QCOMPARE(describe(countdown.tick()), shown);
        QCOMPARE(countdown.TherapyTimeLeft, exactLeft);
        QCOMPARE(countdown.TherapyTotalTime, total);
        // The countdown only reads the clock: a second tick with the engine
        // no further shows the same, and the engine's values are untouched.
        QCOMPARE(describe(countdown.tick()), shown);
        QCOMPARE(state.frequencyTimeLeft.load(), stepLeft);
        QCOMPARE(state.listTimeDone.load(), listDone);
    }

    // A step that sounds longer than the countdown's second does not lose a
    // second per tick: the time shown follows only what the engine played.
    void ticksFollowTheEngineNotTheTicks()
    {
        ChannelState state;
        ChannelCountdown countdown(state);
        countdown.setTotal(5000);
        state.publishStep(QStringLiteral("440 Hz"), 5000, 0);
        QStringList seen;
        for (qint64 played : {0, 0, 0, 400, 1600, 1600, 4999, 5000}) {
            state.publishProgress(5000, played, 0);
            seen << countdown.tick().stepTimeText;
        }
        QCOMPARE(seen, (QStringList{"00:00:05", "00:00:05", "00:00:05", "00:00:05", "00:00:04",
                                    "00:00:04", "00:00:01", "00:00:00"}));
    }

    // A new run restarts the engine's clock; the countdown then shows the
    // whole list again.
    void aNewRunShowsTheWholeListAgain()
    {
        ChannelState state;
        ChannelCountdown countdown(state);
        countdown.setTotal(5000);
        state.publishStep(QStringLiteral("1 Hz"), 5000, 0);
        state.publishProgress(5000, 2000, 0);
        QCOMPARE(countdown.tick().therapyTimeLeft, qint64(3000));
        QCOMPARE(countdown.TherapyTimeLeft, qint64(3000));
        countdown.rewind();
        QCOMPARE(countdown.TherapyTimeLeft, qint64(5000));
        state.restartClock();
        const ChannelCountdown::Tick tick = countdown.tick();
        QCOMPARE(tick.therapyTimeLeft, qint64(5000));
        QCOMPARE(tick.stepTimeText, QStringLiteral("00:00:00"));
    }

    // A list loaded while the engine's clock still holds a longer run's
    // progress never shows a negative time.
    void moreDoneThanTheTotalShowsZero()
    {
        ChannelState state;
        ChannelCountdown countdown(state);
        state.publishStep(QStringLiteral("440 Hz"), 9000, 0);
        state.publishProgress(9000, 8000, 0);
        countdown.setTotal(2000);
        const ChannelCountdown::Tick tick = countdown.tick();
        QCOMPARE(tick.therapyTimeLeft, qint64(0));
        QCOMPARE(countdown.TherapyTimeLeft, qint64(0));
    }

    // Three steps of 2,000,000,000 ms: the list's total does not fit 32 bits.
    void longListsCountInSixtyFourBits()
    {
        ChannelState state;
        ChannelCountdown countdown(state);
        const qint64 step = 2000000000;
        const qint64 total = 3 * step;
        countdown.setTotal(total);
        state.publishStep(QStringLiteral("60 Hz"), qint32(step), 0);
        ChannelCountdown::Tick tick = countdown.tick();
        QCOMPARE(tick.therapyTimeLeft, total);
        QCOMPARE(tick.stepTimeText, QStringLiteral("555:33:20"));

        state.publishStep(QStringLiteral("61 Hz"), qint32(step), 2 * step);
        state.publishProgress(qint32(step), 1000, 2 * step);
        tick = countdown.tick();
        QCOMPARE(tick.therapyTimeLeft, step - 1000);
        QCOMPARE(countdown.TherapyTimeLeft, step - 1000);
        QCOMPARE(tick.stepTimeText, QStringLiteral("555:33:19"));
        QCOMPARE(tick.frequency, QStringLiteral("61 Hz"));
    }
};

QTEST_GUILESS_MAIN(TestChannelCountdown)
#include "test_channelcountdown.moc"
