#include "QueueCompiler.h"

#include "Database.h"
#include "SequenceEntry.h"
#include "TimeText.h"

#include <QVariant>

namespace {

QString sequenceEntry(const TherapyStep &step)
{
    return step.frequency + QLatin1Char(':') + step.runTime;
}

// The run time exactly as the engine will read it from the entry, so the
// total matches what plays. When neither text holds a ":", field 1 of the
// entry is the run-time text itself, read the same way without splitting.
qint64 runTime(const TherapyStep &step, const QString &entry)
{
    if (step.frequency.contains(QLatin1Char(':')) || step.runTime.contains(QLatin1Char(':')))
        return SequenceEntry::parse(entry).runTime;
    return step.runTime.toInt(nullptr, 10);
}

} // namespace

LibraryStepReader::LibraryStepReader(const QSqlDatabase &library)
    : medical(library), rifeSeq(library)
{
    medical.setForwardOnly(true);
    rifeSeq.setForwardOnly(true);
    medical.prepare(
        QStringLiteral("SELECT DOCID FROM Medical WHERE DOCID = ? ORDER BY ItemCode ASC"));
    // Ordered by the table's row key: the order in which the rows were stored.
    rifeSeq.prepare(QStringLiteral(
        "SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ? ORDER BY rowid ASC"));
}

bool LibraryStepReader::read(const QString &therapyId, QVector<TherapyStep> &steps)
{
    steps.clear();
    medical.bindValue(0, therapyId);
    if (!medical.exec() || !medical.next()) {
        medical.finish();
        return false;
    }
    const QString docId = medical.value(0).toString();
    medical.finish();

    rifeSeq.bindValue(0, docId);
    if (!rifeSeq.exec())
        return false;
    while (rifeSeq.next())
        steps.append({rifeSeq.value(0).toString(), rifeSeq.value(1).toString()});
    rifeSeq.finish();
    return true;
}

QStringList readClientQueue(const QSqlDatabase &clients, const QString &clientId)
{
    QStringList ids;
    QSqlQuery q(clients);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT TherapyID FROM ClientsTherapyQueList "
                                  "WHERE ClientID = ? ORDER BY HiveID ASC")))
        return ids;
    q.bindValue(0, clientId);
    if (!q.exec())
        return ids;
    while (q.next())
        ids.append(q.value(0).toString());
    return ids;
}

CompiledQueue compileQueue(const QStringList &therapyIds, const TherapyReader &readTherapy,
                           const FilterSettings &settings)
{
    CompiledQueue result;
    FrequencyFilter filter(settings);
    QVector<TherapyStep> steps;
    for (const QString &id : therapyIds) {
        if (!readTherapy(id, steps))
            continue;
        ++result.therapiesFound;
        for (const TherapyStep &step : steps) {
            const QString entry = sequenceEntry(step);
            if (filter.offer(FrequencyFilter::frequencyValue(step.frequency), entry) ==
                FrequencyFilter::Verdict::Kept)
                result.totalMs = saturatingAdd(result.totalMs, runTime(step, entry));
        }
    }
    result.counts = filter.counts();
    result.steps = filter.takeSteps();
    return result;
}

CompiledQueue compileQueue(const QStringList &therapyIds, const QSqlDatabase &library,
                           const FilterSettings &settings)
{
    // One read transaction for the whole queue: SQLite then locks and checks
    // the file once instead of once per statement, and every therapy is read
    // from the same state of the library.
    QSqlDatabase db = library;
    const bool ownTransaction = db.transaction();
    CompiledQueue compiled;
    {
        LibraryStepReader reader(library);
        compiled = compileQueue(
            therapyIds,
            [&reader](const QString &id, QVector<TherapyStep> &steps) {
                return reader.read(id, steps);
            },
            settings);
    }
    if (ownTransaction)
        db.rollback();
    return compiled;
}

CompiledQueue compileFromLibrary(const QStringList &therapyIds, const FilterSettings &settings,
                                 const QString &libraryPath)
{
    // A second attempt, as the compilation has always made one; the first
    // connection is removed before the second is added.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Database library(libraryPath);
        if (library.isOpen())
            return compileQueue(therapyIds, library.handle(), settings);
    }
    CompiledQueue nothing;
    nothing.libraryOpened = false;
    return nothing;
}
