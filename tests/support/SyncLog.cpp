#include "SyncLog.h"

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

QString pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

} // namespace

extern "C" int fsync(int fd)
{
    const QString path = pathOf(fd);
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
