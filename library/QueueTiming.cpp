/*
 * Keeps the queue dialog's two totals. The unfiltered one is a running sum held in each object,
 * changed by adding or subtracting time texts. The filtered one is compiled afresh from the
 * library on each call.
 */
#include "QueueTiming.h"

#include "Database.h"
#include "ProgramFolder.h"
#include "QueueCompiler.h"
#include "SettingsFile.h"
#include "TimeText.h"

#include <QSettings>

#include <memory>

FilterSettings QueueTiming::getSettings()
{
    if (!SettingsFile::exists())
        return FilterSettings();
    const auto ini = SettingsFile::open();
    return FilterSettings::read(*ini, FilterSettings::LimitForm::WholeNumber);
}

void QueueTiming::TimeToMS(const QString &timeText, const QString &operation)
{
    total = ::TimeToMS(total, timeText, operation);
}

qint64 QueueTiming::filteredTotal(const QStringList &therapyIds, const FilterSettings &settings)
{
    // An empty queue returns 0 without opening the library.
    if (therapyIds.isEmpty())
        return 0;
    auto library = std::make_unique<Database>(ProgramFolder::libraryPath());
    if (!library->isOpen()) {
        // The first connection is destroyed before the second is made, so the retry never has two
        // open on the library.
        library.reset();
        library = std::make_unique<Database>(ProgramFolder::libraryPath());
        if (!library->isOpen())
            return 0;
    }
    return compileQueue(therapyIds, library->handle(), settings).totalMs;
}
