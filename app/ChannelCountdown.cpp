#include "ChannelCountdown.h"

#include "TimeText.h"

namespace {

constexpr qint64 Second = 1000;

const QString StepEnded = QStringLiteral("00:00:00");
const QString LastSecond = QStringLiteral("00:00:01");

} // namespace

void ChannelCountdown::setTotal(qint64 totalMs)
{
    TherapyTotalTime = totalMs;
    TherapyTimeLeft = totalMs;
}

ChannelCountdown::Tick ChannelCountdown::tick()
{
    Tick tick;
    if (TherapyTimeLeft < Second) {
        tick.stepTimeText = StepEnded;
        tick.listEnded = true;
        return tick;
    }

    tick.shown = true;
    tick.therapyTimeLeft = TherapyTimeLeft;
    tick.frequency = shared.frequencyText.get();
    TherapyTimeLeft -= Second;

    // The serial before the time left: the worker stores a step's time left
    // before its serial, so the time read below belongs to this step or to a
    // later one, never to an earlier one.
    const quint64 serial = shared.stepSerial();
    qint32 left = shared.frequencyTimeLeft.load();
    if (left <= Second) {
        tick.stepTimeText = LastSecond;
        tick.stopStep = true;
        tick.stepSerial = serial;
    } else {
        tick.stepTimeText = msToTime(left);
        // Lowered only if the worker has not begun another step since the
        // read: a new step's run time is never cut by the old step's tick.
        shared.frequencyTimeLeft.compare_exchange_strong(left, left - qint32(Second));
    }

    if (TherapyTimeLeft < Second) {
        tick.stepTimeText = StepEnded;
        tick.listEnded = true;
    }
    return tick;
}
