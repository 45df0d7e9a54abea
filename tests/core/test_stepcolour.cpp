/*
 * Checks stepColour, which marks a step's frequency text Green or Red against FilterSettings.
 * colours_data lists each case, and colours builds the settings for that case and compares the
 * result.
 */
#include "StepColour.h"
#include "TempHome.h"

#include <QtTest>

class TestStepColour : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void colours_data()
    {
        QTest::addColumn<bool>("useHPF");
        QTest::addColumn<bool>("useLPF");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<bool>("green");

        QTest::newRow("upper limit itself") << true << false << "20000" << true;
        QTest::newRow("just above the upper limit") << true << false << "20000.01" << false;
        QTest::newRow("half a hertz above") << true << false << "20000.5" << false;
        QTest::newRow("lower limit itself") << false << true << "20" << true;
        QTest::newRow("just below the lower limit") << false << true << "19.99" << false;
        QTest::newRow("between, both on") << true << true << "727.50" << true;
        QTest::newRow("limits off, far above") << false << false << "50000" << true;
        QTest::newRow("limits off, far below") << false << false << "1" << true;
        QTest::newRow("upper off, far above") << false << true << "50000" << true;
        // Text that does not parse counts as 0 Hz, so only an enabled lower limit of 20 turns it
        // Red.
        QTest::newRow("not a number reads 0") << false << true << "abc" << false;
        QTest::newRow("not a number, limits off") << false << false << "abc" << true;
        // NaN and the infinities are Red whatever the limits, unlike text that does not parse.
        QTest::newRow("nan") << true << true << "nan" << false;
        QTest::newRow("nan, limits off") << false << false << "nan" << false;
        QTest::newRow("inf") << true << true << "inf" << false;
        QTest::newRow("-inf, limits off") << false << false << "-inf" << false;
    }
    void colours()
    {
        QFETCH(bool, useHPF);
        QFETCH(bool, useLPF);
        QFETCH(QString, frequency);
        QFETCH(bool, green);

        FilterSettings s;
        s.useHPF = useHPF;
        // hpfValue acts as the upper limit and lpfValue as the lower one, so with both on, 20 to
        // 20000 inclusive is Green.
        s.hpfValue = 20000;
        s.useLPF = useLPF;
        s.lpfValue = 20;
        s.useSHS = true; // duplicates play no part in the colour
        QCOMPARE(stepColour(frequency, s), green ? StepColour::Green : StepColour::Red);
    }
};

QTEST_GUILESS_MAIN(TestStepColour)
#include "test_stepcolour.moc"
