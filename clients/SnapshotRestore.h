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
// checked first (read-only: it stays byte for byte as it is); then it is
// copied into a new file beside target ("<target>.restoring-XXXXXX"), which
// gets the register's schema upgrade (ClientDatabase::upgrade, on the default
// connection) and only then takes target's place in one step (a missing
// target is created), with the permissions target had (a new one: those of a
// file created now). On any failure target is exactly as before and the copy
// is gone. *error, when given, says what went wrong.
Outcome restore(const QString &backupFolder, const QString &name, const QString &target,
                QString *error = nullptr);

// Removes what restores into target left behind when the program ended
// half-way (the copy "<target>.restoring-XXXXXX" and its SQLite journal).
// Only names of that exact form count as ours; links and everything else
// stay. Returns how many were removed.
int removeLeftovers(const QString &target);

} // namespace SnapshotRestore
