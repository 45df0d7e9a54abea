/*
 * Table-driven tests of the time-text helpers. msToTime formats milliseconds as hours, minutes and
 * seconds; timeTextToMs parses such text back; TimeToMS adds or subtracts parsed text to a running
 * total; clampToInt narrows a 64-bit value to int. The rows pin down truncation, unbounded hour
 * digits, per-field signs, lenient parsing and saturation at the 64-bit limits.
 */
#include "TempHome.h"
#include "TimeText.h"

#include <QtTest>

#include <limits>

namespace {
// These are the expected results for inputs that saturate instead of overflowing.
constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();
} // namespace

class TestTimeText : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void msToTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // Milliseconds are dropped, not rounded: 999 gives 00:00:00 and 59999 gives 00:00:59.
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("below a second") << qint64(999) << "00:00:00";
        QTest::newRow("below a minute") << qint64(59999) << "00:00:59";
        QTest::newRow("a minute") << qint64(60000) << "00:01:00";
        QTest::newRow("an hour") << qint64(3600000) << "01:00:00";
        // Hours do not wrap at a day: 90061000 ms is 25 h (90000000) plus 1 min (60000) plus 1 s
        // (1000), giving 25:01:01.
        QTest::newRow("over a day") << qint64(90061000) << "25:01:01";
        QTest::newRow("three hour digits") << qint64(360000000) << "100:00:00";
        QTest::newRow("largest int") << qint64(2147483647) << "596:31:23";
        QTest::newRow("past the largest int") << qint64(2147483648LL + 1000) << "596:31:24";
        QTest::newRow("nine minutes of three steps") << qint64(3 * 180000) << "00:09:00";
        QTest::newRow("a million hours") << qint64(3600000) * 1000000 << "1000000:00:00";
        QTest::newRow("largest 64-bit") << Max << "2562047788015:12:55";
        // Each field keeps its own sign. For -1500 ms the seconds truncate to -1, shown as
        // 00:00:-1, and -3661000 gives -1 in every field.
        QTest::newRow("negative, own signs") << qint64(-1500) << "00:00:-1";
        QTest::newRow("negative hours") << qint64(-3661000) << "-1:-1:-1";
    }
    void msToTime()
    {
        QFETCH(qint64, ms);
        QTEST(::msToTime(ms), "text");
    }

    void timeTextToMs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("minutes and seconds") << "00:03:30" << qint64(210000);
        QTest::newRow("single digits") << "1:5:7" << qint64(3907000);
        // Missing parts count as 0, so a lone number is hours: 12 × 3600000 = 43200000. Empty or
        // unparsable text gives 0.
        QTest::newRow("hours only") << "12" << qint64(43200000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("not a time") << "abc" << qint64(0);
        QTest::newRow("many hour digits") << "596:31:23" << qint64(2147483000);
        // 99999999999 h × 3600000 = 359999999996400000, still under the qint64 limit, so this does
        // not saturate.
        QTest::newRow("huge hours do not overflow")
            << "99999999999:00:00" << qint64(359999999996400000);
        // Any part too large for 64 bits yields Max, or Min when negative, rather than a wrapped
        // value.
        QTest::newRow("hours past 64 bits saturate") << "99999999999999999999999:00:00" << Max;
        QTest::newRow("hours of 2^64 saturate, not wrap") << "18446744073709551616:00:00" << Max;
        QTest::newRow("seconds past 64 bits saturate") << "0:0:99999999999999999999" << Max;
        QTest::newRow("negative past 64 bits saturate") << "-9999999999999:00:00" << Min;
        // Each part takes its own sign: +1 h, -2 min, +3 s.
        QTest::newRow("signs") << "+01:-02:03" << qint64(3600000 - 120000 + 3000);
        QTest::newRow("blanks before numbers") << " 1: 2: 3" << qint64(3723000);
        // Blanks may precede a number but not a colon. Parsing stops at the first part it cannot
        // read and keeps what came before, and a fourth part or trailing text is ignored.
        QTest::newRow("blank before a colon stops") << "1 :2:3" << qint64(3600000);
        QTest::newRow("stops at the first bad part") << "1:x:5" << qint64(3600000);
        QTest::newRow("trailing text ignored") << "1:2:3:4abc" << qint64(3723000);
        QTest::newRow("minutes past sixty") << "0:90:0" << qint64(5400000);
    }
    void timeTextToMs()
    {
        QFETCH(QString, text);
        QTEST(::timeTextToMs(text), "ms");
    }

    void TimeToMS_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("result");
        QTest::newRow("add") << qint64(0) << "00:03:30"
                             << "add" << qint64(210000);
        QTest::newRow("subtract") << qint64(210000) << "00:03:30"
                                  << "subtract" << qint64(0);
        // Only the exact word subtract subtracts; any other operation, including a capitalised or
        // an empty one, adds.
        QTest::newRow("Subtract with a capital adds") << qint64(210000) << "00:03:30"
                                                      << "Subtract" << qint64(420000);
        QTest::newRow("any other word adds") << qint64(1000) << "0:0:1"
                                             << "" << qint64(2000);
        QTest::newRow("past the largest int") << qint64(2147483647) << "0:0:1"
                                              << "add" << qint64(2147484647);
        QTest::newRow("saturates at the top") << Max - 5 << "1:0:0"
                                              << "add" << Max;
        QTest::newRow("saturates at the bottom") << Min + 5 << "1:0:0"
                                                 << "subtract" << Min;
        // The text saturates to Min. Then -5 - Min is 2^63 - 5, which is Max - 4, so the result
        // stays in range.
        QTest::newRow("subtracting the most negative")
            << qint64(-5) << "-99999999999999999999:00:00"
            << "subtract" << Max - 4;
    }
    void TimeToMS()
    {
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QFETCH(QString, operation);
        QTEST(::TimeToMS(total, text, operation), "result");
    }

    void clampToInt_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("clamped");
        // Values inside the int range pass through; larger ones clamp to the int maximum and
        // smaller ones to the int minimum.
        QTest::newRow("small") << qint64(42) << 42;
        QTest::newRow("largest int") << qint64(2147483647) << 2147483647;
        QTest::newRow("above") << qint64(6000000000) << 2147483647;
        QTest::newRow("below") << qint64(-6000000000) << int(std::numeric_limits<int>::min());
    }
    void clampToInt()
    {
        QFETCH(qint64, value);
        QTEST(::clampToInt(value), "clamped");
    }
};

QTEST_GUILESS_MAIN(TestTimeText)
#include "test_timetext.moc"
