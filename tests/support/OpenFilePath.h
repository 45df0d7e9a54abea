#pragma once

#include <QFile>
#include <QString>

#include <climits>
#include <cstdio>
#include <unistd.h>

// The path an open file descriptor names now, as /proc tells it (empty when
// it cannot be read): for the stand-ins of system calls that only get the
// descriptor.
inline QString openFilePath(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}
