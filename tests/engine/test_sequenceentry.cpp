/*
 * Checks that SequenceEntry::parse splits a "frequency:runTime" entry at its colons into a float
 * frequency and an int run time, and that frequencyText turns a frequency into a label ending in "
 * Hz". Each test reads its cases from the matching _data table.
 */
#include "SequenceEntry.h"

#include <QtTest>

#include <cmath>

class TestSequenceEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("runTime");
        QTest::newRow("plain") << "727.5:180000" << 727.5f << 180000;
        QTest::newRow("whole hertz") << "20:3000" << 20.0f << 3000;
        // A part that does not read as a whole number gives 0 rather than any leading digits.
        QTest::newRow("no number before the colon") << "abc:3000" << 0.0f << 3000;
        QTest::newRow("comma is no separator") << "12,5:3000" << 0.0f << 3000;
        QTest::newRow("no number after the colon") << "440:soon" << 440.0f << 0;
        // The run time must be a whole number, so "12.5" gives 0.
        QTest::newRow("run time with a fraction") << "440:12.5" << 440.0f << 0;
        QTest::newRow("empty parts") << ":" << 0.0f << 0;
        QTest::newRow("no colon: run time 0") << "440" << 440.0f << 0;
        QTest::newRow("empty entry") << "" << 0.0f << 0;
        // Parts after the second are ignored.
        QTest::newRow("more parts: the first two count") << "440:1000:9" << 440.0f << 1000;
        QTest::newRow("single precision") << "7.83:1000" << 7.83f << 1000;
    }
    void parse()
    {
        QFETCH(QString, entry);
        QFETCH(float, frequency);
        QFETCH(int, runTime);
        const SequenceEntry step = SequenceEntry::parse(entry);
        QCOMPARE(step.frequency, frequency);
        QCOMPARE(step.runTime, runTime);
    }

    void notFinite()
    {
        QVERIFY(std::isnan(SequenceEntry::parse("nan:1000").frequency));
        QVERIFY(std::isinf(SequenceEntry::parse("inf:1000").frequency));
        // 1e39 lies beyond the float range yet yields infinity, not the 0 of an unreadable part.
        QVERIFY(std::isinf(SequenceEntry::parse("1e39:1000").frequency));
    }

    void frequencyText_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<QString>("text");
        QTest::newRow("727.5") << 727.5f << "727.5 Hz";
        // Six significant digits: 1000000 needs seven, so it turns to exponent form, while
        // 1234.5678 rounds to 1234.57.
        QTest::newRow("one million") << 1000000.0f << "1e+06 Hz";
        QTest::newRow("single precision widened") << 7.83f << "7.83 Hz";
        QTest::newRow("six digits") << 1234.5678f << "1234.57 Hz";
        QTest::newRow("zero") << 0.0f << "0 Hz";
    }
    void frequencyText()
    {
        QFETCH(float, frequency);
        QFETCH(QString, text);
        QCOMPARE(SequenceEntry::frequencyText(frequency), text);
    }
};

QTEST_GUILESS_MAIN(TestSequenceEntry)
#include "test_sequenceentry.moc"
