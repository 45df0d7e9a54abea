#include "FrequencyRow.h"

#include <QLocale>

#include <cmath>
#include <limits>

QString FrequencyRowCheck::CommaToPointHpr(const QString &PlainTextFrequency)
{
    QString text = PlainTextFrequency;
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

double FrequencyRowCheck::frequencyValue(const QString &frequencyText)
{
    // The C locale reads "." only and refuses group separators, so "1,000"
    // (now "1.000") is one hertz and "1.000.5" is no number at all.
    bool ok = false;
    const double value = QLocale::c().toDouble(CommaToPointHpr(frequencyText).trimmed(), &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

FrequencyRowCheck::Outcome FrequencyRowCheck::check(const QString &frequencyText,
                                                    const QString &runTimeText, FrequencyRow *row)
{
    if (frequencyText.isEmpty() || runTimeText.isEmpty())
        return Ignored;

    bool minutesOk = false;
    qint64 minutes = QLocale::c().toLongLong(runTimeText.trimmed(), &minutesOk);
    if (!minutesOk)
        minutes = 0;
    if (minutes > LongestRunTimeMinutes || minutes < 0)
        return RunTimeOutOfFrame;

    const double frequency = frequencyValue(frequencyText);
    // NaN and infinities fail both comparisons, so test for the good range.
    if (!(frequency >= LowestFrequency && frequency <= HighestFrequency))
        return FrequencyOutOfRange;
    if (frequency == RefusedFrequency)
        return GhostFrequency;

    if (row) {
        const qint64 ms = RowTime::MinToMs(minutes);
        row->frequency = CommaToPointHpr(frequencyText);
        // The minutes as typed ("03" stays "03:00"); loaded rows are written
        // from their milliseconds instead.
        row->runTime = runTimeText + QStringLiteral(":00");
        row->machineTime = QString::number(ms);
    }
    return Accepted;
}

QString RowTime::CalcMinutesFromMS(qint64 msecs)
{
    const qint64 withinHour = msecs % 3600000;
    return QString::number(withinHour / 60000) + QLatin1Char(':') +
           QStringLiteral("%1").arg((withinHour % 60000) / 1000, 2, 10, QLatin1Char('0'));
}

qint64 RowTime::MinToMs(qint64 Minutes)
{
    return Minutes * 60000;
}
