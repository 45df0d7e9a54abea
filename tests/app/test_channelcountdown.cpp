#include "ChannelCountdown.h"
#include "ChannelState.h"
#include "TempHome.h"

#include <QtTest>

// The countdown of one channel driven tick by tick, with the test in the
// worker's place: it publishes each step as the worker would, and begins the
// next step once a tick has ended the current one.
class TestChannelCountdown : public QObject
{
    Q_OBJECT
    TempHome home;

    // A channel state of its own, so no other test's values leak in.
    ChannelState state;

    // One tick as text: "<list shown>|<step text>|<stop>|<end>", the list's
    // time left as msToTime shows it or "-" when the tick found the list over.
    static QString describe(const ChannelCountdown::Tick &tick)
    {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(tick.shown ? QString::number(tick.therapyTimeLeft) : QStringLiteral("-"))
            .arg(tick.stepTimeText)
            .arg(tick.stopStep ? QStringLiteral("stop") : QString())
            .arg(tick.listEnded ? QStringLiteral("end") : QString());
    }

private Q_SLOTS:
    void ticks_data()
    {
        QTest::addColumn<QVector<int>>("runTimes");
        QTest::addColumn<QStringList>("ticks");

        QTest::newRow("one step of 3000 ms shows 3, 2, 1, then stops")
            << QVector<int>{3000}
            << QStringList{"3000|00:00:03||", "2000|00:00:02||", "1000|00:00:00|stop|end"};
        QTest::newRow("a step of 1000 ms ends at the first tick")
            << QVector<int>{1000} << QStringList{"1000|00:00:00|stop|end"};
        QTest::newRow("a step under a second ends at the first tick")
            << QVector<int>{800, 2000} << QStringList{"2800|00:00:01|stop|", "1800|00:00:00||end"};
        QTest::newRow("steps of 1000 ms, one a tick")
            << QVector<int>{1000, 1000, 1000}
            << QStringList{"3000|00:00:01|stop|", "2000|00:00:01|stop|", "1000|00:00:00|stop|end"};
        QTest::newRow("a step of 1500 ms takes two ticks")
            << QVector<int>{1500, 2000}
            << QStringList{"3500|00:00:01||", "2500|00:00:01|stop|", "1500|00:00:00||end"};
        QTest::newRow("a list under a second ends at once")
            << QVector<int>{400} << QStringList{"-|00:00:00||end"};
    }
    void ticks()
    {
        QFETCH(QVector<int>, runTimes);
        QFETCH(QStringList, ticks);

        ChannelCountdown countdown(state);
        qint64 total = 0;
        for (int ms : runTimes)
            total += ms;
        countdown.setTotal(total);

        int step = 0;
        quint64 serial = state.publishStep(QStringLiteral("step 0"), runTimes.at(0));
        QStringList seen;
        for (int i = 0; i < ticks.size(); ++i) {
            const ChannelCountdown::Tick tick = countdown.tick();
            seen << describe(tick);
            if (tick.shown)
                QCOMPARE(tick.frequency, QStringLiteral("step %1").arg(step));
            if (tick.stopStep) {
                QCOMPARE(tick.stepSerial, serial);
                if (++step < runTimes.size())
                    serial =
                        state.publishStep(QStringLiteral("step %1").arg(step), runTimes.at(step));
            }
        }
        QCOMPARE(seen, ticks);
        QCOMPARE(countdown.TherapyTotalTime, total);
    }

    // A tick that comes after the step has ended by itself and before the
    // worker published the next one aims its stop at the step it saw.
    void aLateStopNamesTheStepItSaw()
    {
        ChannelCountdown countdown(state);
        countdown.setTotal(2000);
        const quint64 first = state.publishStep(QStringLiteral("440 Hz"), 1000);
        const ChannelCountdown::Tick tick = countdown.tick();
        QVERIFY(tick.stopStep);
        QCOMPARE(tick.stepSerial, first);
        const quint64 second = state.publishStep(QStringLiteral("880 Hz"), 1000);
        QVERIFY(second != first);
        const ChannelCountdown::Tick next = countdown.tick();
        QCOMPARE(next.stepSerial, second);
        QCOMPARE(next.frequency, QStringLiteral("880 Hz"));
    }

    void rewindStartsTheListOver()
    {
        ChannelCountdown countdown(state);
        countdown.setTotal(5000);
        state.publishStep(QStringLiteral("1 Hz"), 5000);
        countdown.tick();
        countdown.tick();
        QCOMPARE(countdown.TherapyTimeLeft, qint64(3000));
        countdown.rewind();
        QCOMPARE(countdown.TherapyTimeLeft, qint64(5000));
    }

    // Three steps of 2,000,000,000 ms: the list's total does not fit 32 bits.
    void longListsCountInSixtyFourBits()
    {
        ChannelCountdown countdown(state);
        const qint64 total = 3 * qint64(2000000000);
        countdown.setTotal(total);
        state.publishStep(QStringLiteral("60 Hz"), 2000000000);
        const ChannelCountdown::Tick tick = countdown.tick();
        QCOMPARE(tick.therapyTimeLeft, total);
        QCOMPARE(tick.stepTimeText, QStringLiteral("555:33:20"));
        QCOMPARE(countdown.TherapyTimeLeft, total - 1000);
        QCOMPARE(state.frequencyTimeLeft.load(), 2000000000 - 1000);
    }
};

QTEST_GUILESS_MAIN(TestChannelCountdown)
#include "test_channelcountdown.moc"
