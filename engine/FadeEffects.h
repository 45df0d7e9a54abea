#pragma once

#include <QObject>

#include <atomic>

// The volume ramps of a step. Each runs its DoWork as a task on the global
// thread pool and reports every value through WorkProgress (queued to the
// sound system's thread); StopWork, from any thread, ends the ramp before its
// next value.
class FadeEffect : public QObject
{
    Q_OBJECT
public:
    explicit FadeEffect(QObject *parent = nullptr);

    // Raised by the sound system each time it starts the ramp, before the task
    // is handed to the pool, so a StopWork that comes first is not lost.
    std::atomic<bool> running{true};

Q_SIGNALS:
    void Finished();
    void WorkProgress(int Stepping);

public Q_SLOTS:
    void StopWork();

protected:
    // Reports first, first + step, ... up to and including last, pausing
    // after each value; every value after the first only while running is
    // set.
    void ramp(int first, int last, int step, int pauseMs);
};

// Rising ramp: 0, 1, ... up to setVol, one value every 20 ms.
class FadeInEffect : public FadeEffect
{
    Q_OBJECT
public:
    explicit FadeInEffect(QObject *parent = nullptr);

    // The ramp from a given level: from, from + 1, ... up to setVol. A resume
    // that interrupts a falling ramp rises from where that ramp stopped.
    void DoWorkFrom(int from, int setVol);

public Q_SLOTS:
    void DoWork(int setVol);
};

// Falling ramp: setVol, setVol − 1, ... down to 1, one value every 10 ms.
class FadeOutEffect : public FadeEffect
{
    Q_OBJECT
public:
    explicit FadeOutEffect(QObject *parent = nullptr);

public Q_SLOTS:
    void DoWork(int setVol);
};
