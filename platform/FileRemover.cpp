#include "FileRemover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

namespace {

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// A link that the system deletes like a folder: a junction, or a Windows
// symbolic link to a folder. Shortcut files (.lnk), which Qt also reports as
// links, are plain files.
bool isFolderLink(const QFileInfo &info)
{
#ifdef Q_OS_WIN
    if (info.isJunction())
        return true;
    return info.isSymLink() && info.isDir() &&
           info.suffix().compare(QLatin1String("lnk"), Qt::CaseInsensitive) != 0;
#else
    Q_UNUSED(info)
    return false;
#endif
}

} // namespace

FileRemover &FileRemover::system()
{
    static SystemFileRemover remover;
    return remover;
}

bool FileRemover::removeTree(const QString &path)
{
    const QFileInfo top(path);
    if (isLink(top))
        return isFolderLink(top) ? removeEmptyFolder(path) : removeFile(path);
    if (!top.exists())
        return true;
    if (!top.isDir())
        return removeFile(path);

    // Depth first with an explicit stack: every folder's listing is read whole
    // and closed, so a deep tree needs neither deep recursion nor one open
    // handle per level. A folder is removed once everything in it was tried.
    struct Pending
    {
        QString path;
        bool listed;
    };
    QVector<Pending> stack{{path, false}};
    bool removedAll = true;
    while (!stack.isEmpty()) {
        Pending &current = stack.last();
        if (current.listed) {
            removedAll = removeEmptyFolder(current.path) && removedAll;
            stack.removeLast();
            continue;
        }
        current.listed = true;
        const QString folder = current.path;
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            if (isLink(entry))
                removedAll = (isFolderLink(entry) ? removeEmptyFolder(entry.filePath())
                                                  : removeFile(entry.filePath())) &&
                             removedAll;
            else if (entry.isDir())
                stack.append({entry.filePath(), false});
            else
                removedAll = removeFile(entry.filePath()) && removedAll;
        }
    }
    return removedAll;
}

bool SystemFileRemover::removeFile(const QString &path)
{
    return QFile::remove(path);
}

bool SystemFileRemover::removeEmptyFolder(const QString &path)
{
    return QDir().rmdir(path);
}
