#include "FullFolder.h"

#include "OpenFilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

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

} // namespace

extern "C" ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset)
{
    {
        QMutexLocker lock(&mutex);
        if (!full.isEmpty() && count > 0 && openFilePath(fd).startsWith(full)) {
            refused = true;
            errno = ENOSPC;
            return -1;
        }
    }
    return ssize_t(::syscall(SYS_pwrite64, fd, buffer, count, offset));
}

FullFolder::FullFolder(const QString &folder)
{
    QMutexLocker lock(&mutex);
    // The system names an open file by its real path.
    full = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    refused = false;
}

FullFolder::~FullFolder()
{
    QMutexLocker lock(&mutex);
    full.clear();
}

bool FullFolder::refusedAWrite() const
{
    QMutexLocker lock(&mutex);
    return refused;
}
