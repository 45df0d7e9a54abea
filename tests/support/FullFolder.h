#pragma once

#include <QString>

// A folder whose disk is full, for as long as the object lives: every write
// through write() or pwrite64() into a file under it fails as the system
// fails it on a full disk (ENOSPC), whoever makes it — the program's code, a
// QFile, or a library such as SQLite. Other files are written as usual.
//
// FullFolder.cpp is no library: it defines write() and pwrite64() for the
// whole process, so only the tests that list it among their sources get it,
// and they must export them to the libraries loaded later (the target's
// ENABLE_EXPORTS).
class FullFolder
{
public:
    explicit FullFolder(const QString &folder);
    ~FullFolder();
    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    // Whether a write here has failed for want of room.
    bool refusedAWrite() const;
};
