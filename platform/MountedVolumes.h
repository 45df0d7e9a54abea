#pragma once

#include "Platform.h"

#include <QString>
#include <QVector>

// The volumes the operating system has mounted, as the flash-storage export
// lists them.
class MountedVolumes : public PlatformService<MountedVolumes>
{
public:
    struct Volume
    {
        bool valid = false;
        bool ready = false;
        QString displayName;
        QString rootPath;       // "/" as separator: "E:/", "/media/stick"
        QString fileSystemType; // as the system names it: "FAT32", "vfat", "fuse.fusefat"
        qint64 bytesTotal = -1;
        qint64 bytesAvailable = -1; // free bytes the user may write
        bool readOnly = false;
    };

    virtual ~MountedVolumes() = default;

    // Every mounted volume, in the order the system reports them.
    virtual QVector<Volume> list() const = 0;
    // The volume that holds path, read now; not valid when there is none.
    virtual Volume at(const QString &path) const = 0;

private:
    friend class PlatformService<MountedVolumes>;
    static MountedVolumes &system();
};

class SystemMountedVolumes : public MountedVolumes
{
public:
    QVector<Volume> list() const override;
    Volume at(const QString &path) const override;
};
