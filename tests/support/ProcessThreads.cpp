/*
 * Reads every thread of the process from /proc/self/task and reports its id, name, nice value and
 * whether it runs on a round-robin or FIFO policy. The two probes make their request on a
 * short-lived std::thread that is joined before they return, so any raised priority lands on that
 * thread and the caller keeps its own.
 */
#include "ProcessThreads.h"

#include "SoundThreadPriority.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessThreads {

QVector<Thread> list()
{
    QVector<Thread> threads;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const pid_t id = pid_t(task.toInt());
        // A failed call gives -1, which even after masking matches neither SCHED_RR nor
        // SCHED_FIFO, so such a thread reads as not real-time.
        const int policy = sched_getscheduler(id) & ~SCHED_RESET_ON_FORK;
        threads.append({id, QString::fromUtf8(comm.readAll().trimmed()), niceOf(id),
                        policy == SCHED_RR || policy == SCHED_FIFO});
    }
    return threads;
}

pid_t current()
{
    return pid_t(syscall(SYS_gettid));
}

int niceOf(pid_t thread)
{
    // getpriority may legitimately return -1, so errno is cleared first and checked after; a
    // thread that has gone reads as nice 0.
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread));
    return errno == 0 ? value : 0;
}

int grantedToSoundThreads()
{
    int granted = 0;
    std::thread asking([&granted] { granted = SoundThreadPriority::raiseCurrentThread(); });
    // The worker stores its result before join returns, so reading granted afterwards sees it.
    asking.join();
    return granted;
}

bool realTimeAllowed()
{
    rlimit limit{};
    // Real time counts as allowed only when RLIMIT_RTTIME is unlimited and the worker can put
    // itself (pid 0) on SCHED_RR at RealTimeWanted.
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY)
        return false;
    bool allowed = false;
    std::thread asking([&allowed] {
        sched_param param{};
        param.sched_priority = SoundThreadPriority::RealTimeWanted;
        allowed = sched_setscheduler(0, SCHED_RR, &param) == 0;
    });
    asking.join();
    return allowed;
}

} // namespace ProcessThreads
