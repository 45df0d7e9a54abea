#include "NewFile.h"

#include <QFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace NewFile {

namespace {

#ifdef Q_OS_UNIX
// The umask can only be read by setting it. Linux shows it in
// /proc/self/status, which leaves it alone for threads that create files at
// this moment; elsewhere it is set and put back at once.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
#endif

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

QFileDevice::Permissions permissions()
{
#ifdef Q_OS_UNIX
    const mode_t mode = 0666 & ~currentUmask();
    QFileDevice::Permissions result;
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup},
        {S_IROTH, QFileDevice::ReadOther},
        {S_IWOTH, QFileDevice::WriteOther},
    };
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            result |= permission;
    }
    return result;
#else
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
#endif
}

bool putInPlace(const QString &partial, const QString &target, QString *error)
{
    // Set before the rename: the file appears under its name as it stays.
    QFile::setPermissions(partial, permissions());
    std::error_code failure;
    std::filesystem::rename(nativePath(partial), nativePath(target), failure);
    if (!failure)
        return true;
    if (error) {
        *error = QStringLiteral("%1 could not be renamed to %2: %3")
                     .arg(partial, target, QString::fromStdString(failure.message()));
    }
    return false;
}

} // namespace NewFile
