#include "Spectrum.h"
#include "ToneAnalysis.h"
#include "ToneRule.h"

#include <QVector>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The wave computed independently, straight from its definition: the odd
// harmonics k of f with k·f below R/2, sin(2πkφ)/k each, scaled so that the
// crest at phase 1/(4M) (M harmonics) is ±peak. n·f is exact in long double
// for every n used here, and fmod is exact, so the phase has no rounding.
struct HarmonicSum
{
    HarmonicSum(float frequency, int rate, qint16 peak) : frequency(frequency), rate(rate)
    {
        for (qint64 k = 1; 2.0 * k * frequency < rate; k += 2)
            ++harmonics;
        scale = harmonics > 0 ? peak / wave(1.0 / (4 * harmonics)) : 0;
    }
    double wave(double phase) const
    {
        double sum = 0;
        for (int j = 0; j < harmonics; ++j)
            sum += std::sin(2 * M_PI * (2 * j + 1) * phase) / (2 * j + 1);
        return sum;
    }
    double at(qint64 n) const
    {
        const long double phaseTimesRate = std::fmod(static_cast<long double>(n) * frequency, rate);
        return scale * wave(double(phaseTimesRate / rate));
    }

    float frequency;
    int rate;
    int harmonics = 0;
    double scale = 0;
};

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

// Sample of a cycle -> its value.
using KnownSamples = QMap<int, int>;

