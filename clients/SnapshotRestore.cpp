#include "SnapshotRestore.h"

#include "ClientDatabase.h"
#include "DatabaseCheck.h"
#include "FileNames.h"
#include "NewFile.h"
#include "Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace SnapshotRestore {

namespace {

const QString Suffix = QStringLiteral(".zvdb");
constexpr qint64 ChunkBytes = 1 << 20;
// What a restore's copy is called after the register's own name, the six
// X made unique: a word no one types after a register's name by chance.
const QString CopyInfix = QStringLiteral(".restoring-");

void report(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The bytes written reach the disk before the copy takes the register's
// place, so a power cut never leaves a register whose pages are missing.
// False with the reason: the file's own error string does not hold a failed
// sync's.
bool syncToDisk(QFile &file, QString *reason)
{
    if (!file.flush()) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    int synced = 0;
    do {
        synced = ::fsync(file.handle());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        *reason = QStringLiteral("%1 could not be written to the disk: %2")
                      .arg(file.fileName(), qt_error_string(errno));
        return false;
    }
#endif
    return true;
}

// Whether `name` is one a restore into `targetName` gives its copy on the way
// ("clients.zvdb.restoring-" and six letters or digits), or SQLite's journal
// of that copy. A name someone gave a copy of the register
// ("clients.zvdb.Backup") is left alone.
bool isLeftoverName(const QString &name, const QString &targetName)
{
    const QRegularExpression ours(QStringLiteral("^") +
                                  QRegularExpression::escape(targetName + CopyInfix) +
                                  QStringLiteral("[A-Za-z0-9]{6}(-journal)?$"));
    return ours.match(name).hasMatch();
}

// A restored register keeps the permissions the register had; a new one
// gets those of any file the program creates.
QFileDevice::Permissions registerPermissions(const QString &target)
{
    const QFileInfo live(target);
    return live.exists() ? live.permissions() : NewFile::permissions();
}

} // namespace

QStringList names(const QString &backupFolder)
{
    QStringList found;
    for (const QFileInfo &file : Snapshot::files(backupFolder)) {
        const QString name = file.fileName();
        found << name.left(name.indexOf(Suffix, 0, Qt::CaseSensitive));
    }
    return found;
}

Outcome restore(const QString &backupFolder, const QString &name, const QString &target,
                QString *error)
{
    const QString source = QDir(backupFolder).filePath(name + Suffix);
    // The name comes from the list, but the list is only text: it must still
    // name a file of the snapshot folder itself.
    if (!FileNames::liesDirectlyInside(source, backupFolder)) {
        report(error, QStringLiteral("%1 does not lie in %2.").arg(source, backupFolder));
        return Outcome::NotARegister;
    }
    // Opened read-only: a snapshot is never changed, not even by a check.
    const DatabaseCheck::Result check =
        DatabaseCheck::clientRegister(source, DatabaseCheck::Access::ReadOnly);
    if (!check.usable()) {
        report(error, source + QStringLiteral(": ") + check.problem);
        return Outcome::NotARegister;
    }

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        report(error, in.errorString());
        return Outcome::CopyFailed;
    }
    // The copy is made beside the register and takes its place only when it
    // is complete and upgraded; until then it is removed on any failure.
    QTemporaryFile copy(target + CopyInfix + QStringLiteral("XXXXXX"));
    if (!copy.open()) {
        report(error, copy.errorString());
        return Outcome::ReplaceFailed;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkBytes);
        if (chunk.isEmpty()) {
            report(error, in.errorString());
            return Outcome::CopyFailed;
        }
        if (!NewFile::writeAll(copy, chunk)) {
            report(error, QStringLiteral("%1 could not be written: %2")
                              .arg(copy.fileName(), copy.errorString()));
            return Outcome::CopyFailed;
        }
        copied += chunk.size();
    }
    if (copied != in.size()) {
        report(error, QStringLiteral("%1 changed while it was copied.").arg(source));
        return Outcome::CopyFailed;
    }
    QString reason;
    if (!syncToDisk(copy, &reason)) {
        report(error, reason);
        return Outcome::CopyFailed;
    }
    copy.close();
    // A snapshot from before the queues lacks their table and column: it
    // gets them as the register does at every start.
    const QString copyPath = copy.fileName();
    if (!ClientDatabase::upgrade(copyPath)) {
        report(error, QStringLiteral("%1 could not be brought up to date.").arg(copyPath));
        return Outcome::CopyFailed;
    }
    if (!NewFile::putInPlace(copyPath, target, registerPermissions(target), &reason)) {
        report(error, reason);
        return Outcome::ReplaceFailed;
    }
    copy.setAutoRemove(false);
    return Outcome::Restored;
}

int removeLeftovers(const QString &target)
{
    const QFileInfo live(target);
    const QString targetName = live.fileName();
    int removed = 0;
    const QFileInfoList entries = live.dir().entryInfoList(
        {targetName + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !isLeftoverName(entry.fileName(), targetName))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
        else
            qWarning("The unfinished restore %s could not be removed.",
                     qPrintable(entry.absoluteFilePath()));
    }
    return removed;
}

} // namespace SnapshotRestore
