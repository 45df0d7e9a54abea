/*
 * Tests the pure formatting helpers of TransferProgress with fixed inputs: sizes, transfer rates,
 * time left, the percentage with a progress bar's range, and the received-over-total text. Each
 * data row pairs inputs with the exact expected text, so the rows also serve as worked examples of
 * rounding, unit thresholds and the cases where a figure is not yet known.
 */
#include "TransferProgress.h"

#include <QtTest>

#include <limits>

using namespace TransferProgress;

// The installer download's progress figures, apart from the dialog.
class TestTransferProgress : public QObject
{
    Q_OBJECT

    static constexpr qint64 KiB = 1024;
    // Binary units: KB and MB in the expected texts are multiples of 1024.
    static constexpr qint64 MiB = 1024 * KiB;
    static constexpr qint64 GiB = 1024 * MiB;

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << qint64(0) << "0.0 KB";
        // 100 / 1024 is about 0.098, which shows to one decimal as 0.1 KB.
        QTest::newRow("a few bytes") << qint64(100) << "0.1 KB";
        QTest::newRow("half a MiB") << 512 * KiB << "512.0 KB";
        QTest::newRow("one MiB") << MiB << "1.0 MB";
        QTest::newRow("3.5 MiB") << 7 * MiB / 2 << "3.5 MB";
        // 5 GiB is 5120 MiB, and it stays in MB because no larger size unit is used.
        QTest::newRow("5 GiB stays in MB") << 5 * GiB << "5120.0 MB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(TransferSize(bytes), text);
    }

    void rates_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        // A zero or negative elapsed time gives a rate of 0 instead of a division by it.
        QTest::newRow("no time has passed") << qint64(5000) << qint64(0) << "0.00 bytes/sec";
        QTest::newRow("a clock that went back") << qint64(5000) << qint64(-5) << "0.00 bytes/sec";
        QTest::newRow("below 1024") << qint64(1023) << qint64(1000) << "1023.00 bytes/sec";
        // 2048 bytes over 2 s is 1024 bytes/s, the first value shown in kb/s; 1023 bytes/s stays
        // in bytes/sec.
        QTest::newRow("exactly 1024") << qint64(2048) << qint64(2000) << "1.00 kb/s";
        QTest::newRow("1.5 KiB/s") << qint64(1536) << qint64(1000) << "1.50 kb/s";
        QTest::newRow("exactly 1 MiB/s") << 3 * MiB << qint64(3000) << "1.00 MB/s";
        // 6 GiB in 2 s is 3 GiB/s, shown as 3072 MB/s, because MB is the largest rate unit.
        QTest::newRow("over 2 GiB received") << 6 * GiB << qint64(2000) << "3072.00 MB/s";
        QTest::newRow("a slow start is two wide") << qint64(5) << qint64(1000) << "5.00 bytes/sec";
    }
    void rates()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        QCOMPARE(rateText(rate(received, elapsedMs)), text);
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("text");
        QTest::newRow("2048 left at 1024/s") << qint64(0) << qint64(2048) << 1024.0 << "00:00:02";
        // 2047 / 1024 s is 1.999 s. Cut to 1999 whole ms, it shows as 1 second rather than being
        // rounded up to 2.
        QTest::newRow("truncated to whole ms") << qint64(0) << qint64(2047) << 1024.0 << "00:00:01";
        // Dashes appear whenever the rate is 0 or the total is unknown (-1) or 0.
        QTest::newRow("rate not known yet") << qint64(10) << qint64(2048) << 0.0 << "--:--:--";
        QTest::newRow("no total announced") << qint64(10) << qint64(-1) << 1024.0 << "--:--:--";
        QTest::newRow("an announced total of 0") << qint64(0) << qint64(0) << 1024.0 << "--:--:--";
        // Receiving more than was announced gives zero time left, not a negative time.
        QTest::newRow("more than announced")
            << qint64(4096) << qint64(2048) << 1024.0 << "00:00:00";
        // 4 GiB at 1 KiB/s is 4194304 s, which is 1165 h 5 min 4 s. Hours do not wrap at 24 and
        // may run past two digits.
        QTest::newRow("4 GiB at 1 KiB/s") << qint64(0) << 4 * GiB << 1024.0 << "1165:05:04";
    }
    void timeLeft()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(double, bytesPerSecond);
        QFETCH(QString, text);
        QCOMPARE(timeLeftText(received, total, bytesPerSecond), text);
    }

    void percentAndBar_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("a third") << qint64(1) << qint64(3) << "33.33 %" << 3 << 1;
        QTest::newRow("all of it") << qint64(700) << qint64(700) << "100.00 %" << 700 << 700;
        // Without a usable total, the bar gets maximum 0 and value 0, which a QProgressBar shows
        // as busy, and the percent text is empty.
        QTest::newRow("no total: busy bar") << qint64(500) << qint64(-1) << "" << 0 << 0;
        QTest::newRow("total 0: busy bar") << qint64(0) << qint64(0) << "" << 0 << 0;
        // 6 GiB does not fit in an int. Both figures shifted right by 2 do fit (6 GiB >> 2 =
        // 1610612736), while a shift of 1 would still be too large.
        QTest::newRow("half of 6 GiB, scaled to an int")
            << 3 * GiB << 6 * GiB << "50.00 %" << int(6 * GiB >> 2) << int(3 * GiB >> 2);
        // A total of 2^31 is one past int's maximum, and a shift of 1 brings it to 2^30. So the
        // expected values match the smallest shift that makes the total fit.
        QTest::newRow("just over 2 GiB") << GiB << std::numeric_limits<int>::max() + qint64(1)
                                         << "50.00 %" << int(GiB) << int(GiB >> 1);
    }
    void percentAndBar()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QCOMPARE(percentText(received, total), percent);
        const Bar b = bar(received, total);
        QCOMPARE(b.maximum, maximum);
        QCOMPARE(b.value, value);
    }

    void bytesShowBothCounts()
    {
        QCOMPARE(bytesText(512 * KiB, 2 * MiB), QString("512.0 KB / 2.0 MB"));
        // A total of -1 shows as "unknown" after the received size.
        QCOMPARE(bytesText(512 * KiB, -1), QString("512.0 KB / unknown"));
    }
};

// QTEST_GUILESS_MAIN needs no GUI application, since nothing here builds a widget.
QTEST_GUILESS_MAIN(TestTransferProgress)
#include "test_transferprogress.moc"
