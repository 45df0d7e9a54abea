#include "ToneAnalysis.h"
#include "ToneRule.h"

#include <QVector>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The definition, computed independently: n·f is exact in long double for
// every n used here, and fmod is exact, so the phase test has no rounding.
qint16 expectedSample(float frequency, int rate, qint64 n)
{
    const long double phaseTimesRate = std::fmod(static_cast<long double>(n) * frequency, rate);
    const bool high = phaseTimesRate > 0 && phaseTimesRate <= rate / 2.0L;
    return high ? 32767 : -32767;
}

QVector<qint16> sideSamples(const QByteArray &stream, int side)
{
    QVector<qint16> samples(stream.size() / 4);
    for (int i = 0; i < samples.size(); ++i)
        std::memcpy(&samples[i], stream.constData() + i * 4 + (side == 2 ? 2 : 0), 2);
    return samples;
}

QByteArray renderAll(const ToneRule &rule)
{
    QByteArray bytes(int(rule.byteCount()), '\0');
    rule.render(0, bytes.data(), bytes.size());
    return bytes;
}

} // namespace

class TestToneRule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("runTime");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("cycles");
        QTest::addColumn<qint64>("frames");

        QTest::newRow("441 Hz, one second") << 441.0f << 1000 << 44100 << 441LL << 44100LL;
        QTest::newRow("440 Hz, one second") << 440.0f << 1000 << 44100 << 440LL << 44100LL;
        QTest::newRow("1000 Hz, two seconds") << 1000.0f << 2000 << 44100 << 2000LL << 88200LL;
        QTest::newRow("10 ms counts as 50") << 1000.0f << 10 << 44100 << 50LL << 2205LL;
        QTest::newRow("0 ms counts as 50") << 1000.0f << 0 << 44100 << 50LL << 2205LL;
        QTest::newRow("negative run time") << 1000.0f << -5 << 44100 << 50LL << 2205LL;
        QTest::newRow("7.83 Hz, whole cycles") << 7.83f << 1000 << 44100 << 8LL << 45058LL;
        QTest::newRow("11025 Hz") << 11025.0f << 1000 << 44100 << 11025LL << 44100LL;
        QTest::newRow("f equal to R") << 44100.0f << 1000 << 44100 << 44100LL << 44100LL;
        QTest::newRow("f twice R") << 88200.0f << 1000 << 44100 << 88200LL << 44100LL;
        QTest::newRow("22050 Hz rate") << 1000.0f << 1000 << 22050 << 1000LL << 22050LL;
        QTest::newRow("one hour at 728 Hz")
            << 728.0f << 3600000 << 44100 << 2620800LL << 158760000LL;
        QTest::newRow("a cycle of 11 days") << 1e-6f << 1000 << 44100 << 1LL << 44100000112LL;
        QTest::newRow("1e15 Hz") << 1e15f << 1000 << 44100 << 999999986991104LL << 44100LL;
    }
    void geometry()
    {
        QFETCH(float, frequency);
        QFETCH(int, runTime);
        QFETCH(int, rate);
        QFETCH(qint64, cycles);
        QFETCH(qint64, frames);
        for (int side : {BothSides, LeftOnly, RightOnly}) {
            const ToneRule rule(frequency, runTime, rate, side);
            QCOMPARE(rule.cycles(), cycles);
            QCOMPARE(rule.frames(), frames);
            QCOMPARE(rule.byteCount(), frames * 4);
        }
    }

    void noFrames_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("rate");
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 44100;
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 44100;
        QTest::newRow("minus infinite") << -std::numeric_limits<float>::infinity() << 44100;
        QTest::newRow("zero") << 0.0f << 44100;
        QTest::newRow("negative") << -440.0f << 44100;
        QTest::newRow("1e-30: a cycle beyond 64 bits") << 1e-30f << 44100;
        QTest::newRow("denormal") << 1e-40f << 44100;
        QTest::newRow("largest float: cycles beyond 64 bits")
            << std::numeric_limits<float>::max() << 44100;
        QTest::newRow("rate 0") << 440.0f << 0;
        QTest::newRow("negative rate") << 440.0f << -44100;
    }
    void noFrames()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        const ToneRule rule(frequency, 1000, rate, LeftOnly);
        QCOMPARE(rule.frames(), 0);
        QCOMPARE(rule.byteCount(), 0);
    }

    void samples_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<QVector<qint16>>("firstSamples");
        const qint16 H = 32767, L = -32767;
        QTest::newRow("11025 Hz: low, high, high, low")
            << 11025.0f << QVector<qint16>{L, H, H, L, L, H, H, L, L, H, H, L};
        QTest::newRow("f equal to R: all low") << 44100.0f << QVector<qint16>(12, L);
        QTest::newRow("f twice R: all low") << 88200.0f << QVector<qint16>(12, L);
        QVector<qint16> cycle441(100, L);
        for (int j = 1; j <= 50; ++j)
            cycle441[j] = H;
        QTest::newRow("441 Hz: 1 to 50 high of 100") << 441.0f << cycle441 + cycle441;
        QTest::newRow("22050 Hz: low, high") << 22050.0f << QVector<qint16>{L, H, L, H, L, H};
    }
    void samples()
    {
        QFETCH(float, frequency);
        QFETCH(QVector<qint16>, firstSamples);
        const ToneRule rule(frequency, 1000, 44100, BothSides);
        for (int n = 0; n < firstSamples.size(); ++n)
            QCOMPARE(rule.sample(n), firstSamples[n]);
        // Every cycle alike, to the last one.
        const qint64 lastCycleStart = rule.frames() - firstSamples.size();
        for (int n = 0; n < firstSamples.size(); ++n)
            QCOMPARE(rule.sample(lastCycleStart + n), firstSamples[n]);
    }

    // Any frequency, at any point of a long step, against the definition.
    void samplesFollowTheDefinition_data()
    {
        QTest::addColumn<float>("frequency");
        for (float f : {1000.0f, 7.83f, 440.0f, 728.0f, 1234.567f, 19999.9f, 30000.0f, 0.37f})
            QTest::newRow(qPrintable(QString::number(double(f)))) << f;
    }
    void samplesFollowTheDefinition()
    {
        QFETCH(float, frequency);
        const ToneRule rule(frequency, 10 * 3600 * 1000, 44100, BothSides);
        // The beginning, one hour in and ten hours in, in one render each, so
        // the stepping through runs of equal samples is checked as well.
        for (qint64 start : {0LL, 44100LL * 3600 - 3, rule.frames() - 5000}) {
            QByteArray bytes(5000 * 4, '\0');
            rule.render(start * 4, bytes.data(), bytes.size());
            const QVector<qint16> left = sideSamples(bytes, 1);
            for (int i = 0; i < left.size(); ++i) {
                if (left[i] != expectedSample(frequency, 44100, start + i))
                    QFAIL(qPrintable(QStringLiteral("sample %1 differs").arg(start + i)));
            }
        }
    }

    void sides_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("both") << int(BothSides);
        QTest::newRow("left only") << int(LeftOnly);
        QTest::newRow("right only") << int(RightOnly);
    }
    void sides()
    {
        QFETCH(int, side);
        const ToneRule reference(1000.0f, 200, 44100, BothSides);
        const ToneRule rule(1000.0f, 200, 44100, side);
        QCOMPARE(rule.frames(), reference.frames());
        const QByteArray bytes = renderAll(rule);
        const QVector<qint16> left = sideSamples(bytes, 1);
        const QVector<qint16> right = sideSamples(bytes, 2);
        for (int n = 0; n < left.size(); ++n) {
            const qint16 value = reference.sample(n);
            QCOMPARE(left[n], side == RightOnly ? qint16(0) : value);
            QCOMPARE(right[n], side == LeftOnly ? qint16(0) : value);
        }
    }

    void pitch_data()
    {
        QTest::addColumn<float>("frequency");
        for (float f : {7.83f, 440.0f, 728.0f, 1000.0f, 10000.0f, 20000.0f})
            QTest::newRow(qPrintable(QString::number(double(f)) + " Hz")) << f;
    }
    void pitch()
    {
        QFETCH(float, frequency);
        const ToneRule rule(frequency, 20000, 44100, LeftOnly);
        const QVector<qint16> left = sideSamples(renderAll(rule), 1);
        const double measured = ToneAnalysis::pitch(left, 44100, 0, left.size());
        QVERIFY2(std::abs(measured - frequency) <= 1e-4 * frequency,
                 qPrintable(QStringLiteral("measured %1 Hz").arg(measured, 0, 'f', 6)));
    }
};

QTEST_GUILESS_MAIN(TestToneRule)
#include "test_tonerule.moc"
