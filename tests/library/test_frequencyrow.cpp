/*
 * Tests the check that turns a typed frequency and run time into a table row, the minutes text
 * shown for a time in milliseconds, and FrequencyValidator. addRow runs each case through
 * FrequencyRowCheck::check and compares the outcome. When the row is accepted, it also compares
 * the row's frequency, run time text and milliseconds. Two tests switch the default QLocale to
 * German and back, to show that a comma and a point read the same in any locale.
 */
#include "FrequencyRow.h"
#include "FrequencyValidator.h"
#include "TempHome.h"

#include <QtTest>

// Lets the Outcome enum be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FrequencyRowCheck::Outcome)

class TestFrequencyRow : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    // The run time is whole minutes: machineTime is minutes × 60000, so "5" gives 300000 and "30"
    // gives 1800000. The run time text is the typed minutes followed by ":00".
    void addRow_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("runTime");
        QTest::addColumn<FrequencyRowCheck::Outcome>("outcome");
        QTest::addColumn<QStringList>("cells");

        const auto ignored = FrequencyRowCheck::Ignored;
        const auto runTime = FrequencyRowCheck::RunTimeOutOfFrame;
        const auto range = FrequencyRowCheck::FrequencyOutOfRange;
        const auto ghost = FrequencyRowCheck::GhostFrequency;
        const auto ok = FrequencyRowCheck::Accepted;

        // An empty field in either column is Ignored, not an error, and fills no row.
        QTest::newRow("empty frequency") << ""
                                         << "3" << ignored << QStringList();
        QTest::newRow("empty run time") << "7.83"
                                        << "" << ignored << QStringList();
        // A comma becomes a point in the stored frequency, but the digits stay as typed, so
        // "727.50" keeps its trailing zero.
        QTest::newRow("comma separator") << "7,83"
                                         << "5" << ok << QStringList{"7.83", "5:00", "300000"};
        QTest::newRow("comma is never a thousands separator")
            << "12,5"
            << "3" << ok << QStringList{"12.5", "3:00", "180000"};
        QTest::newRow("point separator") << "727.50"
                                         << "3" << ok << QStringList{"727.50", "3:00", "180000"};
        // 60000 is also above the frequency's top, yet the outcome is RunTimeOutOfFrame, so the
        // run time decides first; 31 minutes is one past the 30 that pass.
        QTest::newRow("31 minutes before a bad frequency") << "60000"
                                                           << "31" << runTime << QStringList();
        QTest::newRow("30 minutes") << "100"
                                    << "30" << ok << QStringList{"100", "30:00", "1800000"};
        QTest::newRow("0 minutes") << "100"
                                   << "0" << ok << QStringList{"100", "0:00", "0"};
        QTest::newRow("negative minutes") << "100"
                                          << "-1" << runTime << QStringList();
        // The run time column shows the minutes as typed.
        QTest::newRow("leading zero") << "100"
                                      << "03" << ok << QStringList{"100", "03:00", "180000"};
        // A run time that is no number counts as 0 ms, while its text still shows what was typed.
        QTest::newRow("run time no number reads 0") << "100"
                                                    << "x" << ok << QStringList{"100", "x:00", "0"};
        QTest::newRow("50000") << "50000"
                               << "3" << ok << QStringList{"50000", "3:00", "180000"};
        // The top, 50000, passes itself; 50000.01 is refused with either separator.
        QTest::newRow("50000.01") << "50000.01"
                                  << "3" << range << QStringList();
        QTest::newRow("50000,01") << "50000,01"
                                  << "3" << range << QStringList();
        QTest::newRow("1 Hz") << "1"
                              << "3" << ok << QStringList{"1", "3:00", "180000"};
        QTest::newRow("1,00 Hz") << "1,00"
                                 << "3" << ok << QStringList{"1.00", "3:00", "180000"};
        // The bottom, 1, passes itself; anything below it is out of range, as are text, nan and
        // inf.
        QTest::newRow("0.99 Hz") << "0.99"
                                 << "3" << range << QStringList();
        QTest::newRow("0.01 Hz") << "0.01"
                                 << "3" << range << QStringList();
        QTest::newRow("0 Hz") << "0"
                              << "3" << range << QStringList();
        QTest::newRow("negative") << "-5"
                                  << "3" << range << QStringList();
        QTest::newRow("no number") << "abc"
                                   << "3" << range << QStringList();
        QTest::newRow("nan") << "nan"
                             << "3" << range << QStringList();
        QTest::newRow("inf") << "inf"
                             << "3" << range << QStringList();
        // With both separators present the text is refused as out of range rather than read as
        // 1000.5.
        QTest::newRow("two separators") << "1,000.5"
                                        << "3" << range << QStringList();
        // Only 18.98 is refused as a ghost frequency, in every way of writing it; its neighbours
        // 18.97 and 18.99 pass.
        QTest::newRow("18.98") << "18.98"
                               << "3" << ghost << QStringList();
        QTest::newRow("18,98") << "18,98"
                               << "3" << ghost << QStringList();
        QTest::newRow("18.980") << "18.980"
                                << "3" << ghost << QStringList();
        QTest::newRow("18.97") << "18.97"
                               << "3" << ok << QStringList{"18.97", "3:00", "180000"};
        QTest::newRow("18.99") << "18.99"
                               << "3" << ok << QStringList{"18.99", "3:00", "180000"};
    }
    void addRow()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, runTime);
        QFETCH(FrequencyRowCheck::Outcome, outcome);
        QFETCH(QStringList, cells);

        FrequencyRow row;
        // Any outcome but Accepted leaves the row's frequency empty, so a refused or ignored row
        // cannot be taken for a filled one.
        QCOMPARE(FrequencyRowCheck::check(frequency, runTime, &row), outcome);
        if (outcome == FrequencyRowCheck::Accepted)
            QCOMPARE((QStringList{row.frequency, row.runTime, row.machineTime}), cells);
        else
            QVERIFY(row.frequency.isEmpty());
    }

    void sameResultWhateverTheLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FrequencyRow row;
        const auto outcome = FrequencyRowCheck::check("7.83", "5", &row);
        const auto comma = FrequencyRowCheck::check("12,5", "5");
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave German as the default for later tests.
        QLocale::setDefault(previous);
        QCOMPARE(outcome, FrequencyRowCheck::Accepted);
        QCOMPARE(row.frequency, QString("7.83"));
        QCOMPARE(comma, FrequencyRowCheck::Accepted);
    }

    // Only minutes and seconds within the hour are shown: 3750000 ms is one hour, 2 minutes and 30
    // seconds, shown as "2:30", and a whole hour shows "0:00".
    void minutesWithinTheHour_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 minutes") << qint64(180000) << "3:00";
        QTest::newRow("a minute and a half") << qint64(90000) << "1:30";
        QTest::newRow("a whole hour") << qint64(3600000) << "0:00";
        QTest::newRow("an hour and more") << qint64(3750000) << "2:30";
        QTest::newRow("zero") << qint64(0) << "0:00";
    }
    void minutesWithinTheHour()
    {
        QFETCH(qint64, ms);
        QTEST(RowTime::CalcMinutesFromMS(ms), "text");
    }

    // The validator judges what may be typed, not the range: values above the top or below the
    // bottom still pass. A third decimal, a minus sign, letters or an exponent are refused
    // outright.
    void validator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("typeable");
        QTest::newRow("point") << "7.83" << true;
        QTest::newRow("comma") << "7,83" << true;
        QTest::newRow("above the top can be typed") << "50000" << true;
        QTest::newRow("below the bottom can be typed") << "0" << true;
        QTest::newRow("three decimals") << "7.835" << false;
        QTest::newRow("three decimals with a comma") << "1,234" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("minus") << "-1" << false;
        QTest::newRow("exponent") << "1e3" << false;
    }
    void validator()
    {
        QFETCH(QString, input);
        QFETCH(bool, typeable);
        FrequencyValidator validator(2, 21000, 2);
        // Each input is tried under the C and the German locale, so both separators must be
        // typeable in each.
        for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
            QLocale::setDefault(locale);
            int pos = input.size();
            QString text = input;
            const QValidator::State state = validator.validate(text, pos);
            // Reset right after validate and before the comparisons, so a failure cannot leave
            // German as the default.
            QLocale::setDefault(QLocale::c());
            QCOMPARE(state != QValidator::Invalid, typeable);
            // validate must not rewrite the text, for instance by turning a comma into a point.
            QCOMPARE(text, input); // the field keeps what was typed
        }
    }
};

QTEST_GUILESS_MAIN(TestFrequencyRow)
#include "test_frequencyrow.moc"
