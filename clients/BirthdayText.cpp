/*
 * Converts between stored birthday texts and dates; loaded must run after a record is shown, so
 * forSave can hand back the stored text untouched.
 */
#include "BirthdayText.h"

QDate BirthdayText::parse(const QString &stored, const QLocale &locale,
                          const QString &displayFormat)
{
    QDate date = locale.toDate(stored, displayFormat);
    if (!date.isValid())
        date = QDate::fromString(stored, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        date = QDate::fromString(stored, Qt::ISODate);
    return date;
}

void BirthdayText::loaded(const QString &stored, const QDate &shown)
{
    storedText = stored;
    shownAfterLoad = shown;
    fromRecord = true;
}

QString BirthdayText::forSave(const QDate &date, const QString &displayed) const
{
    // Before any loaded call fromRecord is false, so a new client always gets the displayed text.
    if (fromRecord && date == shownAfterLoad)
        return storedText;
    return displayed;
}
