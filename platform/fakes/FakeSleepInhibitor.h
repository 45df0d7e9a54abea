#pragma once

#include "InstalledFake.h"
#include "SleepInhibitor.h"

#include <QVector>

// Records every requested state (SleepInhibitor::StayAwake or Normal) and
// tells the system nothing.
class FakeSleepInhibitor : public InstalledFake<SleepInhibitor>
{
public:
    const QVector<quint32> &requests() const { return states; }
    // Whether the latest request keeps the system awake.
    bool keepsAwake() const { return !states.isEmpty() && states.last() == StayAwake; }

protected:
    void requestState(quint32 flags) override { states.append(flags); }

private:
    QVector<quint32> states;
};
