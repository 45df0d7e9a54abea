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
        QTest::newRow("fifth, no leading zero") << QDate(2026, 12, 5) << english << "5"
                                                << "Dec"
                                                << "2026";
        QTest::newRow("twenty-third") << QDate(2027, 3, 23) << english << "23"
                                      << "Mar"
                                      << "2027";
        QTest::newRow("first of January") << QDate(2027, 1, 1) << english << "1"
                                          << "Jan"
                                          << "2027";
        QTest::newRow("month name of the locale") << QDate(2026, 12, 5) << QLocale(QLocale::French)
                                                  << "5" << QString::fromUtf8("déc.") << "2026";
        QTest::newRow("four-digit year") << QDate(999, 6, 9) << english << "9"
                                         << "Jun"
                                         << "0999";
    }
    void formsTheStoredTexts()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, locale);
        const AppointmentDate d = AppointmentDate::of(date, locale);
        QTEST(d.day, "day");
        QTEST(d.month, "month");
        QTEST(d.year, "year");
    }

    void sameDateSameTexts()
    {
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QVERIFY(AppointmentDate::of(QDate(2026, 12, 5), english) ==
                AppointmentDate::of(QDate(2026, 12, 5), english));
        QVERIFY(!(AppointmentDate::of(QDate(2026, 12, 5), english) ==
                  AppointmentDate::of(QDate(2027, 12, 5), english)));
    }
};

QTEST_GUILESS_MAIN(TestAppointmentDate)
#include "test_appointmentdate.moc"
