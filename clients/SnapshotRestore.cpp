#include "SnapshotRestore.h"

#include "ClientDatabase.h"
#include "DatabaseCheck.h"
#include "FileNames.h"
#include "Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace SnapshotRestore {

namespace {

const QString Suffix = QStringLiteral(".zvdb");
constexpr qint64 ChunkBytes = 1 << 20;
// The six characters that make a copy's name unique (Qt's temporary files
// use letters only).
constexpr int UniqueLength = 6;
const QString JournalSuffix = QStringLiteral("-journal");

void report(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The bytes written reach the disk before the copy takes the register's
// place, so a power cut never leaves a register whose pages are missing.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

// Replaces `to` by `from` in one step (an existing `to` included).
bool replaceFile(const QString &from, const QString &to, QString *reason)
{
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), failure);
    if (!failure)
        return true;
    *reason = QString::fromStdString(failure.message());
    return false;
}

// Whether `name` is one a restore into `targetName` gives its copy on the way
// (with SQLite's journal of that copy). Such a name is only ever ours when its
// six characters mix small and capital letters: a name someone typed, like
// "clients.zvdb.backup", is left alone.
bool isLeftoverName(const QString &name, const QString &targetName)
{
    QString rest = name;
    if (rest.endsWith(JournalSuffix))
        rest.chop(JournalSuffix.size());
    if (!rest.startsWith(targetName + QLatin1Char('.')))
        return false;
    const QString unique = rest.mid(targetName.size() + 1);
    if (unique.size() != UniqueLength)
        return false;
    bool small = false;
    bool capital = false;
    for (const QChar c : unique) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            small = true;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            capital = true;
        else
            return false;
    }
    return small && capital;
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
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open()) {
        report(error, copy.errorString());
        return Outcome::ReplaceFailed;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkBytes);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) {
            report(error, chunk.isEmpty() ? in.errorString() : copy.errorString());
            return Outcome::CopyFailed;
        }
        copied += chunk.size();
    }
    if (copied != in.size()) {
        report(error, QStringLiteral("%1 changed while it was copied.").arg(source));
        return Outcome::CopyFailed;
    }
    if (!syncToDisk(copy)) {
        report(error, copy.errorString());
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
    QString reason;
    if (!replaceFile(copyPath, target, &reason)) {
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
