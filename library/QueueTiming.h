#pragma once

#include "FrequencyFilter.h"

#include <QString>
#include <QStringList>

// The two totals of the queue dialog. The unfiltered total adds up the stored
// run time texts of the queued therapies as rows come and go; the filtered
// total is what a channel would play: the queue compiled again through the
// frequency filter. Both are 64-bit, so long or many texts never wrap.
class QueueTiming
{
public:
    // The filter as the queue dialog reads it: the limits as whole numbers
    // ("20.5" is 0). Without Settings.ini every switch stays off.
    static FilterSettings getSettings();

    // Adds the milliseconds of a time text, or subtracts them when operation
    // is exactly "subtract".
    void TimeToMS(const QString &timeText, const QString &operation);
    void reset() { total = 0; }
    qint64 unfilteredTotal() const { return total; }

    // The run time of the kept steps of the queued ids, compiled from the
    // library (one retry when it does not open; 0 when it never does).
    static qint64 filteredTotal(const QStringList &therapyIds, const FilterSettings &settings);

private:
    qint64 total = 0;
};
