#pragma once

#include "Platform.h"

#include <QDate>
#include <QDateTime>

// "Today" and "now" in local time, for code whose result depends on the date.
class Clock : public PlatformService<Clock>
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

private:
    friend class PlatformService<Clock>;
    static Clock &system();
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override;
};
