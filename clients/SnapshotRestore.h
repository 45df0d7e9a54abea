#pragma once

#include <QString>
#include <QStringList>

// Putting a daily snapshot of the client database back as the live register.
// A snapshot is named in the list by its file name cut before the first
// ".zvdb"; the restore finds it again as that name plus ".zvdb" directly in
// the snapshot folder.
namespace SnapshotRestore {

// The names of the "*.zvdb" files (any letter case) directly in backupFolder,
// in no particular order; none when the folder is missing. Sub-folders and
// hidden files are not listed: the program only ever writes snapshots
// directly into the folder, and only those can be restored.
QStringList names(const QString &backupFolder);

enum class Outcome
{
    Restored,
    NotARegister, // missing, unreadable, damaged or without a Clients table
    CopyFailed,   // reading the snapshot or writing the copy failed
    ReplaceFailed // the copy could not take the register's place
};

// Replaces target with the snapshot `name` in backupFolder. The snapshot is
// checked first; then it is copied into a new file beside target, which only
// when complete takes target's place in one step (a missing target is
// created). On any failure target is exactly as before and the copy is gone.
// *error, when given, says what went wrong.
Outcome restore(const QString &backupFolder, const QString &name, const QString &target,
                QString *error = nullptr);

} // namespace SnapshotRestore
