#pragma once

#include <functional>
#include <memory>

// The handle of one volume ramp running as a task on the application's global
// thread pool. A ramp never waits in the pool's queue: when every pool thread
// is busy (an export or a print job may hold them for minutes), the pool is
// given one more thread, so a fade cannot stall behind them.
class RampTask
{
public:
    void start(std::function<void()> work);
    // True from start() until the work has returned.
    bool isRunning() const;
    void waitForFinished() const;

    struct Progress; // shared by the handle and the pool task

private:
    std::shared_ptr<Progress> progress;
};
