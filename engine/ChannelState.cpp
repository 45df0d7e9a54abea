/*
 * Holds each channel's shared state: the step text behind a mutex, atomics for time left and list
 * time done, and a run number that ties publishing, stop requests and the joint start to the
 * current run. beginRun numbers a new run and gives it the joint start queued by startNextRunWith;
 * calls carrying an older run number change nothing.
 */
#include "ChannelState.h"

#include "JointStart.h"

#include <QMutexLocker>

#include <algorithm>

QString ChannelState::GuardedText::get() const
{
    QMutexLocker lock(&mutex);
    return text;
}

void ChannelState::GuardedText::set(const QString &value)
{
    QMutexLocker lock(&mutex);
    text = value;
}

void ChannelState::publishStep(const QString &text, qint32 runTime, qint64 doneBefore)
{
    frequencyText.set(text);
    frequencyTimeLeft.store(std::max(runTime, 0));
    listTimeDone.store(doneBefore);
}

void ChannelState::publishProgress(qint32 runTime, qint64 playedMs, qint64 doneBefore)
{
    // Played time is clamped to the step's length, itself at least zero: with runTime 3000 and
    // playedMs 3500, played is 3000, time left 0, and list time done doneBefore + 3000.
    const qint64 played = std::clamp<qint64>(playedMs, 0, std::max(runTime, 0));
    frequencyTimeLeft.store(qint32(std::max(runTime, 0) - played));
    listTimeDone.store(doneBefore + played);
}

void ChannelState::restartClock()
{
    frequencyTimeLeft.store(0);
    listTimeDone.store(0);
}

quint64 ChannelState::beginRun()
{
    QMutexLocker lock(&runMutex);
    currentRun = ++lastRun;
    // The previous run's joint start, if it was never taken, is withdrawn so no other channel
    // waits for it.
    if (currentRunJoint)
        currentRunJoint->withdraw();
    currentRunJoint = std::move(nextRunJoint);
    nextRunJoint.reset();
    stopRequested.store(false);
    restartClock();
    return currentRun;
}

void ChannelState::endRun(quint64 run)
{
    QMutexLocker lock(&runMutex);
    if (currentRun == run) {
        currentRun = 0;
        // A run ended before it took its joint start: not waited for.
        if (currentRunJoint)
            currentRunJoint->withdraw();
        currentRunJoint.reset();
    }
}

bool ChannelState::takeStopRequest(quint64 run)
{
    QMutexLocker lock(&runMutex);
    // A run that is no longer current is always told to stop; the current run consumes a pending
    // request, so each request stops it once.
    return run != currentRun || stopRequested.exchange(false);
}

void ChannelState::publishStep(quint64 run, const QString &text, qint32 runTime, qint64 doneBefore)
{
    QMutexLocker lock(&runMutex);
    if (run == currentRun)
        publishStep(text, runTime, doneBefore);
}

void ChannelState::publishProgress(quint64 run, qint32 runTime, qint64 playedMs, qint64 doneBefore)
{
    QMutexLocker lock(&runMutex);
    if (run == currentRun)
        publishProgress(runTime, playedMs, doneBefore);
}

void ChannelState::startNextRunWith(std::shared_ptr<JointStart> joint)
{
    QMutexLocker lock(&runMutex);
    nextRunJoint = std::move(joint);
}

std::shared_ptr<JointStart> ChannelState::takeJointStart(quint64 run)
{
    QMutexLocker lock(&runMutex);
    if (run != currentRun)
        return nullptr;
    // The joint start can be taken once; a second call, or one from an old run, gets null.
    std::shared_ptr<JointStart> joint = std::move(currentRunJoint);
    currentRunJoint.reset();
    return joint;
}

ChannelState &channelState(Channel channel)
{
    // Function-local, so the references below may be bound during static
    // initialisation in any order.
    static ChannelState channels[2];
    // The enum value indexes a two-element array, so Channel::A and Channel::B must cast to 0 and
    // 1.
    return channels[static_cast<int>(channel)];
}

// These names alias fields of the two channel states, so writing through them changes what the run
// functions read.
QStringList &TherapySequence_A = channelState(Channel::A).steps;
ChannelState::GuardedText &CurrentFrequencyText_A = channelState(Channel::A).frequencyText;
std::atomic<qint32> &FrequencyTimeLeft_A = channelState(Channel::A).frequencyTimeLeft;
std::atomic<bool> &StopRequested_A = channelState(Channel::A).stopRequested;
std::atomic<int> &Volume_A = channelState(Channel::A).volume;

QStringList &TherapySequence_B = channelState(Channel::B).steps;
ChannelState::GuardedText &CurrentFrequencyText_B = channelState(Channel::B).frequencyText;
std::atomic<qint32> &FrequencyTimeLeft_B = channelState(Channel::B).frequencyTimeLeft;
std::atomic<bool> &StopRequested_B = channelState(Channel::B).stopRequested;
std::atomic<int> &Volume_B = channelState(Channel::B).volume;
