#include "JointStart.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>

JointStart::JointStart(int channels) : missing(std::max(channels, 1)) {}

void JointStart::arrive(const std::function<void()> &start)
{
    QMutexLocker lock(&mutex);
    if (!released && --missing > 0) {
        auto own = waiting.insert(waiting.end(), Waiting{&start});
        QDeadlineTimer limit(LimitMs, Qt::PreciseTimer);
        while (!own->started && !released && startedAll.wait(&mutex, limit)) {
        }
        const bool started = own->started;
        waiting.erase(own);
        if (started)
            return;
        // The others are not waited for any longer, nor is anyone after this.
        release();
    } else {
        release();
    }
    // The others' streams have been started; this one's comes right after.
    lock.unlock();
    start();
}

void JointStart::withdraw()
{
    QMutexLocker lock(&mutex);
    if (!released && --missing <= 0)
        release();
}

void JointStart::release()
{
    released = true;
    for (Waiting &other : waiting) {
        if (!other.started) {
            (*other.start)();
            other.started = true;
        }
    }
    startedAll.wakeAll();
}
