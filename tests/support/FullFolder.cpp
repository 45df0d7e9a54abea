#include "FullFolder.h"

#include "OpenFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QMutex mutex;
QString full; // with a trailing "/"; empty: no folder is full
bool refused = false;
// Whether a folder is full: looked at first, without the lock, by every write
// of the process (also those made before the values above exist).
std::atomic<bool> active{false};

// Whether a write of count bytes to fd is refused; the caller then sets errno.
bool refuses(int fd, size_t count)
{
    if (!active.load())
        return false;
    QMutexLocker lock(&mutex);
    if (full.isEmpty() || count == 0 || !openFilePath(fd).startsWith(full))
        return false;
    refused = true;
    return true;
}

} // namespace

extern "C" ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    if (refuses(fd, count)) {
        errno = ENOSPC;
        return -1;
    }
    return ssize_t(::syscall(SYS_pwrite64, fd, buffer, count, offset));
}

// What QFile writes with.
extern "C" ssize_t write(int fd, const void *buffer, size_t count)
{
    if (refuses(fd, count)) {
        errno = ENOSPC;
        return -1;
    }
    return ssize_t(::syscall(SYS_write, fd, buffer, count));
}

FullFolder::FullFolder(const QString &folder)
{
    QMutexLocker lock(&mutex);
    // The system names an open file by its real path.
    full = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    refused = false;
    active = true;
}

FullFolder::~FullFolder()
{
    QMutexLocker lock(&mutex);
    active = false;
    full.clear();
}

bool FullFolder::refusedAWrite() const
{
    QMutexLocker lock(&mutex);
    return refused;
}
