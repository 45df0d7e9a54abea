#include "FileLock.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileLock::FileLock(const QString &path) : path(path) {}

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(Mode mode)
{
    return acquire(mode, false);
}

bool FileLock::lock(Mode mode)
{
    return acquire(mode, true);
}

#ifdef Q_OS_WIN

bool FileLock::openFile()
{
    if (handle)
        return true;
    HANDLE opened = CreateFileW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    handle = opened;
    return true;
}

void FileLock::closeFile()
{
    if (handle)
        CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
}

namespace {

// The byte locked lies far past any data: Windows locks are mandatory, and a
// lock on the file's own bytes would stop every other handle writing them,
// even the one through which SQLite writes the snapshot copy a lock guards.
OVERLAPPED lockedByte()
{
    OVERLAPPED where = {};
    where.Offset = 0xFFFFFFFEu;
    where.OffsetHigh = 0x7FFFFFFFu;
    return where;
}

} // namespace

bool FileLock::acquire(Mode mode, bool wait)
{
    unlock();
    if (!openFile())
        return false;
    DWORD flags = mode == Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (!wait)
        flags |= LOCKFILE_FAIL_IMMEDIATELY;
    OVERLAPPED where = lockedByte();
    locked = LockFileEx(static_cast<HANDLE>(handle), flags, 0, 1, 0, &where);
    if (!locked)
        closeFile();
    return locked;
}

void FileLock::unlock()
{
    if (locked) {
        OVERLAPPED where = lockedByte();
        UnlockFileEx(static_cast<HANDLE>(handle), 0, 1, 0, &where);
    }
    locked = false;
    closeFile();
}

bool FileLock::holdsANamedFile() const
{
    FILE_STANDARD_INFO info = {};
    return locked &&
           GetFileInformationByHandleEx(static_cast<HANDLE>(handle), FileStandardInfo, &info,
                                        sizeof info) &&
           !info.DeletePending && info.NumberOfLinks > 0;
}

#else

bool FileLock::openFile()
{
    if (fd >= 0)
        return true;
    // flock() locks belong to the open file, not to the process: a second
    // FileLock in this process excludes the first as another process would.
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                0666);
    return fd >= 0;
}

void FileLock::closeFile()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool FileLock::acquire(Mode mode, bool wait)
{
    unlock();
    if (!openFile())
        return false;
    int operation = mode == Exclusive ? LOCK_EX : LOCK_SH;
    if (!wait)
        operation |= LOCK_NB;
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    locked = result == 0;
    if (!locked)
        closeFile();
    return locked;
}

void FileLock::unlock()
{
    // Closing the file releases the lock.
    locked = false;
    closeFile();
}

bool FileLock::holdsANamedFile() const
{
    struct stat status = {};
    return locked && ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

#endif
