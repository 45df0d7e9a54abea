#include "SystemDrive.h"

#include <QDir>

SystemDrive &SystemDrive::system()
{
    static RealSystemDrive drive;
    return drive;
}

// Qt builds this from %SystemDrive% on Windows (falling back to "c:/").
QString RealSystemDrive::rootPath() const
{
    return QDir::rootPath();
}
