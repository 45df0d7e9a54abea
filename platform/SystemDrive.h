#pragma once

#include "Platform.h"

#include <QString>

// The root folder of the drive the operating system lives on, with "/" as
// separator and a trailing "/": "C:/" (from %SystemDrive%) on Windows, "/"
// elsewhere.
class SystemDrive : public PlatformService<SystemDrive>
{
public:
    virtual ~SystemDrive() = default;

    virtual QString rootPath() const = 0;

private:
    friend class PlatformService<SystemDrive>;
    static SystemDrive &system();
};

class RealSystemDrive : public SystemDrive
{
public:
    QString rootPath() const override;
};
