#pragma once

#include <QString>

// A lock that copies of the program running at the same time take on one
// file: any number may hold it shared, or one alone exclusive. The system
// releases it when its holder ends, however it ends, so a killed copy never
// leaves it taken.
//
// Each FileLock opens the file for itself, and two of them exclude each other
// as two processes would, also within one process.
//
//     FileLock lock(path);
//     if (lock.tryLock(FileLock::Exclusive)) ...   // nobody else holds it
class FileLock
{
public:
    enum Mode
    {
        Shared,
        Exclusive
    };

    // The lock file is created when missing; a link at its name is never
    // followed (no lock can then be had).
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock at once or not at all: false when another holds it in a
    // way that excludes `mode`, or when the lock file cannot be opened.
    bool tryLock(Mode mode);
    // Takes the lock, waiting while another holds it in a way that excludes
    // `mode`. False only when the lock file cannot be opened.
    bool lock(Mode mode);
    void unlock();
    bool isLocked() const { return locked; }
    // Whether the file this lock holds still has a name. A holder that
    // removes the file while it holds the lock leaves the next holder a file
    // without one: false then, and the lock guards nothing anyone can find.
    bool holdsANamedFile() const;

private:
    bool acquire(Mode mode, bool wait);
    bool openFile();
    void closeFile();

    QString path;
    bool locked = false;
#ifdef Q_OS_WIN
    void *handle = nullptr;
#else
    int fd = -1;
#endif
};
