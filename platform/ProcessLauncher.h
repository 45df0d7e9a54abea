#pragma once

#include "Platform.h"

#include <QString>
#include <QStringList>

// Starts a program that runs on its own: the program neither waits for it nor
// talks to it afterwards.
class ProcessLauncher : public PlatformService<ProcessLauncher>
{
public:
    virtual ~ProcessLauncher() = default;

    // Pass an absolute path: a bare name is looked up on the search path, not
    // in the working folder. False when the program could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

private:
    friend class PlatformService<ProcessLauncher>;
    static ProcessLauncher &system();
};

class SystemProcessLauncher : public ProcessLauncher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
};
