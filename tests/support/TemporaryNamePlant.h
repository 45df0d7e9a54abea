#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// What someone with write access to a folder can do to a file the program is
// writing there under a temporary name: remove the name and put a link to a
// file of their choice there, or a FIFO, on which a writer that opens the
// name waits for good.
namespace TemporaryNamePlant {

// Finds the one entry of folder that matches pattern (".DOZU.pdf.*.part"),
// removes it and puts a symbolic link to linkTarget at its name, or a FIFO
// when linkTarget is empty. The path planted, or empty when there was not
// exactly one such entry or the plant failed.
inline QString replace(const QString &folder, const QString &pattern, const QString &linkTarget)
{
    const QStringList found =
        QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System);
    if (found.size() != 1)
        return QString();
    const QString path = QDir(folder).filePath(found.first());
    if (!QFile::remove(path))
        return QString();
    const bool planted = linkTarget.isEmpty()
                             ? ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0
                             : QFile::link(linkTarget, path);
    return planted ? path : QString();
}

} // namespace TemporaryNamePlant
