#pragma once

#include <QElapsedTimer>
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
// A channel whose new run waits for the run it replaced to play out has not
// begun yet: the others wait for it to begin (the controller bounds how long
// a replaced run may take). Never waited for without end otherwise: a channel
// whose output failed, or whose run ended before it opened one, withdraws and
// is not waited for; one that has not arrived LimitMs after the last channel
// began (its server is slow to answer) is not waited for any longer, and
// every channel arriving after that starts at once. A channel told to stop
// or to pause while it waits leaves without starting (nothing of it has been
// heard, so there is nothing to fade), and the others go on without it.
class JointStart
{
public:
    // As long as the sound server is given to answer.
    static constexpr int LimitMs = 2000;

    // `channels`: how many channels were begun together.
    explicit JointStart(int channels);
    JointStart(const JointStart &) = delete;
    JointStart &operator=(const JointStart &) = delete;

    // A channel's run has begun on its thread (any run it replaced is over).
    void begin();
    // A channel's output is ready to sound: returns true once `start` has
    // been called, by this thread or by the last channel to arrive (then
    // while this one waits, so what `start` uses stays there). While it
    // waits, `leave` is asked now and then, and by the last channel to
    // arrive before it starts this one (from its own thread); once it says
    // so, this channel returns false without `start` being called, and the
    // others go on waiting for the rest.
    bool arrive(const std::function<void()> &start, const std::function<bool()> &leave = {});
    // A channel that has begun and will not arrive.
    void withdraw();
    // A channel that will neither begin nor arrive (its run ended first).
    void withdrawBeforeBeginning();

private:
    struct Waiting
    {
        const std::function<void()> *start;
        const std::function<bool()> *leave;
        bool started = false;
        bool left = false;
    };

    // Every channel has arrived or withdrawn, or one waited its limit
    // (locked).
    void release();

    QMutex mutex;
    QWaitCondition changed;
    int missing;  // not arrived nor withdrawn
    int notBegun; // not begun nor withdrawn before beginning
    QElapsedTimer sinceLastBegin;
    bool released = false;
    std::list<Waiting> waiting;
};
