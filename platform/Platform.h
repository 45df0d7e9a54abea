#pragma once

#include <utility>

// The seam shared by every platform service (message boxes, file dialogs,
// desktop opener, tray icon, sleep inhibitor, process launcher, system drive,
// clock).
//
// Each service is an abstract class deriving from PlatformService<Itself> and
// declaring a private static `system()` that returns the real implementation.
// Code asks `Service::instance()` for the implementation in use; a test puts
// its own in place with `Service::setInstance()` (the fakes under fakes/ do it
// for their lifetime). Swap implementations on the GUI thread only, while no
// other thread uses the service.
template <class Service> class PlatformService
{
public:
    // The implementation in use: the one a test installed, else the real one.
    static Service &instance() { return installed ? *installed : Service::system(); }

    // Puts `service` in use (nullptr: the real one again) and returns the one
    // it replaces, so that the caller can put that one back.
    static Service *setInstance(Service *service) { return std::exchange(installed, service); }

protected:
    PlatformService() = default;
    ~PlatformService() = default;

private:
    static inline Service *installed = nullptr;
};
