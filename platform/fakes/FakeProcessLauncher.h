#pragma once

#include "InstalledFake.h"
#include "ProcessLauncher.h"

#include <QVector>

// Records every start and starts nothing; each start succeeds unless the
// test asks for failures.
class FakeProcessLauncher : public InstalledFake<ProcessLauncher>
{
public:
    struct Launch
    {
        QString program;
        QStringList arguments;
    };

    const QVector<Launch> &launched() const { return launches; }
    // With true, every later start is recorded and reported as failed.
    void failStarts(bool fail) { failing = fail; }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        launches.append({program, arguments});
        return !failing;
    }

private:
    QVector<Launch> launches;
    bool failing = false;
};
