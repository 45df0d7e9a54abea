#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// How an appointment's calendar date is stored and looked up: the day of the
// month without a leading zero, the abbreviated month name of the locale and
// the four-digit year. The scheduler writes these texts, its calendar reads
// them back and the main window finds today's appointments by them, so all
// must form them here.
//
// The locale is the application's default one, which is the system locale
// unless a default was set (tests set one).
struct AppointmentDate
{
    QString day;   // "5", not "05"
    QString month; // "Dec" on an English system
    QString year;  // "2026"

    static AppointmentDate of(const QDate &date, const QLocale &locale = QLocale());

    // The date these texts name, read back the way they were formed; an
    // invalid date when they name none (a month name the locale does not
    // know, e.g. after the locale changed).
    QDate toDate(const QLocale &locale = QLocale()) const;

    bool operator==(const AppointmentDate &other) const
    {
        return day == other.day && month == other.month && year == other.year;
    }
};
