/*
 * Records each requested flag set and, on Windows only, passes the same bits to
 * SetThreadExecutionState; elsewhere the record alone changes.
 */
#include "SleepInhibitor.h"

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

SleepInhibitor &SleepInhibitor::system()
{
    static SystemSleepInhibitor inhibitor;
    return inhibitor;
}

void SystemSleepInhibitor::requestState(quint32 flags)
{
    requested = flags;
#ifdef Q_OS_WIN
    SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags));
#endif
}
