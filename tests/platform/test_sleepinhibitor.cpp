/*
 * Checks that sleep requests carry the two flag words asserted in flagValues and that the latest
 * request is the one kept. SystemSleepInhibitor is tested directly. FakeSleepInhibitor, once
 * constructed, receives what SleepInhibitor::instance() is asked and keeps every request, not just
 * the last.
 */
#include "FakeSleepInhibitor.h"
#include "SleepInhibitor.h"
#include "TempHome.h"

#include <QtTest>

// The requests reach the system (or, off Windows, are remembered) with the
// exact execution-state flags of Windows power management.
class TestSleepInhibitor : public QObject
{
    Q_OBJECT
private:
    TempHome home;

private Q_SLOTS:
    void flagValues()
    {
        QCOMPARE(SleepInhibitor::StayAwake, 0x80000003u);
        QCOMPARE(SleepInhibitor::Normal, 0x80000000u);
    }

    void systemInhibitorRemembersTheLatestRequest_data()
    {
        QTest::addColumn<QList<bool>>("requests");
        QTest::addColumn<quint32>("expected");
        // A fresh inhibitor reports 0, which differs from Normal, so never asking can be told
        // apart from asking for the normal state.
        QTest::newRow("nothing asked") << QList<bool>() << 0u;
        QTest::newRow("awake") << QList<bool>{true} << 0x80000003u;
        QTest::newRow("awake, then normal at close") << QList<bool>{true, false} << 0x80000000u;
        QTest::newRow("normal, then awake after the settings")
            << QList<bool>{false, true} << 0x80000003u;
    }

    void systemInhibitorRemembersTheLatestRequest()
    {
        QFETCH(QList<bool>, requests);
        QFETCH(quint32, expected);
        SystemSleepInhibitor inhibitor;
        for (bool awake : requests)
            inhibitor.keepAwake(awake);
        // Only the last keepAwake call counts. For example, {true, false} leaves 0x80000000 rather
        // than 0x80000003.
        QCOMPARE(inhibitor.requestedState(), expected);
    }

    void fakeRecordsEveryRequestInOrder()
    {
        FakeSleepInhibitor fake;
        QVERIFY(!fake.keepsAwake());
        SleepInhibitor::instance().keepAwake(true);
        QVERIFY(fake.keepsAwake());
        SleepInhibitor::instance().keepAwake(false);
        QVERIFY(!fake.keepsAwake());
        // Both calls are kept in call order, so two requests give a two-entry list.
        QCOMPARE(fake.requests(), QVector<quint32>({0x80000003u, 0x80000000u}));
    }
};

QTEST_GUILESS_MAIN(TestSleepInhibitor)
#include "test_sleepinhibitor.moc"
