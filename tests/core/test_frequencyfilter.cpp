/*
 * Tests FrequencyFilter, which receives "frequency:runtime" steps one at a time. It keeps the
 * steps within an upper and a lower limit, optionally drops repeated steps, and counts the steps
 * rejected as over range, under range or duplicate. The run helper feeds entries the way a
 * compilation does: the parsed frequency together with the whole entry text. Other tests cover
 * clear, and how FilterSettings are built from the main window's values, from the settings file,
 * and through limitFromText in whole-number or decimal form.
 */
#include "FrequencyFilter.h"
#include "SettingsFile.h"
#include "TempHome.h"

#include <QSettings>
#include <QtTest>

namespace {

// Arguments come in the order upper switch, upper value, lower switch, lower value, duplicate
// removal. The rows show that HPF is the upper bound (over range) and LPF the lower bound (under
// range).
FilterSettings limits(bool useHPF, double hpf, bool useLPF, double lpf, bool useSHS)
{
    FilterSettings s;
    s.useHPF = useHPF;
    s.hpfValue = hpf;
    s.useLPF = useLPF;
    s.lpfValue = lpf;
    s.useSHS = useSHS;
    return s;
}

// Offers entries "frequency:runtime" the way a compilation does.
FrequencyFilter run(const FilterSettings &settings, const QStringList &entries)
{
    FrequencyFilter filter(settings);
    for (const QString &entry : entries)
        filter.offer(FrequencyFilter::frequencyValue(entry.section(':', 0, 0)), entry);
    return filter;
}

} // namespace

Q_DECLARE_METATYPE(FilterSettings)

