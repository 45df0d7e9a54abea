#pragma once

#include <QString>

// One step of a therapy as the editor's table holds it: the frequency text as
// typed (with "." as separator), the run time as shown (the typed minutes and
// ":00" for a new row, m:ss for a loaded one) and in milliseconds.
struct FrequencyRow
{
    QString frequency;
    QString runTime;
    QString machineTime;
};

// What the editor's Add button makes of the two entry fields.
class FrequencyRowCheck
{
public:
    enum Outcome
    {
        Ignored,             // a field is empty: nothing happens, nothing is shown
        RunTimeOutOfFrame,   // more than 30 minutes (or fewer than none)
        FrequencyOutOfRange, // below 1 Hz, above 50000 Hz or no number at all
        GhostFrequency,      // 18.98 Hz, which the program refuses to play
        Accepted
    };

    static constexpr double LowestFrequency = 1.0;
    static constexpr double HighestFrequency = 50000.0;
    static constexpr int LongestRunTimeMinutes = 30;
    static constexpr double RefusedFrequency = 18.98;

    // Checks in the order the user is told about them: run time first, then
    // the range, then the refused frequency. `row` is filled when accepted.
    static Outcome check(const QString &frequencyText, const QString &runTimeText,
                         FrequencyRow *row = nullptr);

    // The frequency as the user meant it: "," and "." both separate decimals,
    // whatever the system's number format.
    static QString CommaToPointHpr(const QString &PlainTextFrequency);
    // The typed frequency read as a number, NaN when it is none.
    static double frequencyValue(const QString &frequencyText);
};

// Time texts of the editor's rows.
namespace RowTime {
// Minutes and two-digit seconds within the hour: 180000 -> "3:00", 3750000 -> "2:30".
QString CalcMinutesFromMS(qint64 msecs);
qint64 MinToMs(qint64 Minutes);
} // namespace RowTime
