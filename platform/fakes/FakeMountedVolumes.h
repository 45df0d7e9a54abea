#pragma once

#include "InstalledFake.h"
#include "MountedVolumes.h"

#include <QDir>

// Volumes the test describes. at() answers as the system does: with the
// listed volume that holds the path (the one with the longest root that is
// the path or a folder above it), or an invalid volume when none does. A
// mount point whose volume the test has taken away is thus answered by the
// volume around it, as an emptied mount point is.
class FakeMountedVolumes : public InstalledFake<MountedVolumes>
{
public:
    QVector<Volume> volumes;

    QVector<Volume> list() const override { return volumes; }
    Volume at(const QString &path) const override
    {
        if (path.isEmpty())
            return Volume();
        const QString wanted = QDir::cleanPath(path);
        Volume found;
        int foundLength = -1;
        for (const Volume &volume : volumes) {
            const QString root = QDir::cleanPath(volume.rootPath);
            const bool holds =
                wanted == root ||
                wanted.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
            if (holds && root.size() > foundLength) {
                found = volume;
                foundLength = root.size();
            }
        }
        return found;
    }
};
