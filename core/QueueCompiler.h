#pragma once

#include "FrequencyFilter.h"
#include "ProgramFolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One RifeSeq row as the library returns it, both values as text.
struct TherapyStep
{
    QString frequency;
    QString runTime;
};

// Reads therapies' steps from an open therapy library. The two statements are
// prepared once, so reading a long queue does not prepare them per therapy.
// Destroy the reader before the library's connection is removed.
class LibraryStepReader
{
public:
    explicit LibraryStepReader(const QSqlDatabase &library);

    // Replaces steps with the RifeSeq rows of the Medical record whose DOCID is
    // therapyId, in insertion order. Returns false (steps empty) when there is
    // no such record or a statement fails.
    bool read(const QString &therapyId, QVector<TherapyStep> &steps);

private:
    QSqlQuery medical;
    QSqlQuery rifeSeq;
};

// The TherapyID texts of a client's queue in ClientsTherapyQueList, in the
// order the rows were stored (ascending HiveID); a therapy may occur more than
// once. Empty when the client has no queue or the statement fails.
QStringList readClientQueue(const QSqlDatabase &clients, const QString &clientId);

// A compiled queue: the step list to play, what the filter dropped, and the
// sum of the run times of the kept steps.
struct CompiledQueue
{
    QStringList steps;   // SequenceEntry texts in playing order
    FilterCounts counts; // steps dropped, by cause
    qint64 totalMs = 0;  // summed in 64 bits; clamp where an int must hold it
    // Queued ids that had a library record. The channel panel refreshes its
    // totals and skip counts only when at least one was found.
    int therapiesFound = 0;
    bool libraryOpened = true;
};

// Reads one therapy's steps; false when the library has no record for the id.
using TherapyReader = std::function<bool(const QString &therapyId, QVector<TherapyStep> &steps)>;

// Walks the queue in order and each therapy's steps in order through one
// FrequencyFilter, so a step repeated in a later therapy is a duplicate too.
// Ids without a library record contribute nothing.
CompiledQueue compileQueue(const QStringList &therapyIds, const TherapyReader &readTherapy,
                           const FilterSettings &settings);

// The same, reading the steps from an open library.
CompiledQueue compileQueue(const QStringList &therapyIds, const QSqlDatabase &library,
                           const FilterSettings &settings);

// The whole library side of a compilation: opens the library on the default
// connection (the client database must be closed by then), compiles, closes
// it. When it cannot be opened, libraryOpened is false and nothing is compiled.
CompiledQueue compileFromLibrary(const QStringList &therapyIds, const FilterSettings &settings,
                                 const QString &libraryPath = ProgramFolder::libraryPath());
