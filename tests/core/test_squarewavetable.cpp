#include "SquareWaveTable.h"

#include <QtTest>

#include <cmath>

namespace {

// The sum of the first `harmonics` odd harmonics, sin(2πkφ)/k, at phase φ.
double harmonicSum(int harmonics, double phase)
{
    double sum = 0;
    for (int j = 0; j < harmonics; ++j)
        sum += std::sin(2 * M_PI * (2 * j + 1) * phase) / (2 * j + 1);
    return sum;
}

} // namespace

class TestSquareWaveTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pointsFollowTheHarmonicSum_data()
    {
        QTest::addColumn<int>("harmonics");
        QTest::newRow("a sine") << 1;
        QTest::newRow("2 harmonics") << 2;
        QTest::newRow("25 harmonics (441 Hz at 44100)") << 25;
        QTest::newRow("551 harmonics (20 Hz at 44100)") << 551;
        QTest::newRow("1408 harmonics (7.83 Hz at 44100)") << 1408;
        QTest::newRow("the most") << int(SquareWaveTable::MaxHarmonics);
    }
    void pointsFollowTheHarmonicSum()
    {
        QFETCH(int, harmonics);
        const SquareWaveTable table(harmonics);
        const int size = table.size();
        QCOMPARE(table.harmonicCount(), harmonics);
        QCOMPARE(size, 1 << table.sizeBits());
        // At least 16 points a cycle of the highest harmonic.
        QVERIFY(size >= 16 * (2 * harmonics - 1));

        // The crest, 1/(4·harmonics) of a cycle after the rising edge, is a
        // point, and exactly 1; half a cycle later it is exactly −1.
        const int crest = table.crestIndex();
        QCOMPARE((crest - table.offset()) / size, 1.0 / (4 * harmonics));
        QCOMPARE(table.points()[crest], 1.0f);
        QCOMPARE(table.points()[crest + size / 2], -1.0f);

        const double scale = harmonicSum(harmonics, 1.0 / (4 * harmonics));
        const int stride = std::max(1, size / 4096); // enough points to see the shape
        for (int i = 0; i <= size; i += stride) {
            const float point = table.points()[i];
            QVERIFY(point >= -1.0f && point <= 1.0f);
            const double wanted = harmonicSum(harmonics, (i - table.offset()) / size) / scale;
            if (std::abs(point - wanted) > 1e-5)
                QFAIL(qPrintable(
                    QStringLiteral("point %1 is %2, not %3").arg(i).arg(point).arg(wanted)));
        }
        QCOMPARE(table.points()[size], table.points()[0]);
    }

    // Any count from 1 to the most, and outside that range the nearest.
    void harmonicCountsAreKeptInRange()
    {
        QCOMPARE(SquareWaveTable(0).harmonicCount(), 1);
        QCOMPARE(SquareWaveTable(-5).harmonicCount(), 1);
        QCOMPARE(SquareWaveTable::shared(SquareWaveTable::MaxHarmonics + 1)->harmonicCount(),
                 int(SquareWaveTable::MaxHarmonics));
    }

    // One table per harmonic count while it is in use; the cache lets the
    // least recently used go once it holds tens of megabytes, while a table
    // still in use stays valid.
    void sharedTablesAreReusedAndTheCacheIsBounded()
    {
        const std::shared_ptr<const SquareWaveTable> first = SquareWaveTable::shared(15);
        QCOMPARE(SquareWaveTable::shared(15), first);
        QVERIFY(SquareWaveTable::shared(16) != first);
        QCOMPARE(SquareWaveTable::shared(16)->harmonicCount(), 16);

        const float crest = first->points()[first->crestIndex()];
        for (int harmonics = SquareWaveTable::MaxHarmonics - 11;
             harmonics <= SquareWaveTable::MaxHarmonics; ++harmonics)
            QCOMPARE(SquareWaveTable::shared(harmonics)->harmonicCount(), harmonics); // 4 MB each
        QVERIFY(SquareWaveTable::shared(15) != first);
        QCOMPARE(first->points()[first->crestIndex()], crest);
    }
};

QTEST_GUILESS_MAIN(TestSquareWaveTable)
#include "test_squarewavetable.moc"
