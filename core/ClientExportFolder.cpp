#include "ClientExportFolder.h"

#include "FileNames.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace ClientExportFolder {

QString root()
{
    return ProgramFolder::exportedTherapiesPath();
}

QString name(const QString &firstName, const QString &lastName)
{
    return FileNames::component(firstName + QLatin1Char(' ') + lastName);
}

bool remove(const QString &exportRoot, const QString &firstName, const QString &lastName,
            const QVector<ClientRegister::ClientName> &remaining)
{
    const QString folderName = name(firstName, lastName);
    // Two clients whose names give the same folder share it.
    for (const ClientRegister::ClientName &other : remaining) {
        if (name(other.FirstName, other.LastName) == folderName)
            return false;
    }
    const QString path = QDir(exportRoot).filePath(folderName);
    const QFileInfo folder(path);
    // A link is never followed: its target belongs to someone else.
    if (!folder.isDir() || folder.isSymLink() || !FileNames::liesDirectlyInside(path, exportRoot))
        return false;
    return QDir(path).removeRecursively();
}

} // namespace ClientExportFolder
