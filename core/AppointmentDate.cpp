#include "AppointmentDate.h"

AppointmentDate AppointmentDate::of(const QDate &date, const QLocale &locale)
{
    AppointmentDate d;
    d.day = QString::number(date.day());
    d.month = locale.monthName(date.month(), QLocale::ShortFormat);
    d.year = QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    return d;
}
