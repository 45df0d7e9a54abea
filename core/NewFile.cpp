#include "NewFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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

#ifndef Q_OS_UNIX
std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
#endif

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

// An entry of a folder, reached through the open folder: each step on it (a
// look, a rename) acts in that folder whatever its path leads to by then,
// and a link at the entry's own name is never followed.
class FolderEntry
{
public:
    explicit FolderEntry(const QString &path)
        : path(path), name(QFile::encodeName(QFileInfo(path).fileName())),
          folder(::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          openError(folder < 0 ? errno : 0)
    {
    }
    ~FolderEntry()
    {
        if (folder >= 0)
            ::close(folder);
    }
    FolderEntry(const FolderEntry &) = delete;
    FolderEntry &operator=(const FolderEntry &) = delete;

    // Empty, or why the folder could not be opened.
    QString failure() const
    {
        return folder >= 0 ? QString()
                           : QStringLiteral("The folder of %1 could not be opened: %2")
                                 .arg(path, qt_error_string(openError));
    }
    // What lies at the name, itself (a link is not followed): 0, or the
    // system's error code.
    int look(struct stat *entry) const
    {
        return ::fstatat(folder, name.constData(), entry, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }

    const QString path;
    const QByteArray name;
    const int folder;

private:
    const int openError;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Readies the file open as fd (`opened`, its fstat) under `name` for its
// rename: its permissions and its bytes go through the descriptor, since by
// name they would reach whatever has been put there meanwhile; then `name`
// must still name this very file, so that nothing else is ever renamed in
// its place. Empty, or the reason.
QString settle(int fd, const struct stat &opened, const FolderEntry &name, mode_t mode)
{
    if (!S_ISREG(opened.st_mode))
        return QStringLiteral("%1 is no plain file").arg(name.path);
    if (::fchmod(fd, mode) != 0 && !withoutPermissions(errno))
        return QStringLiteral("The permissions of %1 could not be set: %2")
            .arg(name.path, qt_error_string(errno));
    int synced = 0;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0)
        return QStringLiteral("%1 could not be written to the disk: %2")
            .arg(name.path, qt_error_string(errno));
    struct stat named = {};
    if (const int code = name.look(&named))
        return QStringLiteral("%1 is gone: %2").arg(name.path, qt_error_string(code));
    if (!sameFile(named, opened))
        return QStringLiteral("%1 no longer names the file written there").arg(name.path);
    return QString();
}

// The system's rename that never replaces, between entries of open
// folders: 0, or the system's error code.
int renameNoReplaceAt(int fromFolder, const char *from, int toFolder, const char *to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    // Some file systems do not offer it; any other refusal stands.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A new name for the file is never made over an existing entry.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        if (::unlinkat(fromFolder, from, 0) == 0)
            return 0;
        const int code = errno;
        ::unlinkat(toFolder, to, 0);
        return code;
    }
    const int code = errno;
    // Without hard links (FAT, some network file systems, a file of another
    // owner), a plain rename after a look is all the system offers; it still
    // never copies, nor follows a link.
    if (code != EPERM && code != EOPNOTSUPP && code != ENOSYS)
        return code;
    struct stat entry;
    if (::fstatat(toFolder, to, &entry, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

// After the rename the target's name must hold the file written: an entry
// put at the temporary name between settle()'s look and the rename has
// taken the target's place instead. It is not the program's, so it is never
// removed: it goes back to the name it was put at. Empty, or the reason.
QString confirmPlaced(const struct stat &written, const FolderEntry &partial,
                      const FolderEntry &target)
{
    struct stat placed = {};
    const int code = target.look(&placed);
    if (code == 0 && sameFile(placed, written))
        return QString();
    if (code != 0)
        return QStringLiteral("%1 could not be read once %2 was renamed to it: %3")
            .arg(target.path, partial.path, qt_error_string(code));
    const QString switched =
        QStringLiteral("%1 was switched for another file while it was being renamed to %2")
            .arg(partial.path, target.path);
    if (const int back = renameNoReplaceAt(target.folder, target.name.constData(), partial.folder,
                                           partial.name.constData()))
        return QStringLiteral("%1; that file lies at %2 now and could not be moved back: %3")
            .arg(switched, target.path, qt_error_string(back));
    return QStringLiteral("%1; that file was moved back").arg(switched);
}

// Writes the entries of the folder open as fd (at path) to the disk. By
// then the file has its name, and nothing can undo that: a failure is only
// logged. Some file systems cannot sync a folder at all (EINVAL); their
// renames are as safe as they can be.
void syncFolderAt(int fd, const QString &path)
{
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EINVAL)
        qWarning().noquote() << QStringLiteral("The folder %1 could not be written to the disk: %2")
                                    .arg(path, qt_error_string(errno));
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
    return renameNoReplaceAt(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                             QFile::encodeName(to).constData());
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

#ifdef Q_OS_UNIX
// Puts the file open as fd under partial's name in target's place, as
// putInPlace() describes, and checks after the rename that target's name
// holds that very file. Empty, or the reason.
QString placeOpenFile(int fd, const FolderEntry &partial, const QString &targetPath, mode_t mode,
                      Existing existing)
{
    const FolderEntry target(targetPath);
    if (const QString failure = target.failure(); !failure.isEmpty())
        return failure;
    struct stat written = {};
    if (::fstat(fd, &written) != 0)
        return QStringLiteral("%1 could not be read: %2").arg(partial.path, qt_error_string(errno));
    if (const QString reason = settle(fd, written, partial, mode); !reason.isEmpty())
        return reason;
    const int code = existing == Existing::Replace
                         ? (::renameat(partial.folder, partial.name.constData(), target.folder,
                                       target.name.constData()) == 0
                                ? 0
                                : errno)
                         : renameNoReplaceAt(partial.folder, partial.name.constData(),
                                             target.folder, target.name.constData());
    if (code != 0)
        return QStringLiteral("%1 could not be renamed to %2: %3")
            .arg(partial.path, targetPath, qt_error_string(code));
    if (const QString reason = confirmPlaced(written, partial, target); !reason.isEmpty())
        return reason;
    syncFolderAt(target.folder, QFileInfo(targetPath).absolutePath());
    return QString();
}
#endif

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
    const FolderEntry entry(partial);
    if (const QString failure = entry.failure(); !failure.isEmpty())
        return fail(failure);
    // Never through a link, and never waiting on a FIFO put there.
    const int fd = ::openat(entry.folder, entry.name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("%1 could not be written to the disk: %2")
                        .arg(partial, qt_error_string(errno)));
    reason = placeOpenFile(fd, entry, target, modeOf(finalPermissions), existing);
    ::close(fd);
    if (!reason.isEmpty())
        return fail(reason);
    return true;
#else
    if (!syncFile(partial, &reason))
        return fail(QStringLiteral("%1 could not be written to the disk: %2").arg(partial, reason));
    QFile::setPermissions(partial, finalPermissions);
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
#endif
}

} // namespace

void removeOwn(QFile &file)
{
#ifdef Q_OS_UNIX
    const FolderEntry entry(file.fileName());
    struct stat opened = {};
    struct stat named = {};
    if (entry.failure().isEmpty() && ::fstat(file.handle(), &opened) == 0 &&
        entry.look(&named) == 0 && sameFile(opened, named))
        ::unlinkat(entry.folder, entry.name.constData(), 0);
#else
    QFile::remove(file.fileName());
#endif
}

namespace {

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

void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        qWarning().noquote() << QStringLiteral("The folder %1 could not be written to the disk: %2")
                                    .arg(folder, qt_error_string(errno));
        return;
    }
    syncFolderAt(fd, folder);
    ::close(fd);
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
    const auto drop = [&part, &fail](const QString &reason) {
        removeOwn(part);
        part.close();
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

bool isLeftoverName(const QString &fileName, const QString &targetName)
{
    static const QRegularExpression unique(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString head = QStringLiteral(".") + targetName + QStringLiteral(".");
    const QString tail = QStringLiteral(".part");
    return !targetName.isEmpty() && fileName.size() == head.size() + 6 + tail.size() &&
           fileName.startsWith(head) && fileName.endsWith(tail) &&
           unique.match(fileName.mid(head.size(), 6)).hasMatch();
}

void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QFileInfoList entries =
        QDir(info.absolutePath())
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (isLeftoverName(entry.fileName(), info.fileName()) && entry.isFile() &&
            !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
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
    const FolderEntry entry(name);
    if (const QString failure = entry.failure(); !failure.isEmpty())
        return fail(failure);
    if (const QString reason =
            placeOpenFile(fd, entry, target, 0666 & ~currentUmask(), Existing::Replace);
        !reason.isEmpty())
        return fail(reason);
    return true;
#else
    partial.setPermissions(permissions());
    QString reason;
    if (!syncFile(name, &reason))
        return fail(QStringLiteral("%1 could not be written to the disk: %2").arg(name, reason));
    std::error_code failure;
    std::filesystem::rename(nativePath(name), nativePath(target), failure);
    if (failure)
        return fail(QStringLiteral("%1 could not be renamed to %2: %3")
                        .arg(name, target, QString::fromStdString(failure.message())));
    syncFolder(QFileInfo(target).absolutePath());
    return true;
#endif
}

} // namespace NewFile
