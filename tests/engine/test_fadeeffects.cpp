/*
 * Tests the fade effects and the ramp task that runs them. Each ramp test builds a FadeInEffect or
 * FadeOutEffect, records its WorkProgress values and Finished signals, runs DoWork or DoWorkFrom
 * on this thread, and compares the values with an inclusive range. The stop tests check that
 * StopWork called before a ramp leaves only its first value, and that StopWork called during a
 * ramp on a RampTask cuts it short. The last test fills every thread of the global pool and checks
 * that a RampTask still runs.
 */
#include "FadeEffects.h"
#include "RampTask.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {

// Takes the first argument of each recorded emission, in the order the signals came, as ints.
QVector<int> values(const QSignalSpy &spy)
{
    QVector<int> found;
    for (const QList<QVariant> &arguments : spy)
        found.append(arguments.at(0).toInt());
    return found;
}

QVector<int> range(int first, int last)
{
    QVector<int> result;
    // Inclusive at both ends, stepping up or down to match the direction: range(6, 1) gives
    // 6,5,4,3,2,1, and range(0, 0) gives just {0}.
    for (int v = first; first <= last ? v <= last : v >= last; v += first <= last ? 1 : -1)
        result.append(v);
    return result;
}

} // namespace

class TestFadeEffects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fadeInRises_data()
    {
        QTest::addColumn<int>("setVol");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("to 5") << 5 << range(0, 5);
        QTest::newRow("to 1") << 1 << range(0, 1);
        // A target of zero or below yields no value at all, yet the test still expects exactly one
        // Finished.
        QTest::newRow("to 0: no value") << 0 << QVector<int>{};
        QTest::newRow("below 0: no value") << -3 << QVector<int>{};
    }
    void fadeInRises()
    {
        QFETCH(int, setVol);
        QFETCH(QVector<int>, expected);
        FadeInEffect fade;
        QSignalSpy progress(&fade, &FadeInEffect::WorkProgress);
        QSignalSpy finished(&fade, &FadeInEffect::Finished);
        fade.DoWork(setVol);
        QCOMPARE(values(progress), expected);
        QCOMPARE(finished.count(), 1);
    }

    void fadeInFromALevel()
    {
        FadeInEffect fade;
        QSignalSpy progress(&fade, &FadeInEffect::WorkProgress);
        fade.DoWorkFrom(40, 45);
        QCOMPARE(values(progress), range(40, 45));
    }

    void fadeOutFalls_data()
    {
        QTest::addColumn<int>("setVol");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("from 6 down to 1, not 0") << 6 << range(6, 1);
        // Fading out stops at 1, never emitting 0, so from 1 the only value is 1.
        QTest::newRow("from 1") << 1 << QVector<int>{1};
        QTest::newRow("from 0: no value") << 0 << QVector<int>{};
    }
    void fadeOutFalls()
    {
        QFETCH(int, setVol);
        QFETCH(QVector<int>, expected);
        FadeOutEffect fade;
        QSignalSpy progress(&fade, &FadeOutEffect::WorkProgress);
        QSignalSpy finished(&fade, &FadeOutEffect::Finished);
        fade.DoWork(setVol);
        QCOMPARE(values(progress), expected);
        QCOMPARE(finished.count(), 1);
    }

    // A stop that comes before the ramp begins is kept: only the first value.
    void aStopBeforeTheStartLeavesTheFirstValue()
    {
        FadeInEffect in;
        FadeOutEffect out;
        QSignalSpy rising(&in, &FadeInEffect::WorkProgress);
        QSignalSpy falling(&out, &FadeOutEffect::WorkProgress);
        QSignalSpy outFinished(&out, &FadeOutEffect::Finished);
        in.StopWork();
        out.StopWork();
        in.DoWork(100);
        out.DoWork(100);
        QCOMPARE(values(rising), QVector<int>{0});
        QCOMPARE(values(falling), QVector<int>{100});
        QCOMPARE(outFinished.count(), 1);
    }

    void aStopEndsARunningRamp()
    {
        FadeInEffect fade;
        // Queued to this thread, as the ramp's values reach a sound system.
        QVector<int> found;
        int finished = 0;
        connect(&fade, &FadeInEffect::WorkProgress, this, [&found](int v) { found.append(v); });
        connect(&fade, &FadeInEffect::Finished, this, [&finished] { ++finished; });
        RampTask task;
        task.start([&fade] { fade.DoWork(100); });
        // Waits for at least three values so the stop lands on a ramp already under way.
        QTRY_VERIFY(found.size() >= 3);
        fade.StopWork();
        task.waitForFinished();
        QVERIFY(!task.isRunning());
        QTRY_COMPARE(finished, 1);
        // A full ramp from 0 to 100 yields 101 values, so fewer means the stop cut it short; the
        // values that did arrive must still run from 0 with no gap.
        QVERIFY(found.size() < 101);
        QCOMPARE(found, range(0, found.size() - 1));
    }

    // Long tasks hold every thread of the global pool (an export, a print
    // job); a ramp still starts at once.
    void aRampNeverWaitsBehindBusyPoolThreads()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore release;
        std::atomic<int> blockersRunning{0};
        // Two more tasks than threads leaves some queued; the wait below then sees exactly
        // maxThreadCount running, so every pool thread is held.
        const int blockers = pool->maxThreadCount() + 2;
        for (int i = 0; i < blockers; ++i) {
            pool->start([&] {
                ++blockersRunning;
                release.acquire();
            });
        }
        std::atomic<bool> ran{false};
        // Whatever happens below, the blockers and the ramp end before the
        // values they use go out of scope.
        const auto cleanup = qScopeGuard([&] {
            // Releases every blocker, including the queued ones, or waitForDone would never
            // return.
            release.release(blockers);
            pool->waitForDone();
        });
        QTRY_COMPARE(blockersRunning.load(), pool->maxThreadCount());

        RampTask task;
        task.start([&ran] { ran = true; });
        // Would fail if the ramp were queued behind the blocked pool threads, since those are
        // released only when the test ends.
        QTRY_VERIFY_WITH_TIMEOUT(ran.load(), 5000);
        task.waitForFinished();
        QVERIFY(!task.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestFadeEffects)
#include "test_fadeeffects.moc"
