/*
 * Defines fsync for the whole process: each call notes the file's path, calls the test's watcher,
 * then fails with the test's error code or makes the real sync through syscall. A mutex guards the
 * log and both callbacks; fsync copies the callbacks under the lock and calls them after releasing
 * it, so a callback may itself call the SyncLog functions without deadlock.
 */
#include "SyncLog.h"

#include "OpenFilePath.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <climits>
#include <cstdio>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

QMutex mutex;
QStringList synced;
std::function<void(const QString &)> watcher;
std::function<int(const QString &)> failure;

} // namespace

extern "C" int fsync(int fd)
{
    // The path is resolved before locking, outside the guarded section.
    const QString path = openFilePath(fd);
    std::function<void(const QString &)> watch;
    std::function<int(const QString &)> fail;
    {
        QMutexLocker lock(&mutex);
        synced << path;
        watch = watcher;
        fail = failure;
    }
    if (watch)
        watch(path);
    if (const int code = fail ? fail(path) : 0) {
        errno = code;
        return -1;
    }
    // Going through syscall rather than the library's fsync keeps the call from coming back into
    // this function.
    return int(::syscall(SYS_fsync, fd));
}

namespace SyncLog {

QStringList paths()
{
    QMutexLocker lock(&mutex);
    return synced;
}

void clear()
{
    QMutexLocker lock(&mutex);
    synced.clear();
}

void setWatcher(std::function<void(const QString &path)> newWatcher)
{
    QMutexLocker lock(&mutex);
    watcher = std::move(newWatcher);
}

void setFailure(std::function<int(const QString &path)> newFailure)
{
    QMutexLocker lock(&mutex);
    failure = std::move(newFailure);
}

} // namespace SyncLog
