#pragma once

#include "Platform.h"

#include <QStringList>

// The cameras the system offers (any position), by device name. The client
// dialog asks it once to decide whether its webcam buttons work; a test can
// offer a camera on a machine without one.
class Cameras : public PlatformService<Cameras>
{
public:
    virtual ~Cameras() = default;

    // Empty when the system has no camera.
    virtual QStringList available() const = 0;

private:
    friend class PlatformService<Cameras>;
    static Cameras &system();
};

// The toolkit's multimedia list of cameras.
class SystemCameras : public Cameras
{
public:
    QStringList available() const override;
};
