#include "SyncLog.h"

#include "OpenFilePath.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <climits>
#include <cstdio>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

QMutex mutex;
QStringList synced;
std::function<void(const QString &)> watcher;

} // namespace

extern "C" int fsync(int fd)
{
    const QString path = openFilePath(fd);
    std::function<void(const QString &)> watch;
    {
        QMutexLocker lock(&mutex);
        synced << path;
        watch = watcher;
    }
    if (watch)
        watch(path);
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

} // namespace SyncLog
