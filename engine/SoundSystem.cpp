#include "SoundSystem.h"

#include "ChannelOutput.h"
#include "SettingsFile.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QDebug>
#include <QEventLoop>
#include <QSettings>
#include <QThread>
#include <QTimer>

std::atomic<int> EngineSampleRate{44100};

namespace {
constexpr int SampleSize = 16;
} // namespace

SoundSystem::SoundSystem(ChannelOutput *runOutput)
    : ownOutput(runOutput ? nullptr : new ChannelOutput),
      output(runOutput ? runOutput : ownOutput.get())
{
}

SoundSystem::~SoundSystem()
{
    release();
}

void SoundSystem::readSettings()
{
    loadSampleRate();
}

void SoundSystem::loadSampleRate()
{
    if (!SettingsFile::exists())
        return;
    // A rate outside what an output can play reads as the default.
    EngineSampleRate.store(SettingsFile::whole(*SettingsFile::open(), SettingsKey::SampleRate));
    qDebug().nospace() << "Setting Samplesize to: " << SampleSize;
}

void SoundSystem::playSound(int side, float frequency, int runTime, int volume)
{
    CurrentVolume = volume;
    const int stepRate = runRate > 0 ? runRate : EngineSampleRate.load();
    const ToneRule rule(frequency, runTime, stepRate, side);
    // A step without frames has nothing to play.
    if (rule.frames() == 0)
        return;
    if (!output->prepare(stepRate)) {
        failure = output->failure();
        qDebug() << "Recieved Hard Stop";
        return;
    }

    ToneDevice *device = output->device();
    device->onProgress = onProgress;
    connect(output, &ChannelOutput::stateChanged, this, &SoundSystem::handleAudioStateChanged);
    device->beginStep(rule, volume, startSuspended);
    // A stop while paused left the output suspended; this step plays.
    if (!startSuspended && outputIs(QAudio::SuspendedState))
        output->resume();
    output->feed();

    stepRunning = true;
    waitForEndOfStep();
    stepRunning = false;
    device->onProgress = nullptr;
    disconnect(output, &ChannelOutput::stateChanged, this, nullptr);
}

void SoundSystem::waitForEndOfStep()
{
    ToneDevice *device = output->device();
    QEventLoop loop;
    connect(device, &ToneDevice::stepFinished, &loop, &QEventLoop::quit);
    connect(device, &ToneDevice::pauseFaded, &loop, &QEventLoop::quit);
    connect(output, &ChannelOutput::stateChanged, &loop, &QEventLoop::quit);
    connect(output, &ChannelOutput::playedOut, &loop, &QEventLoop::quit);
    // A stop's fade that the output does not play within its limit (a sound
    // server that takes nothing) ends the step all the same.
    QTimer stopLimit;
    stopLimit.setSingleShot(true);
    bool stopTimedOut = false;
    connect(&stopLimit, &QTimer::timeout, &loop, [&stopTimedOut, &loop] {
        stopTimedOut = true;
        loop.quit();
    });
    waiting = &loop;
    for (;;) {
        // The thread is being ended: asked to (the interruption request), or
        // told to quit, after which no event loop on it waits any more. Or a
        // stop's fade was not played within its limit.
        if (quitSeen || QThread::currentThread()->isInterruptionRequested() || stopTimedOut) {
            qDebug() << "Recieved Hard Stop";
            device->discardRest();
            output->stopNow();
            break;
        }
        if (outputIs(QAudio::StoppedState)) {
            failure = output->playingFailure();
            qDebug() << "Recieved Hard Stop";
            device->discardRest();
            break;
        }
        if (device->stepEnded()) {
            if (stopped)
                qDebug() << "Recieved Hard Stop";
            break;
        }
        if (stopped && !stopLimit.isActive())
            stopLimit.start(output->playOutLimitMs());
        suspendWhenPlayedOut();
        quitSeen = loop.exec() < 0;
    }
    waiting = nullptr;
}

// A pause suspends the output only once it has played everything it holds,
// so the fade is heard whole and nothing of before the pause is left in it.
void SoundSystem::suspendWhenPlayedOut()
{
    if (!output->device()->fadedOut() || outputIs(QAudio::SuspendedState) || !output->drained())
        return;
    output->suspend();
    qDebug() << "Sound Paused";
}

void SoundSystem::release()
{
    if (ownOutput)
        ownOutput->finish();
}

bool SoundSystem::outputIs(QAudio::State state) const
{
    return output->state() == state;
}

void SoundSystem::wake()
{
    if (waiting)
        waiting->quit();
}

void SoundSystem::SetVolume(int volume)
{
    CurrentVolume = volume;
    if (stepRunning)
        output->device()->setVolume(volume);
}

void SoundSystem::StopSound()
{
    ToneDevice *device = output->device();
    if (!stepRunning || device->stepEnded())
        return;
    stopped = true;
    // Also when the step's first frames are still in the output behind the
    // end of the step before (not heard yet): what the output holds cannot be
    // taken back, and closing it there would cut the step's rise wherever the
    // sound server had got to. It plays on to the stop's fade.
    device->stop();
    qDebug() << "sound stopped";
    wake();
}

void SoundSystem::PauseSound()
{
    if (!stepRunning || !output->device()->playing())
        return;
    output->device()->pause();
    wake();
}

void SoundSystem::ResumeSound()
{
    if (!stepRunning || !output->device()->pausing())
        return;
    output->device()->resume(CurrentVolume);
    if (outputIs(QAudio::SuspendedState))
        output->resume();
    qDebug() << "sound Resumed";
    wake();
}

void SoundSystem::handleAudioStateChanged(QAudio::State state)
{
    qDebug() << "handleAudioStateChanged" << state;
}
