/*
 * Hands out one shared SystemClock that reads the local time.
 */
#include "Clock.h"

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}
