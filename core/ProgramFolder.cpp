/*
 * Builds the program folder's file and folder paths from the home folder as it stands at each
 * call, so every path follows a home folder changed while the program runs.
 */
#include "ProgramFolder.h"

#include <QDir>

namespace ProgramFolder {

// Read HOME at every call: tests point it at a temporary folder.
QString path()
{
    return QDir::homePath() + QStringLiteral("/Zelvan");
}

QString filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

QString settingsPath()
{
    return filePath(QStringLiteral("Settings.ini"));
}

QString clientDatabasePath()
{
    return filePath(QStringLiteral("clients.zvdb"));
}

QString libraryPath()
{
    return filePath(QStringLiteral("iX.zvdb"));
}

QString exportedTherapiesPath()
{
    return filePath(QStringLiteral("Exported Therapies"));
}

QString therapyExportFolderName()
{
    // A bare folder name, not a path: callers join it to exportedTherapiesPath() themselves.
    return QStringLiteral("Therapy Export");
}

QString backupPath()
{
    return filePath(QStringLiteral("Backup"));
}

} // namespace ProgramFolder
