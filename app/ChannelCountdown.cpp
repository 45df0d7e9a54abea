/*
 * Turns the engine's shared clock into one tick's display values, with times rounded up to whole
 * seconds.
 */
#include "ChannelCountdown.h"

#include "TimeText.h"

#include <algorithm>

namespace {

constexpr qint64 Second = 1000;

qint64 wholeSecondsUp(qint64 ms)
{
    // Negative times count as zero; 2300 ms gives (2300 + 999) / 1000 * 1000 = 3000.
    return (std::max<qint64>(ms, 0) + Second - 1) / Second * Second;
}

} // namespace

void ChannelCountdown::setTotal(qint64 totalMs)
{
    TherapyTotalTime = totalMs;
    TherapyTimeLeft = totalMs;
}

ChannelCountdown::Tick ChannelCountdown::tick()
{
    // Floored at zero once the engine's done time passes the total.
    TherapyTimeLeft = std::max<qint64>(0, TherapyTotalTime - shared.listTimeDone.load());
    Tick tick;
    tick.therapyTimeLeft = wholeSecondsUp(TherapyTimeLeft);
    tick.frequency = shared.frequencyText.get();
    tick.stepTimeText = msToTime(wholeSecondsUp(shared.frequencyTimeLeft.load()));
    return tick;
}
