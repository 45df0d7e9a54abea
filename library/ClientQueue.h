#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One library record as both tables of the queue dialog show it.
struct QueueRow
{
    QString DOCID;
    QString ItemCode;
    QString ScientificName;
    QString CommonName;
    QString TotalTime; // a time text
};

// The title of a client's queue: refused when empty or exactly "None",
// "none" or "0" (case matters, so "NONE" is a title).
namespace QueueTitle {
bool isAcceptable(const QString &title);
// The stored title as the dialog shows it: "None" stands for no title.
QString forDisplay(const QString &stored);
} // namespace QueueTitle

// A client's queue in the client database and the library records it refers
// to. Every call opens its database on the default connection and closes it
// before it returns; the client database is closed before the library opens.
namespace ClientQueue {

struct Stored
{
    QString title;          // as the dialog shows it ("None" reads as empty)
    QStringList therapyIds; // TherapyID texts in queue order
};

// The client's title and queued ids; empty when the client database cannot
// be opened (one retry) or the client has none.
Stored loadStored(const QString &clientId);

// The library records of the ids, in their order; an id without a record
// adds no row, and the rows after it follow without a gap.
QVector<QueueRow> libraryRows(const QStringList &therapyIds);

// Every record of the library ordered by item code; nothing when the
// library cannot be opened.
QVector<QueueRow> allTherapies(bool *opened = nullptr);

enum class Outcome
{
    Saved,
    CannotOpen,     // the client database cannot be opened
    UnknownClient,  // empty id, or no Clients row has it
    StatementFailed // rolled back: title and queue stay as they were
};

// Sets the client's title and replaces its queue with therapyIds, in order,
// in one transaction.
Outcome save(const QString &clientId, const QString &title, const QStringList &therapyIds,
             QString *error = nullptr);

} // namespace ClientQueue
