#include "NewFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace NewFile {

namespace {

#ifdef Q_OS_UNIX
// Setting the umask is the only portable way to read it, and it would hold
// for the whole process meanwhile: a file another thread creates then comes
// out writable for everyone. Linux shows it in /proc/self/status, which
// changes nothing. That file reports a size of 0, so it is read whole
// rather than until atEnd(). Only a system without it has the umask set and
// put back at once.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mode_t(mask & 0777);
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

const QString UniquePlaceholder = QStringLiteral("XXXXXX");
constexpr int MaxUniqueTries = 100;

// Whether anything lies at path, a link that points nowhere included.
bool taken(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

} // namespace

bool create(QFile &file, QIODevice::OpenMode mode)
{
    // The system's exclusive creation: it fails on any existing name, and a
    // link at the name is never followed, not even to create its target.
    return file.open(mode | QIODevice::NewOnly);
}

bool replace(QFile &file, QIODevice::OpenMode mode)
{
    // Removing a name removes that entry alone, a link included.
    if (taken(file.fileName()))
        QFile::remove(file.fileName());
    return create(file, mode);
}

bool createUnique(QFile &file, const QString &pattern, QIODevice::OpenMode mode)
{
    static const QString Characters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const int at = pattern.lastIndexOf(UniquePlaceholder);
    if (at < 0) {
        file.setFileName(pattern);
        return create(file, mode);
    }
    for (int attempt = 0; attempt < MaxUniqueTries; ++attempt) {
        QString name = pattern;
        for (int i = 0; i < UniquePlaceholder.size(); ++i)
            name[at + i] =
                Characters.at(int(QRandomGenerator::global()->bounded(quint32(Characters.size()))));
        file.setFileName(name);
        if (create(file, mode))
            return true;
        // Anything but a name already taken will fail again.
        if (!taken(name))
            return false;
    }
    return false;
}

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
    return putInPlace(partial, target, permissions(), error);
}

bool putInPlace(const QString &partial, const QString &target,
                QFileDevice::Permissions finalPermissions, QString *error)
{
    // Set before the rename: the file appears under its name as it stays.
    QFile::setPermissions(partial, finalPermissions);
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
