/*
 * Runs one piece of work on the global thread pool. The handle and the pool task share a Progress
 * whose done flag, guarded by its mutex, is set once the work returns, and that wakes anyone
 * waiting.
 */
#include "RampTask.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>
#include <QWaitCondition>

struct RampTask::Progress
{
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    bool done = false;
};

namespace {

class Runnable : public QRunnable
{
public:
    Runnable(std::function<void()> work, std::shared_ptr<RampTask::Progress> progress)
        : work(std::move(work)), progress(std::move(progress))
    {
    }

    void run() override;

private:
    std::function<void()> work;
    std::shared_ptr<RampTask::Progress> progress;
};

} // namespace

void Runnable::run()
{
    work();
    // Set under the mutex, so a waiter between its check and its wait cannot miss the wake.
    QMutexLocker lock(&progress->mutex);
    progress->done = true;
    progress->changed.wakeAll();
}

void RampTask::start(std::function<void()> work)
{
    // Each start makes a fresh Progress, so a task started earlier reports only to its own.
    progress = std::make_shared<Progress>();
    auto *runnable = new Runnable(std::move(work), progress);
    // One start at a time, so the workers of both channels do not take the
    // same added thread from each other.
    static QMutex startMutex;
    QMutexLocker lock(&startMutex);
    QThreadPool *pool = QThreadPool::globalInstance();
    // Until the pool takes the task, one thread is added at a time, so it starts at once rather
    // than queueing.
    while (!pool->tryStart(runnable))
        pool->setMaxThreadCount(pool->maxThreadCount() + 1);
}

bool RampTask::isRunning() const
{
    if (!progress)
        return false;
    QMutexLocker lock(&progress->mutex);
    return !progress->done;
}

void RampTask::waitForFinished() const
{
    if (!progress)
        return;
    QMutexLocker lock(&progress->mutex);
    // The loop also covers waking without done set.
    while (!progress->done)
        progress->changed.wait(&progress->mutex);
}