class TestFrequencyFilter : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void filtersAList_data()
    {
        QTest::addColumn<FilterSettings>("settings");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("over");
        QTest::addColumn<int>("under");
        QTest::addColumn<int>("duplicates");

        // Upper limit 20000, lower limit 20, duplicates removed. Most rows use these settings.
        const FilterSettings both = limits(true, 20000, true, 20, true);
        const QStringList therapy = {"100:3000", "25000:3000", "10:3000", "727.5:3000"};

        // Both limits are inclusive.
        QTest::newRow("limits equal pass") << both << QStringList{"20000:1000", "20:1000"}
                                           << QStringList{"20000:1000", "20:1000"} << 0 << 0 << 0;
        QTest::newRow("just past the limits")
            << both << QStringList{"20000.01:1000", "19.99:1000", "50:1000"}
            << QStringList{"50:1000"} << 1 << 1 << 0;
        QTest::newRow("upper limit only")
            << limits(true, 20000, false, 20, false) << QStringList{"30000:1", "5:1", "0:1"}
            << QStringList{"5:1", "0:1"} << 1 << 0 << 0;
        QTest::newRow("lower limit only")
            << limits(false, 20000, true, 20, false) << QStringList{"30000:1", "5:1", "0:1"}
            << QStringList{"30000:1"} << 0 << 2 << 0;
        QTest::newRow("limits off keep everything")
            << limits(false, 20000, false, 20, false) << QStringList{"30000:1", "5:1"}
            << QStringList{"30000:1", "5:1"} << 0 << 0 << 0;
        // Duplicates are compared as text, so 727.5 and 727.50 are separate steps even though they
        // are equal as numbers.
        QTest::newRow("727.5 and 727.50 are different steps")
            << both << QStringList{"727.5:3000", "727.50:3000", "727.5:3000"}
            << QStringList{"727.5:3000", "727.50:3000"} << 0 << 0 << 1;
        QTest::newRow("same frequency, other run time is no duplicate")
            << both << QStringList{"727.5:3000", "727.5:4000"}
            << QStringList{"727.5:3000", "727.5:4000"} << 0 << 0 << 0;
        // Eight entries: 25000 is over twice, 10 is under twice, and the second 100 and 727.5 are
        // duplicates. The range checks come first, so rejected entries never count as duplicates.
        QTest::newRow("same therapy twice, duplicates dropped")
            << both << therapy + therapy << QStringList{"100:3000", "727.5:3000"} << 2 << 2 << 2;
        QTest::newRow("same therapy twice, duplicates kept")
            << limits(true, 20000, true, 20, false) << therapy + therapy
            << QStringList{"100:3000", "727.5:3000", "100:3000", "727.5:3000"} << 2 << 2 << 0;
        // "abc" and the empty text both read as 0, which is below 20.
        QTest::newRow("a text that is not a number reads as 0")
            << both << QStringList{"abc:1000", ":1000"} << QStringList{} << 0 << 2 << 0;
        QTest::newRow("not a number passes when the limits are off")
            << limits(false, 0, false, 0, false) << QStringList{"abc:1000"}
            << QStringList{"abc:1000"} << 0 << 0 << 0;
        // The five non-finite readings split as two over range and three under range, even with
        // both limits off.
        QTest::newRow("non-finite values are out of range even with the limits off")
            << limits(false, 0, false, 0, false)
            << QStringList{"nan:1000", "inf:1000", "-inf:1000", "1e400:1000", "NaN:1"}
            << QStringList{} << 2 << 3 << 0;
        // With the lower limit (1000) above the upper limit (100), 500 breaks both limits but is
        // counted only once, as over. 5000 is also over and 50 is under, giving 2, 1, 0.
        QTest::newRow("lower limit above upper limit counts once, as over range")
            << limits(true, 100, true, 1000, false) << QStringList{"500:1", "50:1", "5000:1"}
            << QStringList{} << 2 << 1 << 0;
        // Read as whole numbers, "20000" and "20" give the same limits, so 20000.5 is over and
        // 19.5 is under.
        QTest::newRow("whole-number limits as the dialogs read them")
            << limits(
                   true,
                   FilterSettings::limitFromText("20000", FilterSettings::LimitForm::WholeNumber),
                   true,
                   FilterSettings::limitFromText("20", FilterSettings::LimitForm::WholeNumber),
                   true)
            << QStringList{"20000:1", "20000.5:1", "20:1", "19.5:1"}
            << QStringList{"20000:1", "20:1"} << 1 << 1 << 0;
        // "20000.5" read as a whole number gives an upper limit of 0. Only 0 passes; 0.5 and 100
        // are over.
        QTest::newRow("a decimal upper limit read as a whole number is 0")
            << limits(
                   true,
                   FilterSettings::limitFromText("20000.5", FilterSettings::LimitForm::WholeNumber),
                   false, 0, false)
            << QStringList{"0:1", "0.5:1", "100:1"} << QStringList{"0:1"} << 2 << 0 << 0;
    }

    void filtersAList()
    {
        QFETCH(FilterSettings, settings);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, kept);

        const FrequencyFilter filter = run(settings, entries);
        QCOMPARE(filter.steps(), kept);
        QTEST(filter.counts().overRange, "over");
        QTEST(filter.counts().underRange, "under");
        QTEST(filter.counts().duplicates, "duplicates");
    }

    // The set beside the list must give exactly what a scan of the list gives.
    void duplicateTestMatchesAListScan()
    {
        QStringList entries;
        // A fixed-seed linear congruential generator produces the same 3000 entries on every run.
        // f is 0..399, multiples of 7 get ".0" appended, and the run time is 1000, 2000 or 3000.
        quint32 seed = 12345;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int f = int(seed >> 16) % 400;
            // Some values written two ways, some run times shared.
            entries << QStringLiteral("%1%2:%3")
                           .arg(f)
                           .arg(f % 7 == 0 ? ".0" : "")
                           .arg(1000 * (1 + int(seed >> 8) % 3));
        }
        QStringList naive;
        int naiveDuplicates = 0;
        // A quadratic scan of the list serves as the reference for which entries are kept and how
        // many duplicates there are.
        for (const QString &e : entries) {
            if (naive.contains(e))
                ++naiveDuplicates;
            else
                naive << e;
        }
        // Limits off and duplicate removal on, so duplicates are the only reason for rejection.
        const FrequencyFilter filter = run(limits(false, 0, false, 0, true), entries);
        QCOMPARE(filter.steps(), naive);
        QCOMPARE(filter.counts().duplicates, naiveDuplicates);
        // Makes sure the data really holds duplicates, so the comparison cannot pass trivially.
        QVERIFY(naiveDuplicates > 0);
    }

    void clearStartsAfresh()
    {
        // The upper limit is 100: one 50:1 is a duplicate and 500:1 is over.
        FrequencyFilter filter = run(limits(true, 100, false, 0, true), {"50:1", "50:1", "500:1"});
        QCOMPARE(filter.counts().duplicates, 1);
        filter.clear();
        QVERIFY(filter.steps().isEmpty());
        QCOMPARE(filter.counts().duplicates, 0);
        QCOMPARE(filter.counts().overRange, 0);
        // After clear, an entry seen before is kept again, so clear also forgets the seen entries.
        QCOMPARE(filter.offer(50, "50:1"), FrequencyFilter::Verdict::Kept);
    }

    void takesTheMainWindowsValues()
    {
        AppSettings app;
        app.UseHPF = true;
        app.HPFValue = 20000.5;
        app.UseLPF = false;
        app.LPFValue = 19.5;
        app.UseSHS = true;
        // The values are copied exactly: 20000.5 and 19.5 survive with no whole-number rounding.
        const FilterSettings s = FilterSettings::from(app);
        QVERIFY(s.useHPF && !s.useLPF && s.useSHS);
        QCOMPARE(s.hpfValue, 20000.5);
        QCOMPARE(s.lpfValue, 19.5);
    }

    void readsTheSettingsFile_data()
    {
        QTest::addColumn<QString>("hpf");
        QTest::addColumn<QString>("lpf");
        QTest::addColumn<int>("form");
        QTest::addColumn<double>("expectedHpf");
        QTest::addColumn<double>("expectedLpf");

        const int decimal = int(FilterSettings::LimitForm::Decimal);
        const int whole = int(FilterSettings::LimitForm::WholeNumber);
        QTest::newRow("defaults, decimal") << "20000"
                                           << "20" << decimal << 20000.0 << 20.0;
        QTest::newRow("defaults, whole") << "20000"
                                         << "20" << whole << 20000.0 << 20.0;
        QTest::newRow("fractions, decimal") << "20000.5"
                                            << "19.75" << decimal << 20000.5 << 19.75;
        QTest::newRow("fractions, whole") << "20000.5"
                                          << "19.75" << whole << 0.0 << 0.0;
        // Not numbers: the default limits, never 0 Hz.
        QTest::newRow("not numbers") << "high"
                                     << "" << decimal << 20000.0 << 20.0;
    }

    void readsTheSettingsFile()
    {
        QFETCH(QString, hpf);
        QFETCH(QString, lpf);
        QFETCH(int, form);

        home.programFolder();
        const QString path = SettingsFile::path();
        QFile::remove(path);
        {
            QSettings ini(path, QSettings::IniFormat);
            // The flags are written as text, the way the file holds them.
            ini.setValue("Settings/UseHPF", "true");
            ini.setValue("Settings/HPFValue", hpf);
            ini.setValue("Settings/UseLPF", "false");
            ini.setValue("Settings/LPFValue", lpf);
            // UseSHS missing: reads as its default.
        }
        const auto ini = SettingsFile::open();
        const FilterSettings s = FilterSettings::read(*ini, FilterSettings::LimitForm(form));
        QCOMPARE(s.useHPF, true);
        QCOMPARE(s.useLPF, false);
        // UseSHS is missing from the file yet reads true, which shows its default.
        QCOMPARE(s.useSHS, true);
        QTEST(s.hpfValue, "expectedHpf");
        QTEST(s.lpfValue, "expectedLpf");
    }
};

QTEST_GUILESS_MAIN(TestFrequencyFilter)
#include "test_frequencyfilter.moc"
