#pragma once

#include "InstalledFake.h"
#include "MountedVolumes.h"

// Volumes the test describes. at() answers with the listed volume whose root
// path is the given path, or an invalid volume.
class FakeMountedVolumes : public InstalledFake<MountedVolumes>
{
public:
    QVector<Volume> volumes;

    QVector<Volume> list() const override { return volumes; }
    Volume at(const QString &path) const override
    {
        for (const Volume &volume : volumes) {
            if (volume.rootPath == path)
                return volume;
        }
        return Volume();
    }
};
