/*
 * Turns each QStorageInfo into a Volume record: list reports every mounted volume, and at reads
 * the one that holds a path at the moment of the call.
 */
#include "MountedVolumes.h"

#include <QStorageInfo>

namespace {

MountedVolumes::Volume describe(const QStorageInfo &info)
{
    MountedVolumes::Volume volume;
    volume.valid = info.isValid();
    volume.ready = info.isReady();
    volume.displayName = info.displayName();
    volume.rootPath = info.rootPath();
    // The system gives the type as bytes in the local encoding.
    volume.fileSystemType = QString::fromLocal8Bit(info.fileSystemType());
    volume.bytesTotal = info.bytesTotal();
    volume.bytesAvailable = info.bytesAvailable();
    volume.readOnly = info.isReadOnly();
    return volume;
}

} // namespace

MountedVolumes &MountedVolumes::system()
{
    // Made on the first call and kept for the rest of the program's run.
    static SystemMountedVolumes volumes;
    return volumes;
}

QVector<MountedVolumes::Volume> SystemMountedVolumes::list() const
{
    QVector<Volume> volumes;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : mounted)
        volumes.append(describe(info));
    return volumes;
}

MountedVolumes::Volume SystemMountedVolumes::at(const QString &path) const
{
    // An empty path yields the default Volume without asking the system: not valid, sizes -1.
    if (path.isEmpty())
        return Volume();
    return describe(QStorageInfo(path));
}
