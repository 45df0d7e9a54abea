#pragma once
// Shared set-up of the library and queue benchmarks: a temporary home folder
// holding a synthetic 5,000-therapy library and a client database, and a
// median of repeated timings.

#include "ClientQueue.h"
#include "ProgramFolder.h"
#include "RunTimes.h"
#include "SyntheticData.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace LibraryBench {

constexpr int Therapies = 5000;
constexpr int Steps = 50000;

// Points HOME at a temporary folder with the program folder, the library and
// a client database in it. The first client's queue holds queueLength
// therapies, spread over the library.
class Setup
{
public:
    explicit Setup(int queueLength)
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        QDir().mkpath(ProgramFolder::path());
        SyntheticData::LibrarySpec library;
        library.therapies = Therapies;
        library.steps = Steps;
        SyntheticData::ClientSpec clients;
        clients.clients = 200;
        clients.libraryTherapies = Therapies;
        clients.photos = false;
        QString error;
        ok = SyntheticData::writeLibrary(ProgramFolder::libraryPath(), library, nullptr, &error) &&
             SyntheticData::writeClients(ProgramFolder::clientDatabasePath(), clients, nullptr,
                                         &error);
        QStringList queue;
        for (int i = 0; i < queueLength; ++i)
            queue.append(QString::number(1 + (i * 97) % Therapies));
        ok = ok && ClientQueue::save(QStringLiteral("1"), QStringLiteral("Bench"), queue, &error) ==
                       ClientQueue::Outcome::Saved;
        if (!ok)
            std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
    }

    bool ok = false;

private:
    QTemporaryDir home;
};

// Runs work `runs` times and returns the median in milliseconds.
inline double medianMs(int runs, const std::function<void()> &work)
{
    return RunTimes::measure(runs, work).median;
}

inline void report(const char *what, double ms, double goalMs)
{
    std::printf("%-55s %9.2f ms  (goal < %.0f ms) %s\n", what, ms, goalMs,
                ms < goalMs ? "ok" : "MISSED");
}

} // namespace LibraryBench
