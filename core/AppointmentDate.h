#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// How an appointment's calendar date is stored and looked up: the day of the
// month without a leading zero, the abbreviated month name of the locale and
// the four-digit year. The scheduler writes these texts and the main window
// finds today's appointments by them, so both must form them here.
struct AppointmentDate
{
    QString day;   // "5", not "05"
    QString month; // "Dec" on an English system
    QString year;  // "2026"

    static AppointmentDate of(const QDate &date, const QLocale &locale = QLocale::system());

    bool operator==(const AppointmentDate &other) const
    {
        return day == other.day && month == other.month && year == other.year;
    }
};
