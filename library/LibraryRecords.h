#pragma once

#include "QueueCompiler.h"

#include <QString>
#include <QVector>

#include <optional>

// One therapy of the library as the editor loads and saves it: the Medical
// record (by position DOCID, ItemCode, ScientificName, CommonName,
// Description, TotalTime) and its RifeSeq rows in playing order.
struct TherapyRecord
{
    QString DOCID; // decimal text; empty for a therapy not yet in the library
    QString ItemCode;
    QString ScientificName;
    QString CommonName;
    QString Description;
    QString TotalTime;
    QVector<TherapyStep> steps; // Frequancy as typed, RunTime in milliseconds
};

// Reading and writing therapies of the library "iX.zvdb" in the program
// folder. Each call opens the library on the default connection and closes it
// before it returns. A save replaces the record and its rows in one
// transaction, so a failure leaves the therapy as it was.
namespace LibraryRecords {

enum class Outcome
{
    Done,
    CannotOpen,     // the library file is missing or cannot be opened
    NoRecord,       // no Medical row has the key (or the key is empty)
    StatementFailed // a statement failed; everything it began was rolled back
};

// The item code of the therapy added last (the highest DOCID, not the highest
// code); an empty text when the library holds none, nothing when the library
// cannot be read.
std::optional<QString> newestItemCode();

// Fills record with the therapy whose DOCID is docId.
Outcome load(const QString &docId, TherapyRecord &record);

// Writes the record's five values over the Medical row of record.DOCID and
// replaces its RifeSeq rows with record.steps, in order.
Outcome update(const TherapyRecord &record, QString *error = nullptr);

// Inserts a new Medical row and record.steps under the key the database
// assigns, which is written to record.DOCID when the whole insert succeeded.
Outcome insert(TherapyRecord &record, QString *error = nullptr);

// Deleting a therapy: its RifeSeq and Medical rows go in one transaction, then
// its rows in every client's queue. Nothing is deleted when the library step
// fails; when only the queue step fails, the therapy has left the library and
// the queues keep rows that every queue reader skips.
enum class Deletion
{
    Deleted,
    NotDeleted,  // library missing, empty key or a failed statement
    QueuesKeptIt // gone from the library, but the client database refused
};
Deletion deleteTherapy(const QString &docId, QString *error = nullptr);

} // namespace LibraryRecords
