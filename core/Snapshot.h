#pragma once

#include <QDate>
#include <QFileInfoList>
#include <QLocale>
#include <QString>

// Daily snapshots of the client database in the folder "Backup". The date is
// always passed in, so the caller decides what "today" is.
namespace Snapshot {

// The snapshot's file name for a date: the pattern
// "yyyy-MM-dd-(dddd-dd-MMMM-yyyy)" in the locale's language, every white-space
// character replaced by "-", then ".zvdb".
QString fileName(const QDate &date, const QLocale &locale);

// Copies clientDatabase into today's snapshot in backupFolder, creating that
// folder (one level only) when it is missing. Never overwrites: a snapshot made
// earlier the same day stays as it is, and a link at its name (even one that
// points nowhere) is never written through; the copy then fails. Returns
// whether a copy was made; a copy that fails leaves no file behind and is
// written to the log with its reason.
bool make(const QString &clientDatabase, const QString &backupFolder, const QDate &today,
          const QLocale &locale, QString *error = nullptr);

// Writes today's snapshot afresh from clientDatabase, so that it holds the
// register as it is now: the copy replaces one made earlier the same day in
// one step (a link at its name is replaced itself, never followed), and the
// day still has one snapshot. Creates backupFolder (one level only) when it
// is missing. False, with the reason in *error, when no new snapshot was
// written; an earlier snapshot of the day then stays as it was.
bool renew(const QString &clientDatabase, const QString &backupFolder, const QDate &today,
           const QLocale &locale, QString *error = nullptr);

// Copies a live SQLite database into target, which must not exist yet. The
// copy is made by SQLite ("VACUUM INTO" a temporary file beside the target,
// then renamed), so it is always one consistent database, even when a crash
// left the source with an unfinished change (SQLite undoes that first) or
// another program writes to it meanwhile. A plain file copy is not: it can
// catch a half-written change. The copy reaches the disk before it takes the
// target's name. The temporary file is made anew, under a name no other file
// has, and never ends in ".zvdb", so no list of snapshots shows it; it is
// held until it has its name (see removeLeftovers). On failure the target is
// as it was and error says why: a full disk is told as such, naming the
// target's folder.
bool copyDatabase(const QString &database, const QString &target, QString *error = nullptr);

// Whole days from the local date of the file's creation time to today. A file
// whose creation time the file system does not record counts as made today.
qint64 ageInDays(const QFileInfo &file, const QDate &today);

// The snapshots: the plain "*.zvdb" files directly in backupFolder, in the
// order the folder lists them (none when the folder is missing).
QFileInfoList files(const QString &backupFolder);

// Removes what snapshots cut short (the program killed, the machine turned
// off) left directly in backupFolder: the copy on its way
// ("<snapshot>.XXXXXX.partial") and SQLite's journal of it ("-journal"
// after that). Only names of that exact form count; links and everything
// else stay. A copy is held locked (FileLock) while it is written, by
// whichever copy of the program writes it: one that is held stays, with its
// journal. Returns how many were removed.
int removeLeftovers(const QString &backupFolder);

// Deletes the "*.zvdb" files directly in backupFolder whose age is greater than
// snapshotDays; other files and sub-folders are never touched. Returns how
// many were deleted.
int removeOlderThan(const QString &backupFolder, int snapshotDays, const QDate &today);

} // namespace Snapshot
