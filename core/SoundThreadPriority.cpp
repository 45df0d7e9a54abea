#include "SoundThreadPriority.h"

#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <sched.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace SoundThreadPriority {

namespace {

int niceOf(pid_t thread)
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread));
    return errno == 0 ? value : 0;
}

// The lowest nice value the user may set (RLIMIT_NICE); a privileged user
// may go lower still.
int lowestAllowed()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return -20;
    return 20 - int(std::min<rlim_t>(limit.rlim_cur, 40));
}

// Lowers the thread's nice value towards Wanted as far as allowed; returns
// the value it has then.
int raise(pid_t thread)
{
    const int now = niceOf(thread);
    if (now <= Wanted)
        return now;
    if (setpriority(PRIO_PROCESS, id_t(thread), Wanted) == 0)
        return Wanted;
    const int lowest = std::max(Wanted, lowestAllowed());
    if (lowest < now && setpriority(PRIO_PROCESS, id_t(thread), lowest) == 0)
        return lowest;
    return now;
}

// Real-time round-robin scheduling at RealTimeWanted, reset in the threads
// this one starts, where the user may have it and no processor time limit
// would come with it.
bool runInRealTime(pid_t thread)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return false;
    sched_param param{};
    param.sched_priority = RealTimeWanted;
    return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
}

} // namespace

bool raiseFeedingThread()
{
    raiseCurrentThread();
    const bool realTime = runInRealTime(pid_t(syscall(SYS_gettid)));
    static std::once_flag logged;
    std::call_once(logged, [realTime] {
        if (realTime)
            qDebug().noquote() << "Threads that feed the tones run in real time";
        else
            qDebug().noquote() << "Threads that feed the tones run at their nice value: the "
                                  "system allows no real-time scheduling";
    });
    return realTime;
}

int raiseCurrentThread()
{
    const pid_t self = pid_t(syscall(SYS_gettid));
    const int before = niceOf(self);
    const int granted = raise(self);
    static std::once_flag logged;
    std::call_once(logged, [before, granted] {
        if (granted < before)
            qDebug().noquote() << QStringLiteral("Sound threads run at nice %1").arg(granted);
        else
            qDebug().noquote() << QStringLiteral(
                                      "Sound threads run at nice %1: the system allows no higher")
                                      .arg(granted);
    });
    return granted;
}

} // namespace SoundThreadPriority
