#include "SnapshotRestore.h"

#include "DatabaseCheck.h"
#include "FileNames.h"
#include "Snapshot.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace SnapshotRestore {

namespace {

const QString Suffix = QStringLiteral(".zvdb");
constexpr qint64 ChunkBytes = 1 << 20;

void report(QString *error, const QString &text)
{
    if (error)
        *error = text;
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
    // QSaveFile writes beside target and renames over it only on commit; a
    // failed write or commit leaves target alone and removes the copy.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        report(error, out.errorString());
        return Outcome::ReplaceFailed;
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkBytes);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            report(error, chunk.isEmpty() ? in.errorString() : out.errorString());
            out.cancelWriting();
            return Outcome::CopyFailed;
        }
        copied += chunk.size();
    }
    if (copied != in.size()) {
        report(error, QStringLiteral("%1 changed while it was copied.").arg(source));
        out.cancelWriting();
        return Outcome::CopyFailed;
    }
    // flush first: commit alone may report success for buffered bytes that
    // never reached a full disk.
    if (!out.flush() || !out.commit()) {
        report(error, out.errorString());
        return Outcome::ReplaceFailed;
    }
    return Outcome::Restored;
}

} // namespace SnapshotRestore
