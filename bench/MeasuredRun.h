#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// A reference program (sox, dd, cp, or the benchmark itself) run to its end
// with its output discarded: its wall time and the peak memory of that child
// alone.
struct MeasuredRun
{
    bool ok = false; // started and exited with 0
    double seconds = 0;
    long peakKB = 0;

    static MeasuredRun of(const QStringList &command)
    {
        std::vector<QByteArray> bytes;
        for (const QString &part : command)
            bytes.push_back(QFile::encodeName(part));
        std::vector<char *> argv;
        for (QByteArray &part : bytes)
            argv.push_back(part.data());
        argv.push_back(nullptr);

        QElapsedTimer clock;
        clock.start();
        const pid_t child = fork();
        if (child == 0) {
            FILE *null = std::fopen("/dev/null", "w");
            if (null) {
                dup2(fileno(null), STDOUT_FILENO);
                dup2(fileno(null), STDERR_FILENO);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        MeasuredRun run;
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) < 0)
            return run;
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.peakKB = usage.ru_maxrss;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return run;
    }
};
