#pragma once

#include "FileRemover.h"
#include "InstalledFake.h"

#include <QSet>

// Deletes for real, except the paths the test names: those it refuses and
// leaves in place, as Windows does with a file another program holds open.
class FakeFileRemover : public InstalledFake<FileRemover>
{
public:
    void refuse(const QString &path) { refused.insert(path); }

    bool removeFile(const QString &path) override
    {
        return !refused.contains(path) && real.removeFile(path);
    }
    bool removeEmptyFolder(const QString &path) override
    {
        return !refused.contains(path) && real.removeEmptyFolder(path);
    }

private:
    SystemFileRemover real;
    QSet<QString> refused;
};
