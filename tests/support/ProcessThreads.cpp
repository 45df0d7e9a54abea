#include "ProcessThreads.h"

#include "SoundThreadPriority.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <thread>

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
        threads.append({id, QString::fromUtf8(comm.readAll().trimmed()), niceOf(id)});
    }
    return threads;
}

pid_t current()
{
    return pid_t(syscall(SYS_gettid));
}

int niceOf(pid_t thread)
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread));
    return errno == 0 ? value : 0;
}

int grantedToSoundThreads()
{
    int granted = 0;
    std::thread asking([&granted] { granted = SoundThreadPriority::raiseCurrentThread(); });
    asking.join();
    return granted;
}

} // namespace ProcessThreads
