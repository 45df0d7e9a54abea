#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QString>

// The settings dialog's maintenance work on the program folder, apart from
// the dialog: snapshots, the export folders, the client register and the
// therapy library. Everything acts on the program folder of the current home
// folder and on the working directory's pristine library.
class Maintenance
{
    Q_DECLARE_TR_FUNCTIONS(Maintenance)
public:
    virtual ~Maintenance() = default;

    static QString pristineLibraryPath(); // iX.zvdb in the working directory

    // The number of snapshots in Backup.
    static int snapshotCount();

    // Writes today's snapshot afresh, so that it holds the register as it is
    // now (one snapshot a day: a snapshot of the morning is replaced). A
    // register that is missing or fails its check is not copied, so a good
    // snapshot is never replaced by a damaged register. True when written;
    // otherwise the reason goes to *error (when given) and to the debug log,
    // and the snapshot of the day, if any, stays as it was.
    static bool createSnapshotNow(const QDate &today, const QLocale &locale,
                                  QString *error = nullptr);

    // Deletes every snapshot; writes "File <path> was deleted!" to the debug
    // log for each one tried. What snapshots cut short left goes too (see
    // Snapshot::removeLeftovers).
    static void removeAllSnapshots();

    enum class CleanUp
    {
        NothingToClean, // no "Exported Therapies" folder
        Cleaned,
        Failed // "Exported Therapies" (or part of it) is still there
    };
    // Removes "_Install" and "Exported Therapies" with their contents, never
    // following a link out of them. The outcome is that of the export folder.
    static CleanUp cleanWorkingFolders();

    // Empties the client register (see ClientRegister::reset). A register that
    // does not exist is not created. False with the reason on failure.
    static bool resetClientRegister(QString *error);

    enum class LibraryRestore
    {
        NoPristineCopy, // nothing to restore from: nothing changed
        Restored,
        Failed // the previous library is in place again
    };
    // Puts the working directory's pristine library in place of the program
    // folder's: copied beside it first (written to the disk), the old one
    // renamed aside, the copy renamed into place, the old one deleted; any
    // failure puts the old one back. The names used on the way are
    // "iX.zvdb.restoring" and "iX.zvdb.replaced", never those of a waiting
    // library update. A link at the library's name is set aside as the old
    // library would be; nothing is ever written through one.
    LibraryRestore restoreLibrary(QString *error);

protected:
    // Renames a file where nothing lies at `to` (NewFile::rename); false with
    // the reason when that fails. Tests override it to make a chosen step
    // fail.
    virtual bool moveFile(const QString &from, const QString &to, QString *reason);
};
