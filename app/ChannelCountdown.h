#pragma once

#include "ChannelState.h"

#include <QString>
#include <QtGlobal>

// The once-a-second display of one channel's clock: the time left of the
// whole list and of the step now playing. The engine keeps that clock as the
// output plays the steps (ChannelState), so the countdown shows the step that
// is sounding, from the moment its sound starts, and never ends one: each
// step ends when its frames have played, and the run's end comes as the
// engine's report.
//
// Plain logic without a timer or widgets: the caller ticks it once a second
// and shows what the tick says.
class ChannelCountdown
{
public:
    // What one tick shows.
    struct Tick
    {
        qint64 therapyTimeLeft = 0; // the list's time left, in whole seconds rounded up
        QString frequency;          // the frequency text of the step now playing
        QString stepTimeText;       // the step's time left as the panel shows it
    };

    explicit ChannelCountdown(ChannelState &state) : shared(state) {}

    // A compilation: both totals become the list's total.
    void setTotal(qint64 totalMs);
    // Stop and the end-of-run reset: the list's time left starts over.
    void rewind() { TherapyTimeLeft = TherapyTotalTime; }

    // Reads the engine's clock. A time left shows as the seconds it has begun
    // (2.3 s left shows "00:00:03"), so the first tick of a step shows its
    // whole run time.
    Tick tick();

    // Milliseconds of the whole list, summed in 64 bits; the time left as the
    // last tick found it.
    qint64 TherapyTotalTime = 0;
    qint64 TherapyTimeLeft = 0;

private:
    ChannelState &shared;
};
