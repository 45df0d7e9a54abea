#include "NewFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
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

#ifdef Q_OS_UNIX
// File systems without Unix permissions (FAT, exFAT, FUSE file systems that
// leave chmod out) refuse a chmod in these ways: the file then has what the
// volume gives every file, and that is no failure of the write.
bool withoutPermissions(int code)
{
    return code == ENOSYS || code == EPERM || code == EOPNOTSUPP || code == ENOTSUP;
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const std::pair<QFileDevice::Permissions, mode_t> bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto &[permission, bit] : bits) {
        if (permissions & permission)
            mode |= bit;
    }
    return mode;
}

// Readies the file open as fd under `name` for its rename: its permissions
// and its bytes go through the descriptor, since by name they would reach
// whatever has been put there meanwhile; then `name` must still name this
// very file, so that nothing else is ever renamed in its place. Empty, or
// the reason.
QString settle(int fd, const QString &name, mode_t mode)
{
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0)
        return QStringLiteral("%1 could not be read: %2").arg(name, qt_error_string(errno));
    if (::fchmod(fd, mode) != 0 && !withoutPermissions(errno))
        return QStringLiteral("The permissions of %1 could not be set: %2")
            .arg(name, qt_error_string(errno));
    int synced = 0;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0)
        return QStringLiteral("%1 could not be written to the disk: %2")
            .arg(name, qt_error_string(errno));
    struct stat named = {};
    if (::lstat(QFile::encodeName(name).constData(), &named) != 0)
        return QStringLiteral("%1 is gone: %2").arg(name, qt_error_string(errno));
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return QStringLiteral("%1 no longer names the file written there").arg(name);
    return QString();
}
#else
// Writes what the system still holds of the file's bytes to the disk. False
// with the system's reason.
bool syncFile(const QString &path, QString *reason)
{
#if defined(Q_OS_WIN)
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *reason = file.errorString();
        return false;
    }
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle())))) {
        *reason = qt_error_string(int(::GetLastError()));
        return false;
    }
    return true;
#else
    Q_UNUSED(path)
    Q_UNUSED(reason)
    return true;
#endif
}
#endif

// The system's rename that never replaces: 0, or the system's error code.
int renameNoReplace(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    // Some file systems do not offer it; any other refusal stands.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A new name for the file is never made over an existing entry.
    if (::link(source.constData(), destination.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return 0;
        const int code = errno;
        ::unlink(destination.constData());
        return code;
    }
    const int code = errno;
    // Without hard links (FAT, some network file systems, a file of another
    // owner), a plain rename after a look is all the system offers; it still
    // never copies, nor follows a link.
    if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS)
        return code;
    struct stat entry;
    if (::lstat(destination.constData(), &entry) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(source.constData(), destination.constData()) == 0 ? 0 : errno;
#elif defined(Q_OS_WIN)
    // Without MOVEFILE_REPLACE_EXISTING an existing name refuses the move.
    if (::MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()), 0))
        return 0;
    return int(::GetLastError());
#else
    if (taken(to))
        return EEXIST;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
#endif
}

enum class Existing
{
    Replace,
    Refuse
};

bool place(const QString &partial, const QString &target, QFileDevice::Permissions finalPermissions,
           Existing existing, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The bytes reach the disk before the name does: a power cut after the
    // rename never leaves a target whose content was still in memory. The
    // permissions are set before the rename: the file appears under its name
    // as it stays.
    QString reason;
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("%1 could not be written to the disk: %2")
                        .arg(partial, qt_error_string(errno)));
    reason = settle(fd, partial, modeOf(finalPermissions));
    ::close(fd);
    if (!reason.isEmpty())
        return fail(reason);
#else
    if (!syncFile(partial, &reason))
        return fail(QStringLiteral("%1 could not be written to the disk: %2").arg(partial, reason));
    QFile::setPermissions(partial, finalPermissions);
#endif
    if (existing == Existing::Replace) {
        std::error_code failure;
        std::filesystem::rename(nativePath(partial), nativePath(target), failure);
        if (failure)
            reason = QString::fromStdString(failure.message());
    } else if (const int code = renameNoReplace(partial, target)) {
        reason = qt_error_string(code);
    }
    if (!reason.isEmpty())
        return fail(
            QStringLiteral("%1 could not be renamed to %2: %3").arg(partial, target, reason));
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

// Hands every write on to an open file at once and keeps the first
// refusal: a writer that ignores what its writes return (Qt's PDF engine
// does) can then neither leave a short file behind unnoticed nor go on
// writing after a gap.
class CheckedWrites : public QIODevice
{
public:
    explicit CheckedWrites(QFile &file) : file(file) { open(QIODevice::WriteOnly); }

    // Empty while every write has reached the file.
    QString failure() const { return refusal; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!refusal.isEmpty())
            return -1;
        if (!writeAll(file, QByteArray::fromRawData(data, int(size)))) {
            refusal = file.errorString();
            return -1;
        }
        return size;
    }

