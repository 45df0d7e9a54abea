#include "ClientExportFolder.h"

#include "FileNames.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace ClientExportFolder {

namespace {

// Whether every entry of the folder is a plain file that an export of this
// client writes ("<name>-(<queue title>)-<run time>.mp3"). Anything else, a
// hidden file, a sub-folder or a link included, was put there by someone else.
bool holdsOnlyTheClientsExports(const QString &path, const QString &firstName,
                                const QString &lastName)
{
    const QString start =
        FileNames::exportText(firstName + QLatin1Char(' ') + lastName + QStringLiteral("-("));
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString fileName = entry.fileName();
        if (entry.isSymLink() || !entry.isFile() || !fileName.startsWith(start) ||
            !fileName.endsWith(QStringLiteral(".mp3")))
            return false;
    }
    return true;
}

} // namespace

QString root()
{
    return ProgramFolder::exportedTherapiesPath();
}

QString name(const QString &firstName, const QString &lastName)
{
    return FileNames::component(firstName + QLatin1Char(' ') + lastName);
}

bool remove(const QString &exportRoot, const QString &firstName, const QString &lastName,
            const QVector<ClientRecord> &remaining)
{
    const QString folderName = name(firstName, lastName);
    // The library therapies' exports go there, whoever is called that way.
    if (folderName == ProgramFolder::therapyExportFolderName())
        return false;
    // Two clients whose names give the same folder share it.
    for (const ClientRecord &other : remaining) {
        if (name(other.FirstName, other.LastName) == folderName)
            return false;
    }
    const QString path = QDir(exportRoot).filePath(folderName);
    const QFileInfo folder(path);
    // A link is never followed: its target belongs to someone else.
    if (!folder.isDir() || folder.isSymLink() || !FileNames::liesDirectlyInside(path, exportRoot))
        return false;
    if (!holdsOnlyTheClientsExports(path, firstName, lastName))
        return false;
    return QDir(path).removeRecursively();
}

} // namespace ClientExportFolder
