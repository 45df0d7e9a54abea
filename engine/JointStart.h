#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <list>

// The channels begun by one command (Start Both) start to sound together.
// Each channel plays on a connection and a stream of its own, which open in
// their own time (tens of milliseconds apart, hundreds on a loaded machine),
// so each output opens its first stream held, fills it, and arrives here; the
// last to arrive starts every held stream at once, one right after the other
// from its own thread, and the sound server begins them together.
//
// Never waited for without end: a channel whose output failed, or whose run
// ended before it opened one, withdraws and is not waited for; one that has
// not arrived LimitMs after another arrived (its server is slow to answer)
// is not waited for any longer, and every channel arriving after that starts
// at once.
class JointStart
{
public:
    // As long as the sound server is given to answer.
    static constexpr int LimitMs = 2000;

    // `channels`: how many channels were begun together.
    explicit JointStart(int channels);
    JointStart(const JointStart &) = delete;
    JointStart &operator=(const JointStart &) = delete;

    // A channel's output is ready to sound: returns once `start` has been
    // called, by this thread or by the last channel to arrive (then while
    // this one waits, so what `start` uses stays there).
    void arrive(const std::function<void()> &start);
    // A channel that will not arrive.
    void withdraw();

private:
    struct Waiting
    {
        const std::function<void()> *start;
        bool started = false;
    };

    // Every channel has arrived or withdrawn, or one waited its limit
    // (locked).
    void release();

    QMutex mutex;
    QWaitCondition startedAll;
    int missing;
    bool released = false;
    std::list<Waiting> waiting;
};
