#pragma once

#include <QSqlDatabase>
#include <QString>

#include <sys/resource.h>

// Files in the states that real damage leaves them in, for tests that a damaged
// file is named and left alone. Every builder writes a real SQLite file with
// the program's own table statements first where the damage needs one.
namespace DamagedFiles {

enum class Kind
{
    Truncated,   // a register cut off in the middle
    DamagedPage, // a register of full length whose one page in the middle is garbage
    RandomBytes, // no database at all
    ZeroLength,
    WrongTables, // a sound database without a Clients table (a library)
    Folder       // a folder in the file's place
};

// A sound client register with `clients` clients (each with a photo, so the
// file spans many pages) and a queue row each.
bool writeRegister(const QString &path, int clients = 40);

// Replaces whatever is at path by a damaged file of that kind.
bool write(const QString &path, Kind kind);

// Leaves the register at path as a crash half-way through a commit does: the
// file holds pages of an unfinished change (every first name set to
// "Unfinished") and a journal beside it that undoes them. A plain copy of the
// file alone is then not the register SQLite shows.
bool leaveHotJournal(const QString &path);

// Holds an exclusive lock on a database, as another program writing to it
// would, until it is destroyed.
class Lock
{
public:
    explicit Lock(const QString &path);
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    bool isHeld() const { return held; }

private:
    QString connection;
    bool held = false;
};

} // namespace DamagedFiles

// Makes every write of this process fail beyond `bytes` bytes per file, as a
// full disk does, until it is destroyed (the file-size limit, with its signal
// ignored, so the write returns an error instead of ending the test).
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};
