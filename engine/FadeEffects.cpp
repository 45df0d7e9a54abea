/*
 * Steps a volume value up or down by one with a fixed pause after each value, emitting every value
 * through WorkProgress and then Finished; a cleared running flag cuts the ramp short.
 */
#include "FadeEffects.h"

#include <QThread>

#include <algorithm>

FadeEffect::FadeEffect(QObject *parent) : QObject(parent) {}

void FadeEffect::StopWork()
{
    running.store(false);
}

void FadeEffect::ramp(int first, int last, int step, int pauseMs)
{
    for (int value = first; step > 0 ? value <= last : value >= last; value += step) {
        // The first value is always reported, even after a StopWork.
        if (value != first && !running.load())
            return;
        emit WorkProgress(value);
        QThread::msleep(pauseMs);
    }
}

FadeInEffect::FadeInEffect(QObject *parent) : FadeEffect(parent) {}

void FadeInEffect::DoWork(int setVol)
{
    DoWorkFrom(0, setVol);
}

void FadeInEffect::DoWorkFrom(int from, int setVol)
{
    if (setVol > 0)
        ramp(std::max(from, 0), setVol, +1, 20);
    emit Finished();
}

FadeOutEffect::FadeOutEffect(QObject *parent) : FadeEffect(parent) {}

void FadeOutEffect::DoWork(int setVol)
{
    if (setVol > 0)
        ramp(setVol, 1, -1, 10);
    emit Finished();
}
