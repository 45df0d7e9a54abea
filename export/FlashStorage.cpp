/*
 * Holds the flash-storage export's decisions that need no widget, as free functions with no shared
 * state. qualifies() filters a listed volume, and isMountedAt() checks the live volume list again
 * at copy time. freeSpace() and freeSpaceStyle() turn byte counts into the bar's figures and
 * colour. findMp3Files(), rowText() and copyEntry() turn the export folder into list rows and copy
 * pairs.
 */
#include "FlashStorage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace FlashStorage {

bool isFatFamily(const QString &fileSystemType)
{
#ifdef Q_OS_WIN
    // The test is case-sensitive, so "FAT32" and "exFAT" match but a lower-case "fat" would not.
    return fileSystemType.contains(QLatin1String("FAT"));
#else
    static const QStringList fat{QStringLiteral("vfat"), QStringLiteral("msdos"),
                                 QStringLiteral("exfat"), QStringLiteral("fuse.fusefat")};
    return fat.contains(fileSystemType, Qt::CaseInsensitive);
#endif
}

bool qualifies(const MountedVolumes::Volume &volume)
{
    // The tests short-circuit left to right, and the size test is strict, so a volume of exactly
    // 32 GiB is refused.
    return volume.valid && volume.ready && volume.displayName != QLatin1String("System Reserved") &&
           volume.bytesTotal < SizeLimit && !volume.readOnly && isFatFamily(volume.fileSystemType);
}

bool isMountedAt(const QString &driveRoot)
{
    if (driveRoot.isEmpty())
        return false;
    const MountedVolumes::Volume now = MountedVolumes::instance().at(driveRoot);
    // cleanPath drops trailing separators, so "/media/usb/" and "/media/usb" compare equal; a path
    // that now belongs to another volume or to none fails here.
    return QDir::cleanPath(now.rootPath) == QDir::cleanPath(driveRoot) && qualifies(now);
}

FreeSpace freeSpace(qint64 bytesTotal, qint64 bytesAvailable)
{
    constexpr qint64 MiB = 1024 * 1024;
    FreeSpace space;
    // Integer division truncates toward zero, so the -1 of a vanished drive gives 0 MiB, a
    // percentage of 0 and red.
    space.totalMiB = int(bytesTotal / MiB);
    space.freeMiB = int(bytesAvailable / MiB);
    // For example, 16000 MiB total and 4000 free gives 4000 * 100 / 16000 = 25, which falls in the
    // orange band.
    space.percentFree = space.totalMiB > 0 ? space.freeMiB * 100 / space.totalMiB : 0;
    if (space.percentFree >= 30)
        space.colour = QStringLiteral("#00CC00");
    else if (space.percentFree >= 10)
        space.colour = QStringLiteral("#FF8000");
    else
        space.colour = QStringLiteral("#FF0000");
    return space;
}

QString freeSpaceStyle(const QString &colour)
{
    return QStringLiteral("QProgressBar { font: 75 10pt 'Segoe UI bold'; color: rgb(0, 0, 0); "
                          "border: 1px solid rgb(223, 223, 223); background-color: rgb(255, 255, "
                          "255); text-align: center; }\nQProgressBar::chunk { background-color: ") +
           colour + QStringLiteral("; }\nQToolTip { padding: 5px; }");
}

QStringList findMp3Files(const QString &folder)
{
    QStringList files;
    QDirIterator walk(folder, {QStringLiteral("*.mp3")},
                      QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(QFileInfo(walk.next()).absoluteFilePath());
    return files;
}

QString rowText(const QString &fileName)
{
    const int end = fileName.indexOf(QLatin1String(".mp3"));
    return end < 0 ? fileName : fileName.left(end);
}

CopyEntry copyEntry(const QString &source, const QString &driveRoot)
{
    QString root = driveRoot;
    // A separator is added only when missing, so "/media/usb" and "/media/usb/" with source
    // "/x/a.mp3" both give "/media/usb/a.mp3", while driveRoot is kept as given.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return {source, root + QFileInfo(source).fileName(), driveRoot};
}

} // namespace FlashStorage
