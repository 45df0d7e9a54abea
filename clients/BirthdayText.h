#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The client's birthday is stored as the text the dialog's date edit shows,
// in the short date format of the locale in force when it was saved. The
// text goes back into a date for editing, and an unchanged date keeps the
// stored text, so that opening and saving a record never alters a birthday
// (short formats can drop the century, and a register may have been written
// under another locale).
class BirthdayText
{
public:
    // The date of a stored text: read with the date edit's display format
    // first, then as "yyyy/MM/dd", then as an ISO date. Invalid when none
    // fits.
    static QDate parse(const QString &stored, const QLocale &locale, const QString &displayFormat);

    // Remembers the stored text and the date the date edit showed after it
    // was loaded.
    void loaded(const QString &stored, const QDate &shown);

    // The text to store: the one loaded when the date is the one shown after
    // loading, else what the date edit displays now.
    QString forSave(const QDate &date, const QString &displayed) const;

private:
    QString storedText;
    QDate shownAfterLoad;
    bool fromRecord = false;
};