int largest(const QVector<qint16> &samples)
{
    return ToneAnalysis::peak(samples, 0, samples.size());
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

    // Where a sample falls on the crest it is exactly ±peak; the wave starts
    // at 0 rising (a sine crosses 0 on its samples).
    void samplesOnTheCrest_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("peak");
        QTest::addColumn<int>("samplesPerCycle");
        QTest::addColumn<KnownSamples>("known"); // sample of the cycle -> value
        const int P = ToneRule::PlaybackPeak, E = ToneRule::ExportPeak;
        QTest::newRow("11025 Hz at 44100: a sine, four samples a cycle")
            << 11025.0f << 44100 << P << 4 << KnownSamples{{0, 0}, {1, P}, {2, 0}, {3, -P}};
        QTest::newRow("12000 Hz at 48000, export level")
            << 12000.0f << 48000 << E << 4 << KnownSamples{{0, 0}, {1, E}, {2, 0}, {3, -E}};
        // 25 harmonics, whose crest lies 1/100 of a cycle after each edge.
        QTest::newRow("441 Hz at 44100: a square")
            << 441.0f << 44100 << P << 100 << KnownSamples{{1, P}, {51, -P}};
    }
    void samplesOnTheCrest()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        QFETCH(int, peak);
        QFETCH(int, samplesPerCycle);
        QFETCH(KnownSamples, known);
        const ToneRule rule(frequency, 1000, rate, BothSides, qint16(peak));
        const QVector<qint16> left = sideSamples(renderAll(rule), 1);
        QCOMPARE(left.size() % samplesPerCycle, 0);
        // Every cycle alike, to the last one.
        for (int n = 0; n < left.size(); ++n) {
            const auto value = known.constFind(n % samplesPerCycle);
            if (value != known.constEnd() && left[n] != *value)
                QFAIL(qPrintable(QStringLiteral("sample %1 is %2").arg(n).arg(left[n])));
        }
        QCOMPARE(largest(left), peak);
        QVERIFY(std::abs(left[0]) <= peak / 1000);
        QVERIFY(left[1] > left[0]);
    }

    // Any frequency, at any point of a long step, against the definition.
    // The table is read with linear interpolation, which costs a sine a
    // fraction of a step and a square with many harmonics up to half a
    // percent beside its edges; a phase out by 1/1000 of a cycle, or a wrong
    // harmonic, is far beyond either.
    void samplesFollowTheHarmonicSum_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("7.83 Hz") << 7.83f << 44100 << 0.006;
        QTest::newRow("440 Hz") << 440.0f << 44100 << 0.006;
        QTest::newRow("728 Hz at 48000") << 728.0f << 48000 << 0.006;
        QTest::newRow("1234.567 Hz") << 1234.567f << 44100 << 0.006;
        QTest::newRow("15000 Hz, a sine") << 15000.0f << 44100 << 0.0001;
        QTest::newRow("19999.9 Hz, a sine") << 19999.9f << 44100 << 0.0001;
    }
    void samplesFollowTheHarmonicSum()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        QFETCH(double, tolerance);
        const HarmonicSum expected(frequency, rate, ToneRule::PlaybackPeak);
        const ToneRule rule(frequency, 10 * 3600 * 1000, rate, BothSides);
        // The beginning, one hour in and ten hours in, in one render each.
        for (qint64 start : {qint64(0), qint64(rate) * 3600 - 3, rule.frames() - 2000}) {
            QByteArray bytes(2000 * 4, '\0');
            rule.render(start * 4, bytes.data(), bytes.size());
            const QVector<qint16> left = sideSamples(bytes, 1);
            for (int i = 0; i < left.size(); ++i) {
                const double wanted = expected.at(start + i);
                if (std::abs(left[i] - wanted) > 1 + tolerance * ToneRule::PlaybackPeak)
                    QFAIL(qPrintable(QStringLiteral("sample %1 is %2, not %3")
                                         .arg(start + i)
                                         .arg(left[i])
                                         .arg(wanted, 0, 'f', 1)));
            }
        }
    }

    // Nothing of f lies below half the rate: the step lasts as long, silent.
    void toneAtOrAboveHalfTheRateIsSilent_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("rate");
        QTest::newRow("22050 Hz at 44100") << 22050.0f << 44100;
        QTest::newRow("30000 Hz at 44100") << 30000.0f << 44100;
        QTest::newRow("f equal to R") << 44100.0f << 44100;
        QTest::newRow("15000 Hz at 22050") << 15000.0f << 22050;
    }
    void toneAtOrAboveHalfTheRateIsSilent()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        const ToneRule rule(frequency, 1000, rate, LeftOnly);
        QVERIFY(rule.frames() >= rate);
        QVERIFY(renderAll(rule).count('\0') == rule.byteCount());
    }

    // The largest sample of a step is the asked level, and none goes beyond.
    // Samples fall beside the crest by a fraction of a sample, so the
    // largest may be a little below it.
    void peakIsTheAskedLevel_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("peak");
        for (int rate : {44100, 48000}) {
            for (qint16 peak : {ToneRule::PlaybackPeak, ToneRule::ExportPeak}) {
                for (float f : {7.83f, 100.0f, 440.0f, 728.0f, 1000.0f, 1234.567f, 5000.0f,
                                10000.0f, 15000.0f, 20000.0f}) {
                    const QString name =
                        QStringLiteral("%1 Hz at %2, peak %3").arg(double(f)).arg(rate).arg(peak);
                    QTest::newRow(qPrintable(name)) << f << rate << int(peak);
                }
            }
        }
    }
    void peakIsTheAskedLevel()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        QFETCH(int, peak);
        const ToneRule rule(frequency, 2000, rate, BothSides, qint16(peak));
        const QVector<qint16> left = sideSamples(renderAll(rule), 1);
        const int found = largest(left);
        QVERIFY2(found <= peak && found >= peak * 0.9975,
                 qPrintable(QStringLiteral("largest sample %1").arg(found)));
    }

    // Only the odd harmonics of f, with the square wave's amplitudes: every
    // other component (what a plain square wave folds back from above half
    // the rate) at least 60 dB below the fundamental.
    void spectrumHoldsOnlyOddHarmonics_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("rate");
        for (int rate : {44100, 48000}) {
            for (int f : {1000, 5000, 10000, 15000, 20000})
                QTest::newRow(qPrintable(QStringLiteral("%1 Hz at %2").arg(f).arg(rate)))
                    << f << rate;
        }
    }
    void spectrumHoldsOnlyOddHarmonics()
    {
        QFETCH(int, frequency);
        QFETCH(int, rate);
        // One second: whole cycles of a whole number of hertz, 1 Hz bins.
        const ToneRule rule(float(frequency), 1000, rate, LeftOnly);
        QCOMPARE(rule.frames(), qint64(rate));
        const QVector<double> bins = Spectrum::magnitudes(sideSamples(renderAll(rule), 1));
        const double fundamental = bins[frequency];
        QVERIFY(fundamental > 0);
        double strongestOther = 0;
        int strongestAt = 0;
        for (int bin = 0; bin < bins.size(); ++bin) {
            const bool oddHarmonic = bin % frequency == 0 && (bin / frequency) % 2 == 1;
            if (oddHarmonic) {
                // 1/k of the fundamental, as in a square wave.
                const int k = bin / frequency;
                const double level = Spectrum::decibels(bins[bin], fundamental);
                QVERIFY2(std::abs(level - Spectrum::decibels(1, k)) < 0.5,
                         qPrintable(QStringLiteral("harmonic %1 at %2 dB").arg(k).arg(level)));
            } else if (bins[bin] > strongestOther) {
                strongestOther = bins[bin];
                strongestAt = bin;
            }
        }
        const double level = Spectrum::decibels(strongestOther, fundamental);
        QVERIFY2(level <= -60,
                 qPrintable(QStringLiteral("%1 dB at %2 Hz").arg(level).arg(strongestAt)));
    }

    // However a stretch is cut into renders, and wherever they start (mid
    // frame, or across the points where the phase is taken afresh), the same
    // bytes come out, and sample(n) agrees with them.
    void chunkingGivesTheSameStream()
    {
        const ToneRule rule(1234.567f, 10 * 60 * 1000, 44100, RightOnly);
        const qint64 firstByte = (65536 * 3 - 1000) * 4 + 2;
        QByteArray whole(5000 * 4, '\0');
        rule.render(firstByte, whole.data(), whole.size());
        QByteArray pieces(whole.size(), '\0');
        const int chunks[] = {1, 3, 4093, 5, 2, 65536};
        qint64 done = 0;
        for (int i = 0; done < pieces.size(); ++i) {
            const qint64 count = std::min<qint64>(chunks[i % 6], pieces.size() - done);
            rule.render(firstByte + done, pieces.data() + done, count);
            done += count;
        }
        QVERIFY(pieces == whole);
        const QVector<qint16> right = sideSamples(whole.mid(2), 2);
        for (int i = 0; i < right.size(); ++i)
            QCOMPARE(rule.sample(firstByte / 4 + 1 + i), right[i]);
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
        QTest::addColumn<int>("rate");
        for (int rate : {44100, 48000}) {
            for (float f : {7.83f, 440.0f, 728.0f, 1000.0f, 10000.0f, 20000.0f}) {
                const QString name = QStringLiteral("%1 Hz at %2").arg(double(f)).arg(rate);
                QTest::newRow(qPrintable(name)) << f << rate;
            }
        }
    }
    void pitch()
    {
        QFETCH(float, frequency);
        QFETCH(int, rate);
        const ToneRule rule(frequency, 20000, rate, LeftOnly);
        const QVector<qint16> left = sideSamples(renderAll(rule), 1);
        const double measured = ToneAnalysis::pitch(left, rate, 0, left.size());
        QVERIFY2(std::abs(measured - frequency) <= 1e-4 * frequency,
                 qPrintable(QStringLiteral("measured %1 Hz").arg(measured, 0, 'f', 6)));
    }
};

QTEST_GUILESS_MAIN(TestToneRule)
#include "test_tonerule.moc"
