#pragma once

#include "Clock.h"
#include "InstalledFake.h"

// A clock that stands still at the moment the test sets.
class FakeClock : public InstalledFake<Clock>
{
public:
    explicit FakeClock(const QDateTime &moment) : fixed(moment) {}
    explicit FakeClock(const QDate &day) : fixed(day.startOfDay()) {}

    void setNow(const QDateTime &moment) { fixed = moment; }
    QDateTime now() const override { return fixed; }

private:
    QDateTime fixed;
};
