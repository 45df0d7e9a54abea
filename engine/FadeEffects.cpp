#include "FadeEffects.h"

#include <QThread>

#include <algorithm>

namespace {

// Emits first, first + step, ... up to and including last, pausing after each
// value; every value after the first is emitted only while running is set.
template <typename Emit>
void ramp(int first, int last, int step, int pauseMs, const std::atomic<bool> &running,
          Emit emitValue)
{
    for (int value = first; step > 0 ? value <= last : value >= last; value += step) {
        if (value != first && !running.load())
            return;
        emitValue(value);
        QThread::msleep(pauseMs);
    }
}

} // namespace

FadeInEffect::FadeInEffect(QObject *parent) : QObject(parent) {}

void FadeInEffect::DoWork(int setVol)
{
    DoWorkFrom(0, setVol);
}

void FadeInEffect::DoWorkFrom(int from, int setVol)
{
    if (setVol > 0)
        ramp(std::max(from, 0), setVol, +1, 20, running, [this](int v) { emit WorkProgress(v); });
    emit Finished();
}

void FadeInEffect::StopWork()
{
    running.store(false);
}

FadeOutEffect::FadeOutEffect(QObject *parent) : QObject(parent) {}

void FadeOutEffect::DoWork(int setVol)
{
    if (setVol > 0)
        ramp(setVol, 1, -1, 10, running, [this](int v) { emit WorkProgress(v); });
    emit Finished();
}

void FadeOutEffect::StopWork()
{
    running.store(false);
}
