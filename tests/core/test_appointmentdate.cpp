/*
 * Tests that AppointmentDate turns a QDate into three stored texts and reads such texts back,
 * under a given locale or the default one. AppointmentDate::of builds the day, month and year
 * texts. toDate parses texts with a locale and gives an invalid QDate when they do not form a
 * date. The data functions feed rows through QFETCH and QTEST, so each row names its case and its
 * expected result. One test changes the process-wide default locale and restores it before
 * comparing.
 */
#include "AppointmentDate.h"
#include "TempHome.h"

#include <QtTest>

class TestAppointmentDate : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void formsTheStoredTexts_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The day is written without a leading zero and the month as the locale's short month
        // name, so 5 December 2026 under US English becomes "5", "Dec", "2026".
        QTest::newRow("fifth, no leading zero") << QDate(2026, 12, 5) << english << "5"
                                                << "Dec"
                                                << "2026";
        QTest::newRow("twenty-third") << QDate(2027, 3, 23) << english << "23"
                                      << "Mar"
                                      << "2027";
        QTest::newRow("first of January") << QDate(2027, 1, 1) << english << "1"
                                          << "Jan"
                                          << "2027";
        // Under French the short month name carries its own punctuation, showing that the month
        // text comes from the locale and not from a fixed English list.
        QTest::newRow("month name of the locale") << QDate(2026, 12, 5) << QLocale(QLocale::French)
                                                  << "5" << QString::fromUtf8("déc.") << "2026";
        // The year is padded to four digits: year 999 is stored as "0999".
        QTest::newRow("four-digit year") << QDate(999, 6, 9) << english << "9"
                                         << "Jun"
                                         << "0999";
    }
    void formsTheStoredTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, locale);
        // Only the three text fields are compared, so the row checks exactly what would be stored.
        const AppointmentDate d = AppointmentDate::of(date, locale);
        QTEST(d.day, "day");
        QTEST(d.month, "month");
        QTEST(d.year, "year");
    }

    void readsTheTextsBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QDate>("date");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // Taken from the locale at run time, so the row follows whatever short name the German
        // locale gives.
        const QString dec = german.monthName(12, QLocale::ShortFormat);
        QTest::newRow("English") << english << "5"
                                 << "Dec"
                                 << "2026" << QDate(2026, 12, 5);
        QTest::newRow("German") << german << "5" << dec << "2026" << QDate(2026, 12, 5);
        QTest::newRow("C") << QLocale::c() << "23"
                           << "Mar"
                           << "2027" << QDate(2027, 3, 23);
        // A leading zero in the day is accepted when reading, though forming never writes one.
        QTest::newRow("leading zero") << english << "05"
                                      << "Dec"
                                      << "2026" << QDate(2026, 12, 5);
        // Each row expecting QDate() must be rejected: an English month under German, a long month
        // name, 31 February, a day in words, a two-digit year and all-empty texts.
        QTest::newRow("month of another locale") << german << "5"
                                                 << "Dec"
                                                 << "2026" << QDate();
        QTest::newRow("long month name") << english << "5"
                                         << "December"
                                         << "2026" << QDate();
        QTest::newRow("no such day") << english << "31"
                                     << "Feb"
                                     << "2026" << QDate();
        QTest::newRow("day not a number") << english << "five"
                                          << "Dec"
                                          << "2026" << QDate();
        QTest::newRow("year not four digits") << english << "5"
                                              << "Dec"
                                              << "26" << QDate();
        QTest::newRow("empty") << english << ""
                               << ""
                               << "" << QDate();
    }
    void readsTheTextsBack()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        // Built directly from three texts, as if read from storage, without going through of.
        const AppointmentDate texts{day, month, year};
        QTEST(texts.toDate(locale), "date");
    }

    void formsAndReadsWithTheDefaultLocale()
    {
        const QLocale previous;
        // The default locale is process-wide state, so the earlier one is kept in previous.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const AppointmentDate d = AppointmentDate::of(QDate(2026, 3, 5));
        const QDate back = d.toDate();
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // otherwise leave German as the default for every later test.
        QLocale::setDefault(previous);
        QCOMPARE(d.month, QLocale(QLocale::German).monthName(3, QLocale::ShortFormat));
        QCOMPARE(back, QDate(2026, 3, 5));
    }

    void sameDateSameTexts()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QVERIFY(AppointmentDate::of(QDate(2026, 12, 5), english) ==
                AppointmentDate::of(QDate(2026, 12, 5), english));
        // Inequality is checked by negating ==, so only operator== is exercised; dates one year
        // apart must give different texts.
        QVERIFY(!(AppointmentDate::of(QDate(2026, 12, 5), english) ==
                  AppointmentDate::of(QDate(2027, 12, 5), english)));
    }
};

QTEST_GUILESS_MAIN(TestAppointmentDate)
#include "test_appointmentdate.moc"