private:
    QFile &file;
    QString refusal;
};

} // namespace

// By then the file has its name, and nothing can undo that: a failure is only
// logged. Some file systems cannot sync a folder at all (EINVAL); their
// renames are as safe as they can be.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int result = -1;
    int code = errno;
    if (fd >= 0) {
        do {
            result = ::fsync(fd);
        } while (result != 0 && errno == EINTR);
        code = errno;
        ::close(fd);
    }
    if (result != 0 && code != EINVAL)
        qWarning().noquote() << QStringLiteral("The folder %1 could not be written to the disk: %2")
                                    .arg(folder, qt_error_string(code));
#else
    // Windows keeps a folder's entries in its own journal.
    Q_UNUSED(folder)
#endif
}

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
    return place(partial, target, finalPermissions, Existing::Replace, error);
}

bool putInPlaceIfFree(const QString &partial, const QString &target, QString *error)
{
    return place(partial, target, permissions(), Existing::Refuse, error);
}

bool writeThrough(const QString &target, const std::function<bool(QIODevice &device)> &write,
                  QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(target);
    // Made exclusively under a name of its own beside target, so that the
    // rename never crosses a volume; readable by its owner alone while it
    // is incomplete. From here on the name is only ever renamed or
    // removed: whatever someone puts there is never opened.
    QFile part;
    if (!createUnique(part, info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                QStringLiteral(".XXXXXX.part")))
        return fail(QStringLiteral("No temporary file could be made beside %1: %2")
                        .arg(target, part.errorString()));
    const QString name = part.fileName();
    const auto drop = [&part, &name, &fail](const QString &reason) {
        part.close();
        QFile::remove(name);
        return fail(reason);
    };
    // Through the open file; a volume without permissions (FAT) keeps its own.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    CheckedWrites device(part);
    const bool written = write(device);
    if (!device.failure().isEmpty())
        return drop(QStringLiteral("%1 could not be written: %2").arg(name, device.failure()));
    if (!written)
        return drop(QStringLiteral("%1 could not be written.").arg(name));
    QString reason;
    if (!putInPlace(part, target, &reason))
        return drop(reason);
    part.close();
    return true;
}

bool rename(const QString &from, const QString &to, QString *error)
{
    const int code = renameNoReplace(from, to);
    if (code != 0 && error)
        *error = qt_error_string(code);
    return code == 0;
}

bool writeAll(QFile &file, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return file.flush() || file.flush();
}

bool copy(const QString &source, const QString &target, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (taken(target))
        return fail(QStringLiteral("%1 exists already.").arg(target));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 could not be read: %2").arg(source, in.errorString()));
    QFile out;
    if (!createUnique(out, target + QStringLiteral(".XXXXXX.partial")))
        return fail(QStringLiteral("No temporary file could be made beside %1: %2")
                        .arg(target, out.errorString()));
    constexpr qint64 ChunkBytes = 1 << 20;
    QString reason;
    while (reason.isEmpty() && !in.atEnd()) {
        const QByteArray chunk = in.read(ChunkBytes);
        if (chunk.isEmpty())
            reason = QStringLiteral("%1 could not be read: %2").arg(source, in.errorString());
        else if (!writeAll(out, chunk))
            reason = QStringLiteral("%1 could not be written: %2")
                         .arg(out.fileName(), out.errorString());
    }
    if (reason.isEmpty() && !out.flush())
        reason =
            QStringLiteral("%1 could not be written: %2").arg(out.fileName(), out.errorString());
    out.close();
    if (reason.isEmpty())
        putInPlaceIfFree(out.fileName(), target, &reason);
    if (!reason.isEmpty()) {
        out.remove();
        return fail(reason);
    }
    return true;
}

bool putInPlace(QFile &partial, const QString &target, QString *error)
{
    const QString name = partial.fileName();
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!partial.flush())
        return fail(QStringLiteral("%1 could not be written: %2").arg(name, partial.errorString()));
#ifdef Q_OS_UNIX
    const int fd = partial.handle();
    if (fd < 0)
        return fail(QStringLiteral("%1 could not be read: %2").arg(name, partial.errorString()));
    if (const QString reason = settle(fd, name, 0666 & ~currentUmask()); !reason.isEmpty())
        return fail(reason);
#else
    partial.setPermissions(permissions());
    QString reason;
    if (!syncFile(name, &reason))
        return fail(QStringLiteral("%1 could not be written to the disk: %2").arg(name, reason));
#endif
    std::error_code failure;
    std::filesystem::rename(nativePath(name), nativePath(target), failure);
    if (failure)
        return fail(QStringLiteral("%1 could not be renamed to %2: %3")
                        .arg(name, target, QString::fromStdString(failure.message())));
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

} // namespace NewFile
