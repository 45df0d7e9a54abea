/*
 * Converts a QDate into the day, month and year texts that appointments are stored under, and back
 * again. The month is matched by the locale's short name, so reading back needs the locale the
 * texts were written in.
 */
#include "AppointmentDate.h"

AppointmentDate AppointmentDate::of(const QDate &date, const QLocale &locale)
{
    AppointmentDate d;
    d.day = QString::number(date.day());
    d.month = locale.monthName(date.month(), QLocale::ShortFormat);
    d.year = QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    return d;
}

QDate AppointmentDate::toDate(const QLocale &locale) const
{
    bool dayOk = false;
    bool yearOk = false;
    const int dayNumber = day.toInt(&dayOk);
    const int yearNumber = year.toInt(&yearOk);
    // A year text that is not four characters long, such as "26", names no date here.
    if (!dayOk || !yearOk || year.size() != 4)
        return QDate();
    for (int m = 1; m <= 12; ++m) {
        if (locale.monthName(m, QLocale::ShortFormat) == month)
            return QDate(yearNumber, m, dayNumber); // invalid for a day the month lacks
    }
    return QDate();
}
