#pragma once

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

inline double msSince(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// The times of repeated runs of one measured path, in milliseconds.
struct RunTimes
{
    double first = 0;
    double fastest = 0;
    double median = 0;
    double slowest = 0;

    // From the times in the order the runs took place.
    static RunTimes of(std::vector<double> ms)
    {
        RunTimes times;
        if (ms.empty())
            return times;
        times.first = ms.front();
        std::sort(ms.begin(), ms.end());
        times.fastest = ms.front();
        times.median = ms[ms.size() / 2];
        times.slowest = ms.back();
        return times;
    }

    // Runs work `runs` times, timing each run on its own.
    static RunTimes measure(int runs, const std::function<void()> &work)
    {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            work();
            ms.push_back(msSince(clock));
        }
        return of(std::move(ms));
    }

    // "median 1.2 ms, slowest 3.4 ms"
    QString text(int decimals) const
    {
        return QStringLiteral("median %1 ms, slowest %2 ms")
            .arg(median, 0, 'f', decimals)
            .arg(slowest, 0, 'f', decimals);
    }
};
