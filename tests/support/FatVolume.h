#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real FAT volume for tests and benchmarks, made without a kernel module:
// an image file formatted by mkfs.vfat (dosfstools) and mounted in user space
// by fusefat, read-write, under a temporary folder. Unmounted (fusermount -u)
// when the object goes, and also when the process is killed: fusefat runs as
// its child and ends with it, and is unmounted when fusefat itself dies.
//
//     if (const QString why = FatVolume::unavailable(); !why.isEmpty())
//         QSKIP(qPrintable(why));
//     FatVolume drive(16);
//     QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
//     ... drive.root() ...
class FatVolume
{
public:
    // Why no volume can be made here (/dev/fuse missing or not open to this
    // user, a tool missing); empty when one can.
    static QString unavailable();
    // Why the FUSE device at devicePath cannot serve a mount for this user;
    // empty when it opens for reading and writing.
    static QString fuseUnavailable(const QString &devicePath);

    explicit FatVolume(int megabytes);
    ~FatVolume();
    FatVolume(const FatVolume &) = delete;
    FatVolume &operator=(const FatVolume &) = delete;

    bool isMounted() const { return mounted; }
    // Unmounts now, as pulling the drive out would: the mount point stays
    // behind as an empty folder of the computer's own disk. False when the
    // volume is still mounted afterwards.
    bool unmount();
    QString error() const { return failure; }
    // The mount point, without a trailing "/".
    QString root() const { return mountPoint; }

private:
    QTemporaryDir dir;
    QProcess fusefat;
    QString mountPoint;
    bool mounted = false;
    QString failure;
};
