#pragma once

#include "MountedVolumes.h"

#include <QString>
#include <QStringList>

// What the flash-storage export decides without a widget: which volumes
// count as flash storage, how full a drive looks, which exported files are
// offered and where each copy goes.
namespace FlashStorage {

// 32 GiB: a drive this size or larger is not offered.
constexpr qint64 SizeLimit = qint64(32) * 1024 * 1024 * 1024;

// FAT family: on Windows the type name contains "FAT" (FAT12 to FAT32,
// exFAT); elsewhere it is vfat, msdos, exfat or fuse.fusefat, in any case.
bool isFatFamily(const QString &fileSystemType);

// Valid, ready, not named "System Reserved", under 32 GiB, writable and of
// the FAT family, tested in that order.
bool qualifies(const MountedVolumes::Volume &volume);

// Whether a qualifying volume is mounted at driveRoot now. A drive taken
// away after the listing leaves its mount point as a plain folder of the
// computer's own disk, which must never be filled in its place.
bool isMountedAt(const QString &driveRoot);

struct FreeSpace
{
    int totalMiB = 0;
    int freeMiB = 0;
    int percentFree = 0; // 0 when the total is 0 MiB
    QString colour;      // #00CC00 from 30 %, #FF8000 from 10 %, #FF0000 below
};
// From the byte counts of a volume (-1 for a drive that has gone).
FreeSpace freeSpace(qint64 bytesTotal, qint64 bytesAvailable);
// The free-space bar's style sheet in that colour.
QString freeSpaceStyle(const QString &colour);

// The MP3 files (name ending ".mp3" in any case) in folder and its
// sub-folders, hidden ones included (a client's name may begin with "."),
// as absolute paths in the order the walk finds them. Empty when the folder
// is missing.
QStringList findMp3Files(const QString &folder);

// A listed file's row text: its name up to the first ".mp3" (case-sensitive).
QString rowText(const QString &fileName);

// One file to copy: the source and the file of the same name directly in
// the drive's root folder.
struct CopyEntry
{
    QString source;
    QString destination;
    QString driveRoot; // as the drive list shows it
};
CopyEntry copyEntry(const QString &source, const QString &driveRoot);

} // namespace FlashStorage
