#include "FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool removeFolderTree(const QString &path)
{
    const QFileInfo top(path);
    if (top.isSymLink())
        return QFile::remove(path);
    if (!top.exists())
        return true;
    if (!top.isDir())
        return QFile::remove(path);
    // removeRecursively descends into real folders only and removes links
    // inside as plain entries.
    return QDir(path).removeRecursively();
}
