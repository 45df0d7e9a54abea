/*
 * Hands program and arguments to QProcess::startDetached, which reports whether the start
 * succeeded.
 */
#include "ProcessLauncher.h"

#include <QProcess>

ProcessLauncher &ProcessLauncher::system()
{
    static SystemProcessLauncher launcher;
    return launcher;
}

bool SystemProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
