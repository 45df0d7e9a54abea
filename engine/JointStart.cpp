#include "JointStart.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
// How often a waiting channel asks whether it was told to stop.
constexpr qint64 StopCheckMs = 50;
} // namespace

JointStart::JointStart(int channels) : missing(std::max(channels, 1)), notBegun(missing) {}

void JointStart::begin()
{
    QMutexLocker lock(&mutex);
    if (notBegun > 0)
        --notBegun;
    sinceLastBegin.start();
    changed.wakeAll();
}

bool JointStart::arrive(const std::function<void()> &start, const std::function<bool()> &leave)
{
    QMutexLocker lock(&mutex);
    if (leave && leave()) {
        // Told so before arriving: as a channel that withdraws.
        if (!released && --missing <= 0)
            release();
        changed.wakeAll();
        return false;
    }
    if (!released && --missing > 0) {
        auto own = waiting.insert(waiting.end(), Waiting{&start, &leave});
        bool waitedItsLimit = false;
        while (!own->started && !own->left && !released) {
            if (leave && leave()) {
                own->left = true;
                break;
            }
            qint64 sliceMs = StopCheckMs;
            // The limit runs once every channel has begun: until then one
            // is still playing out the run it replaced.
            if (notBegun == 0) {
                const qint64 left = LimitMs - sinceLastBegin.elapsed();
                if (left <= 0) {
                    waitedItsLimit = true;
                    break;
                }
                sliceMs = std::min(sliceMs, left);
            }
            changed.wait(&mutex, static_cast<unsigned long>(sliceMs));
        }
        const bool started = own->started;
        const bool left = own->left;
        waiting.erase(own);
        if (started)
            return true;
        // Counted as arrived: the others go on waiting for the rest.
        if (left)
            return false;
        // The others are not waited for any longer, nor is anyone after
        // this.
        if (waitedItsLimit)
            release();
    } else {
        release();
    }
    // The others' streams have been started; this one's comes right after.
    lock.unlock();
    start();
    return true;
}

void JointStart::withdraw()
{
    QMutexLocker lock(&mutex);
    if (!released && --missing <= 0)
        release();
    changed.wakeAll();
}

void JointStart::withdrawBeforeBeginning()
{
    QMutexLocker lock(&mutex);
    if (notBegun > 0)
        --notBegun;
    sinceLastBegin.start();
    if (!released && --missing <= 0)
        release();
    changed.wakeAll();
}

void JointStart::release()
{
    released = true;
    for (Waiting &other : waiting) {
        if (other.started || other.left)
            continue;
        // Told to stop or pause since it last looked: it must not sound.
        if (*other.leave && (*other.leave)()) {
            other.left = true;
            continue;
        }
        (*other.start)();
        other.started = true;
    }
    changed.wakeAll();
}
