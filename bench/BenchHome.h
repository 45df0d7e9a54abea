#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Every benchmark runs in a temporary home folder, never the user's, and draws
// its widgets offscreen unless the environment says otherwise. Create it
// before the application object.
class BenchHome
{
public:
    BenchHome()
    {
        qputenv("HOME", QFile::encodeName(dir.path()));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};
