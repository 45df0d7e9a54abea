#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>

#include <memory>

// Holds the thread `context` lives on inside a call queued to it, so that
// nothing else runs there until the hold is let go, at the latest as the hold
// goes: how a test shows a run stuck in its thread, or keeps it from moving
// on while the test looks.
class ThreadHold
{
public:
    explicit ThreadHold(QObject *context, int limitMs = 10000)
    {
        auto entered = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            context,
            [entered, gate = gate] {
                entered->release();
                gate->acquire();
            },
            Qt::QueuedConnection);
        holding = entered->tryAcquire(1, limitMs);
    }
    ThreadHold(const ThreadHold &) = delete;
    ThreadHold &operator=(const ThreadHold &) = delete;
    ~ThreadHold() { letGo(); }

    // The thread reached the call within the limit and is held there.
    bool holds() const { return holding; }
    void letGo()
    {
        if (!let) {
            let = true;
            gate->release();
        }
    }

private:
    // Shared with the call, which may run after the hold has gone.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    bool holding = false;
    bool let = false;
};
