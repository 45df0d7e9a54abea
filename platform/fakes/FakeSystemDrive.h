#pragma once

#include "InstalledFake.h"
#include "SystemDrive.h"

// A system drive whose root is a folder the test chooses, typically inside
// its temporary home folder.
class FakeSystemDrive : public InstalledFake<SystemDrive>
{
public:
    explicit FakeSystemDrive(const QString &rootPath) : root(rootPath) {}

    void setRootPath(const QString &rootPath) { root = rootPath; }
    QString rootPath() const override { return root; }

private:
    QString root;
};
