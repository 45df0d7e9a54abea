/*
 * Carries out the settings dialog's maintenance on the program folder without any widgets:
 * counting, writing and deleting the daily snapshots of the client register, clearing the working
 * folders, emptying the register and putting the pristine therapy library back. Every path is
 * looked up afresh through ProgramFolder or the working directory on each call. All functions but
 * restoreLibrary and moveFile are static; restoreLibrary is an instance method so that each of its
 * renames goes through the virtual moveFile. The library restore works in stages through two side
 * names beside the library, and any stage that fails undoes the stages before it.
 */
#include "Maintenance.h"

#include "ClientRegister.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "FileRemover.h"
#include "NewFile.h"
#include "ProgramFolder.h"
#include "Snapshot.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Appended to the full library path, so both side names lie in the library's own folder and a
// rename between them never crosses folders.
const QString RestoringSuffix = QStringLiteral(".restoring");
const QString ReplacedSuffix = QStringLiteral(".replaced");

// Removes a leftover file of an earlier, interrupted restore.
bool clearLeftover(const QString &path, QString *reason)
{
    // QFileInfo::exists follows a link, so a link that points nowhere reads as absent while still
    // holding the name; the isSymLink test makes such a link count as a leftover too.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QFile leftover(path);
    if (leftover.remove())
        return true;
    *reason = Maintenance::tr("%1 is in the way: %2").arg(path, leftover.errorString());
    return false;
}

} // namespace

QString Maintenance::pristineLibraryPath()
{
    // Resolved against the process's current directory at the moment of the call, so a changed
    // working directory changes the answer.
    return QDir::current().absoluteFilePath(QStringLiteral("iX.zvdb"));
}

int Maintenance::snapshotCount()
{
    return Snapshot::files(ProgramFolder::backupPath()).size();
}

bool Maintenance::createSnapshotNow(const QDate &today, const QLocale &locale, QString *error)
{
    const QString database = ProgramFolder::clientDatabasePath();
    QString reason;
    const DatabaseCheck::Result check =
        DatabaseCheck::clientRegister(database, DatabaseCheck::Access::ReadWrite);
    // A register that fails the check never reaches Snapshot::renew, so the snapshot already on
    // disk for the day is not touched.
    if (!check.usable())
        reason = QStringLiteral("%1 cannot be copied: %2").arg(database, check.problem);
    else if (Snapshot::renew(database, ProgramFolder::backupPath(), today, locale, &reason))
        return true;
    // Logged whether or not the caller asked for the reason.
    qWarning().noquote() << QStringLiteral("Create Backup Now failed: ") + reason;
    if (error)
        *error = reason;
    return false;
}

void Maintenance::removeAllSnapshots()
{
    for (const QFileInfo &file : Snapshot::files(ProgramFolder::backupPath())) {
        const QString path = file.absoluteFilePath();
        // The result of QFile::remove is not looked at; a snapshot that stays is simply counted
        // again by the next snapshotCount.
        QFile::remove(path);
        qDebug().noquote() << QStringLiteral("File ") + path + QStringLiteral(" was deleted!");
    }
    // Copies of the register that a snapshot cut short left go with them.
    Snapshot::removeLeftovers(ProgramFolder::backupPath());
}

Maintenance::CleanUp Maintenance::cleanWorkingFolders()
{
    // The result for "_Install" is dropped, so the outcome depends only on the export folder
    // below.
    FileRemover::instance().removeTree(ProgramFolder::filePath(QStringLiteral("_Install")));
    const QString exported = ProgramFolder::exportedTherapiesPath();
    const QFileInfo info(exported);
    // A dangling link at the export folder's name counts as present and is handed to removeTree.
    if (!info.exists() && !info.isSymLink())
        return CleanUp::NothingToClean;
    return FileRemover::instance().removeTree(exported) ? CleanUp::Cleaned : CleanUp::Failed;
}

bool Maintenance::resetClientRegister(QString *error)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile);
    // ExistingFile keeps a missing register from being created; the open error then becomes the
    // reason and nothing is changed.
    if (!db.isOpen()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return ClientRegister::reset(db.handle(), error);
}

Maintenance::LibraryRestore Maintenance::restoreLibrary(QString *error)
{
    QString reason;
    // Fills *error when one was given and yields Failed, so every failing step below is a single
    // return.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return LibraryRestore::Failed;
    };

    const QString pristine = pristineLibraryPath();
    // Checked before anything is touched, which is what makes NoPristineCopy mean that nothing
    // changed.
    if (!QFileInfo(pristine).isFile())
        return LibraryRestore::NoPristineCopy;

    const QString library = ProgramFolder::libraryPath();
    const QString copy = library + RestoringSuffix;
    const QString previous = library + ReplacedSuffix;
    // Both side names must be free, since moveFile only renames to a name where nothing lies; a
    // .replaced left by a restore cut short before its last step is deleted here. The check stops
    // at the first leftover that stays.
    if (!clearLeftover(copy, &reason) || !clearLeftover(previous, &reason))
        return fail(reason);

    if (!NewFile::copy(pristine, copy, &reason))
        return fail(tr("%1 could not be copied to %2: %3").arg(pristine, copy, reason));
    // The install folder's copy may be read-only; the library must stay
    // writable for the therapy editor.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner |
                                    QFileDevice::WriteUser);

    // A link at the library's name, even one that points nowhere, is set
    // aside as a library would be, never written through.
    const bool hadLibrary = QFileInfo::exists(library) || QFileInfo(library).isSymLink();
    // The old library is still in place, so removing the copy is the whole undo.
    if (hadLibrary && !moveFile(library, previous, &reason)) {
        QFile::remove(copy);
        return fail(reason);
    }
    // Trace for a library L: L.restoring is copied, L becomes L.replaced, and here L.restoring
    // becomes L; if this last rename fails, L.replaced is renamed back to L.
    if (!moveFile(copy, library, &reason)) {
        QString undoReason;
        if (hadLibrary && !moveFile(previous, library, &undoReason))
            reason += QLatin1Char('\n') + tr("The previous library waits as %1.").arg(previous);
        QFile::remove(copy);
        return fail(reason);
    }
    // The renames reach the disk with the folder's entries: a power cut
    // afterwards never brings back the library the user meant to replace.
    NewFile::syncFolder(QFileInfo(library).absolutePath());
    // Deleted only after the folder sync, so up to that point the old library can still be found
    // under the .replaced name.
    if (hadLibrary)
        QFile::remove(previous);
    return LibraryRestore::Restored;
}

bool Maintenance::moveFile(const QString &from, const QString &to, QString *reason)
{
    QString why;
    // NewFile::rename supplies the system's reason, which is wrapped here with both names.
    if (NewFile::rename(from, to, &why))
        return true;
    *reason = tr("%1 could not be renamed to %2: %3").arg(from, to, why);
    return false;
}
