#pragma once

#include "Platform.h"

#include <QtGlobal>

// Keeps the system and the display awake while the program runs, or lets them
// sleep as usual again. The values are the execution-state flags of Windows
// power management.
class SleepInhibitor : public PlatformService<SleepInhibitor>
{
public:
    static constexpr quint32 Continuous = 0x80000000u;
    static constexpr quint32 SystemRequired = 0x00000001u;
    static constexpr quint32 DisplayRequired = 0x00000002u;
    // Neither the system nor the display may sleep, until told otherwise.
    static constexpr quint32 StayAwake = Continuous | SystemRequired | DisplayRequired;
    // The system's normal sleep behaviour.
    static constexpr quint32 Normal = Continuous;

    virtual ~SleepInhibitor() = default;

    // awake true: StayAwake; false: Normal.
    void keepAwake(bool awake) { requestState(awake ? StayAwake : Normal); }

protected:
    virtual void requestState(quint32 flags) = 0;

private:
    friend class PlatformService<SleepInhibitor>;
    static SleepInhibitor &system();
};

// Tells Windows; elsewhere only remembers the request (there is no system-wide
// equivalent this program relies on), so that it can be read back.
class SystemSleepInhibitor : public SleepInhibitor
{
public:
    // The latest request; 0 before the first.
    quint32 requestedState() const { return requested; }

protected:
    void requestState(quint32 flags) override;

private:
    quint32 requested = 0;
};
