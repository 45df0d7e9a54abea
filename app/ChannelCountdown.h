#pragma once

#include "ChannelState.h"

#include <QString>
#include <QtGlobal>

// The once-a-second clock of one channel: the time left of the whole list,
// kept by the main window alone, and the time left of the step now playing,
// shared with the channel's worker. It is also the clock of the steps: a tick
// that finds 1000 ms or less left of the current step says that step's tone
// must end, so the worker goes on with the next one.
//
// Plain logic without a timer or widgets: the caller ticks it once a second
// and carries out what the tick says.
class ChannelCountdown
{
public:
    // What one tick found and what the caller must do with it.
    struct Tick
    {
        // The tick showed the list's time left (false when it found the list
        // already at its end).
        bool shown = false;
        qint64 therapyTimeLeft = 0; // the list's time left it showed
        QString frequency;          // the frequency text of the step now playing
        QString stepTimeText;       // the step's time left as the panel shows it
        // The step with this serial has 1000 ms or less left: end its tone.
        bool stopStep = false;
        quint64 stepSerial = 0;
        // Less than 1000 ms of the list is left: the run is over.
        bool listEnded = false;
    };

    explicit ChannelCountdown(ChannelState &state) : shared(state) {}

    // A compilation: both totals become the list's total.
    void setTotal(qint64 totalMs);
    // Stop and the end-of-run reset: the list's time left starts over.
    void rewind() { TherapyTimeLeft = TherapyTotalTime; }

    // One second has passed. Shows the values before it lowers them, so the
    // first tick after a Start shows the whole total and the first step's whole
    // run time.
    Tick tick();

    // Milliseconds of the whole list, summed in 64 bits.
    qint64 TherapyTotalTime = 0;
    qint64 TherapyTimeLeft = 0;

private:
    ChannelState &shared;
};
