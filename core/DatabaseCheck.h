#pragma once

#include <QString>

// Checks that a database file is what the program expects before anything
// writes to it or derives from it (a snapshot, an upgrade, an import, a
// restore). SQLite opens almost any file lazily, so a damaged register would
// otherwise look like a new, empty one and be damaged further.
//
//     const DatabaseCheck::Result r = DatabaseCheck::clientRegister(path);
//     if (!r.usable())
//         show(tr("%1 cannot be used: %2").arg(path, r.problem));
//
// Each check opens the file on a connection of its own (never the default
// one), runs SQLite's quick integrity check and looks for the tables and
// columns that the program's readers rely on, then closes the connection.
// The file is never created and never changed, with one exception: with
// Access::ReadWrite, SQLite may finish recovering from a crash (roll back a
// leftover journal), as any later open of that file would.
namespace DatabaseCheck {

enum class Access
{
    ReadOnly, // files from outside: an import, a snapshot, a downloaded library
    // The program's own live files on its local disk: a leftover journal is
    // rolled back, and the file is read mapped into memory (faster).
    ReadWrite
};

enum class Status
{
    Usable,
    Missing,      // no file of that name
    NotAFile,     // a folder or something else in its place
    Empty,        // a file of 0 bytes
    NotADatabase, // not an SQLite database at all
    Damaged,      // an SQLite database that fails the integrity check
    Locked,       // held by another program for longer than the wait
    WrongTables,  // a database without the expected tables or columns
    Unreadable    // any other reason it cannot be opened or read
};

struct Result
{
    Status status = Status::Unreadable;
    // What is wrong, one sentence for the user (empty when usable); SQLite's
    // own words follow in brackets where it gave any.
    QString problem;

    bool usable() const { return status == Status::Usable; }
};

// How long a check waits for a file that another program holds locked.
constexpr int DefaultLockWaitMs = 2000;

// The client register (clients.zvdb or a copy of it): a Clients table whose
// first twelve columns are the register's, in order (the queue title column
// and the queue table may be missing: the upgrade adds them).
Result clientRegister(const QString &path, Access access = Access::ReadOnly,
                      int lockWaitMs = DefaultLockWaitMs);

// The therapy library (iX.zvdb or an update of it): Medical with its six
// columns in order, and RifeSeq with DOCID, Frequancy and RunTime.
Result library(const QString &path, Access access = Access::ReadOnly,
               int lockWaitMs = DefaultLockWaitMs);

} // namespace DatabaseCheck
