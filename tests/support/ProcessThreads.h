#pragma once

#include <QString>
#include <QVector>

#include <sys/types.h>

// The threads of this process as the system shows them (/proc/self/task),
// with their names and nice values: which threads run raised.
namespace ProcessThreads {

struct Thread
{
    pid_t id = 0;
    QString name;
    int nice = 0;
};

QVector<Thread> list();
pid_t current();
int niceOf(pid_t thread);
// The nice value the system grants a thread raised as the sound threads
// raise themselves (asked on a thread of its own: the caller stays as it is).
int grantedToSoundThreads();

} // namespace ProcessThreads
