#include "SoundSystem.h"

#include "ProgramFolder.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

std::atomic<int> EngineSampleRate{44100};

namespace {
constexpr int SampleSize = 16;
constexpr int ChannelCount = 2;
} // namespace

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem()
{
    release();
    // Ramp values still queued for this object must not run while it dies:
    // the output's destructor processes this thread's events.
    QCoreApplication::removePostedEvents(this);
    delete audio;
    audio = nullptr;
    delete device;
}

void SoundSystem::readSettings()
{
    const QString path = ProgramFolder::settingsPath();
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Settings"));
    bool isNumber = false;
    const int rate = ini.value(QStringLiteral("SampleRate")).toString().toInt(&isNumber);
    if (isNumber && rate > 0)
        EngineSampleRate.store(rate);
    qDebug().nospace() << "Setting Samplesize to: " << SampleSize;
}

void SoundSystem::playSound(int side, float frequency, int runTime, int volume)
{
    CurrentVolume = volume;
    readSettings();
    const int rate = EngineSampleRate.load();

    format.setSampleRate(rate);
    format.setChannelCount(ChannelCount);
    format.setSampleSize(SampleSize);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    audio = new QAudioOutput(format, this);

    device = new ToneDevice(ToneRule(frequency, runTime, rate, side));
    if (!device->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCritical() << "Invalid operation while opening QBuffer. audio/pcm";
        return;
    }
    // A step without frames has nothing to play. The output would not report
    // the end of an empty stream (it waits for data before it starts), so
    // the step ends here.
    if (device->size() == 0)
        return;

    connect(audio, &QAudioOutput::stateChanged, this, &SoundSystem::handleAudioStateChanged);
    setOutputVolume(0);
    audio->start(device);
    if (startSuspended) {
        if (outputIs(QAudio::ActiveState)) {
            audio->suspend();
            qDebug() << "Sound Paused";
        }
    } else {
        startFadeIn(0, volume);
    }
    waitForEndOfStep();
}

void SoundSystem::waitForEndOfStep()
{
    QEventLoop loop;
    connect(audio, &QAudioOutput::stateChanged, &loop, &QEventLoop::quit);
    for (;;) {
        const QAudio::State state = audio->state();
        // Once the thread is told to quit, every event loop on it returns at
        // once: the interruption request is what ends the step then.
        if (state == QAudio::StoppedState || QThread::currentThread()->isInterruptionRequested()) {
            qDebug() << "Recieved Hard Stop";
            audio->stop();
            device->discardRest();
            emit sendStopFadeIn();
            return;
        }
        // Idle with samples still to come is an underrun (the thread was held
        // up), not the end of the step: the output picks up again by itself.
        const bool underrun = state == QAudio::IdleState && !device->atEnd();
        if (state == QAudio::ActiveState || state == QAudio::SuspendedState || underrun) {
            loop.exec();
            continue;
        }
        return; // idle with every sample played, interrupted, or any other state
    }
}

void SoundSystem::release()
{
    emit sendStopFadeIn();
    emit sendStopFadeOut();
    // The flags directly too: a ramp whose Finished was handled has no
    // connections left, and its task has ended anyway.
    fadeIn.StopWork();
    fadeOut.StopWork();
    rising.task.waitForFinished();
    falling.task.waitForFinished();
    if (audio && audio->state() != QAudio::StoppedState)
        audio->stop();
}

bool SoundSystem::outputIs(QAudio::State state) const
{
    return audio && audio->state() == state;
}

void SoundSystem::setOutputVolume(int volume)
{
    outputVolume = volume;
    audio->setVolume(QAudio::convertVolume(volume / qreal(100), QAudio::LogarithmicVolumeScale,
                                           QAudio::LinearVolumeScale));
}

void SoundSystem::SetVolume(int volume)
{
    if (outputIs(QAudio::ActiveState))
        setOutputVolume(volume);
    CurrentVolume = volume;
}

void SoundSystem::ApplyVolume(int volume)
{
    if (outputIs(QAudio::ActiveState))
        setOutputVolume(volume);
}

