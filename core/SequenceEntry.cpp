#include "SequenceEntry.h"

#include <QStringList>

SequenceEntry SequenceEntry::parse(const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    SequenceEntry step;
    // QString reads numbers in the C locale, so "." is the separator whatever
    // the user's locale; a text that is no number reads as 0.
    step.frequency = parts.value(0).toFloat();
    step.runTime = parts.value(1).toInt(nullptr, 10);
    return step;
}

QString SequenceEntry::frequencyText(float frequency)
{
    return QString::number(double(frequency), 'g', 6) + QStringLiteral(" Hz");
}
