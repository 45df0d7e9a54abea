#pragma once

#include <QString>

// The program folder "Zelvan" directly in the user's home folder, and the
// files and folders it holds. A file named without a path lies there.
namespace ProgramFolder {

QString path();
QString filePath(const QString &name);
QString settingsPath();
QString clientDatabasePath();
QString libraryPath();
// The folder the therapy export writes its MP3 files into, one sub-folder
// per client and "Therapy Export" for library therapies.
QString exportedTherapiesPath();
// The sub-folder of exportedTherapiesPath() that exports of library therapies
// write into; no client's folder can be this one.
QString therapyExportFolderName();
// The folder of the client register's daily snapshots.
QString backupPath();

} // namespace ProgramFolder
