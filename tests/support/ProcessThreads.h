#pragma once

#include <QString>
#include <QVector>

#include <sys/types.h>

// The threads of this process as the system shows them (/proc/self/task),
// with their names, nice values and scheduling: which threads run raised.
namespace ProcessThreads {

struct Thread
{
    pid_t id = 0;
    QString name;
    int nice = 0;
    bool realTime = false; // on a real-time scheduling policy
};

QVector<Thread> list();
pid_t current();
int niceOf(pid_t thread);
// The nice value the system grants a thread raised as the sound threads
// raise themselves (asked on a thread of its own: the caller stays as it is).
int grantedToSoundThreads();
// Whether the system lets a thread of this process run in real time at the
// priority the sound threads ask for, with no limit on its processor time
// (tried on a thread of its own).
bool realTimeAllowed();

} // namespace ProcessThreads
