#pragma once

#include "InstalledFake.h"
#include "ProcessLauncher.h"

#include <QVector>

// Records every start and starts nothing; each start succeeds.
class FakeProcessLauncher : public InstalledFake<ProcessLauncher>
{
public:
    struct Launch
    {
        QString program;
        QStringList arguments;
    };

    const QVector<Launch> &launched() const { return launches; }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append({program, arguments});
        return true;
    }

private:
    QVector<Launch> launches;
};
