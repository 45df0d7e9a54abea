#pragma once

#include "Cameras.h"
#include "InstalledFake.h"

// A camera list the test chooses: none by default, or the names it offers.
class FakeCameras : public InstalledFake<Cameras>
{
public:
    explicit FakeCameras(const QStringList &offered = {}) : offered(offered) {}

    QStringList available() const override { return offered; }

private:
    QStringList offered;
};