void SoundSystem::StopSound()
{
    // An underrun counts as playing: the step has samples left to play.
    const bool underrun = outputIs(QAudio::IdleState) && device && !device->atEnd();
    if (!outputIs(QAudio::ActiveState) && !outputIs(QAudio::SuspendedState) && !underrun)
        return;
    emit sendStopFadeIn();
    emit sendStopFadeOut();
    audio->stop();
    qDebug() << "sound stopped";
}

void SoundSystem::PauseSound()
{
    emit sendStopFadeIn();
    if (!outputIs(QAudio::ActiveState))
        return;
    if (!pausing)
        pauseMark = device->bytesRead();
    startFadeOut(outputVolume);
}

// The samples read since the pause began go back to the step, a whole number
// of cycles so the wave runs on without a jump.
void SoundSystem::giveBackPauseSamples()
{
    device->giveBack(device->bytesRead() - pauseMark);
}

void SoundSystem::ResumeSound()
{
    emit sendStopFadeOut();
    if (pausing) {
        // The pause's falling ramp has not ended yet, so the output still
        // plays: rise again from where the ramp stopped.
        pausing = false;
        if (outputIs(QAudio::ActiveState)) {
            giveBackPauseSamples();
            startFadeIn(outputVolume, CurrentVolume);
            qDebug() << "sound Resumed";
        }
        return;
    }
    if (!outputIs(QAudio::SuspendedState))
        return;
    setOutputVolume(0);
    audio->resume();
    setOutputVolume(0);
    startFadeIn(0, CurrentVolume);
    qDebug() << "sound Resumed";
}

void SoundSystem::startRamp(Ramp &ramp, std::function<void()> work)
{
    // A stopped run of the ramp may still be in its last pause: let it end
    // first, or raising the flag again would revive it.
    if (ramp.task.isRunning()) {
        ramp.effect.StopWork();
        ramp.task.waitForFinished();
    }
    ramp.effect.running.store(true);
    // The ramps move the output only: CurrentVolume stays the level a resume
    // returns to, whatever a ramp had reached when a pause came.
    connect(&ramp.effect, &FadeEffect::WorkProgress, this, &SoundSystem::ApplyVolume,
            Qt::UniqueConnection);
    connect(this, ramp.stopSignal, &ramp.effect, &FadeEffect::StopWork, Qt::UniqueConnection);
    connect(&ramp.effect, &FadeEffect::Finished, this, ramp.finished, Qt::UniqueConnection);
    ++ramp.runs;
    ramp.task.start(std::move(work));
}

bool SoundSystem::latestRunEnded(Ramp &ramp)
{
    if (++ramp.ends != ramp.runs)
        return false; // an earlier, stopped run; the latest one is still under way
    disconnect(&ramp.effect, &FadeEffect::WorkProgress, this, &SoundSystem::ApplyVolume);
    disconnect(this, ramp.stopSignal, &ramp.effect, &FadeEffect::StopWork);
    disconnect(&ramp.effect, &FadeEffect::Finished, this, ramp.finished);
    return true;
}

void SoundSystem::startFadeIn(int from, int to)
{
    startRamp(rising, [this, from, to] { fadeIn.DoWorkFrom(from, to); });
}

void SoundSystem::startFadeOut(int from)
{
    pausing = true;
    startRamp(falling, [this, from] { fadeOut.DoWork(from); });
}

void SoundSystem::finishedSoundEffectFadeIn()
{
    latestRunEnded(rising);
}

void SoundSystem::finishedSoundEffectFadeOut()
{
    // A resume during the ramp has cleared pausing: the channel plays on.
    if (!latestRunEnded(falling) || !pausing || !outputIs(QAudio::ActiveState))
        return;
    pausing = false;
    audio->suspend();
    giveBackPauseSamples();
    qDebug() << "Sound Paused";
}

void SoundSystem::handleAudioStateChanged(QAudio::State state)
{
    qDebug() << "handleAudioStateChanged" << state;
}
