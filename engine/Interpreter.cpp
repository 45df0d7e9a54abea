#include "Interpreter.h"

#include "ChannelOutput.h"
#include "SequenceEntry.h"
#include "SoundSystem.h"
#include "ToneRule.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <utility>

Interpreter::Interpreter(const QStringList &steps, quint64 run)
    : stepList(steps), outputLimitMs(ChannelOutput::PlayOutLimitMs), runNumber(run),
      sent([this](const RunCommands::Command &command) { deliver(command); })
{
}

// Called on the sender's thread once the run has begun.
void Interpreter::deliver(const RunCommands::Command &command)
{
    QMetaObject::invokeMethod(
        this, [this, command] { carryOut(runChannel, command); }, Qt::QueuedConnection);
}

void Interpreter::carryOut(Channel channel, const RunCommands::Command &command)
{
    switch (command.kind) {
    case RunCommands::Kind::Pause:
        pause(channel);
        break;
    case RunCommands::Kind::Resume:
        resume(channel);
        break;
    case RunCommands::Kind::Volume:
        setVolume(channel, command.volume);
        break;
    case RunCommands::Kind::Stop:
        stop(channel);
        break;
    }
}

Interpreter::~Interpreter()
{
    delete soundA;
    delete soundB;
}

SoundSystem *&Interpreter::sound(Channel channel)
{
    return channel == Channel::A ? soundA : soundB;
}

// A run asked to end through its thread takes nothing of the channel: it may
// be one left behind, and the channel's stop request another run's.
bool Interpreter::stopAsked(Channel channel) const
{
    return QThread::currentThread()->isInterruptionRequested() ||
           channelState(channel).takeStopRequest(runNumber);
}

void Interpreter::run(Channel channel)
{
    ChannelState &state = channelState(channel);
    Lane &own = lane(channel);
    // A second start while the run plays (taken in a step's wait) would open
    // a second output inside the first run: the run under way goes on.
    if (own.running)
        return;
    own = Lane();
    own.running = true;
    runChannel = channel;
    playing = true;
    // What the controller sent while the run waited to begin: a Pause makes
    // the first step begin paused, a Stop ends the run before any sound.
    for (const RunCommands::Command &command : sent.takeAsTheRunBegins())
        carryOut(channel, command);
    SoundSystem::loadSampleRate();
    // The rate of the run is fixed now: the other channel may start a run
    // with another rate meanwhile.
    const int rate = EngineSampleRate.load();
    prepareWave(0, rate);
    const int side = channel == Channel::A ? LeftOnly : RightOnly;
    ChannelOutput output(static_cast<int>(channel));
    // Asked while the first stream waits, held, for the other channels, and
    // by the other channel's thread as it starts them; the stop request is
    // left for the run to take.
    output.startTogether(
        state.takeJointStart(runNumber), [this, &state, self = QThread::currentThread()] {
            if (self->isInterruptionRequested() || state.stopPending(runNumber) || sent.stopSent())
                return ChannelOutput::Told::Stop;
            return sent.pauseSent() ? ChannelOutput::Told::Pause : ChannelOutput::Told::Nothing;
        });
    runOutput = &output;
    qint64 doneBefore = 0; // run times of the steps already played
    QString failure;
    bool result = false;
    // Nothing has sounded yet: a stop needs no fade.
    const bool stoppedBeforeBeginning = std::exchange(own.stopPending, false);
    for (int index = 0; index < stepList.size() && !stoppedBeforeBeginning; ++index) {
        const SequenceEntry step = SequenceEntry::parse(stepList.at(index));
        state.publishStep(runNumber, SequenceEntry::frequencyText(step.frequency), step.runTime,
                          doneBefore);
        if (stopAsked(channel))
            break;

        // Made while this step plays, so that the next one need not wait.
        prepareWave(index + 1, rate);
        SoundSystem *stepSound = new SoundSystem(&output);
        stepSound->useSampleRate(rate);
        sound(channel) = stepSound;
        // What came while no step was playing acts on this one.
        if (own.paused)
            stepSound->beginSuspended();
        if (std::exchange(own.stopPending, false)) {
            // Taken in the step's wait, once its output plays.
            QMetaObject::invokeMethod(
                this, [this, channel] { stop(channel); }, Qt::QueuedConnection);
        }
        const qint32 runTime = step.runTime;
        stepSound->followProgress([&state, run = runNumber, runTime, doneBefore](qint64 playedMs) {
            state.publishProgress(run, runTime, playedMs, doneBefore);
        });
        qDebug() << "Exec::playSound";
        stepSound->playSound(side, step.frequency, step.runTime, state.volume.load());
        qDebug() << "Return::playSound";
        // Emptied before the release: a command taken while the step is
        // being released is kept for the next step.
        sound(channel) = nullptr;
        stepSound->release();
        failure = stepSound->outputFailure();
        const bool quit = stepSound->threadQuit();
        delete stepSound;
        doneBefore += std::max(step.runTime, 0);

        if (!failure.isEmpty())
            break;
        result = true;
        if (stopAsked(channel) || quit)
            break;
    }
    // The last step's frames are still in the output: let them be heard.
    if (failure.isEmpty())
        output.finish();
    runOutput = nullptr;
    own = Lane();
    playing = false;
    if (!failure.isEmpty()) {
        result = false;
        if (channel == Channel::A)
            emit outputFailed_A(failure);
        else
            emit outputFailed_B(failure);
    }
    if (channel == Channel::A)
        emit resultReady_A(result);
    else
        emit resultReady_B(result);
}

void Interpreter::prepareWave(int index, int sampleRate) const
{
    if (index < stepList.size())
        prepareWaves(stepList.mid(index, 1), sampleRate);
}

void Interpreter::prepareWaves(const QStringList &steps, int sampleRate)
{
    for (const QString &entry : steps)
        ToneRule::prepareWave(SequenceEntry::parse(entry).frequency, sampleRate);
}

void Interpreter::pause(Channel channel)
{
    if (!lane(channel).running)
        return;
    lane(channel).paused = true;
    if (SoundSystem *playing = sound(channel))
        playing->PauseSound();
}

void Interpreter::resume(Channel channel)
{
    if (!lane(channel).running)
        return;
    lane(channel).paused = false;
    if (SoundSystem *playing = sound(channel))
        playing->ResumeSound();
}

void Interpreter::stop(Channel channel)
{
    if (runOutput)
        outputLimitMs = runOutput->playOutLimitMs();
    if (SoundSystem *playing = sound(channel))
        playing->StopSound();
    else if (lane(channel).running)
        lane(channel).stopPending = true;
}

// Between two steps a volume needs no keeping: the main window stores the
// channel volume before it sends it, and every step starts towards that.
void Interpreter::setVolume(Channel channel, double volume)
{
    if (SoundSystem *playing = sound(channel))
        playing->SetVolume(int(volume));
}

void Interpreter::doWork_A()
{
    run(Channel::A);
}
void Interpreter::PauseSound_A()
{
    pause(Channel::A);
}
void Interpreter::ResumeSound_A()
{
    resume(Channel::A);
}
void Interpreter::StopSound_A()
{
    stop(Channel::A);
}
void Interpreter::SetVolume_A(double volume)
{
    setVolume(Channel::A, volume);
}

void Interpreter::doWork_B()
{
    run(Channel::B);
}
void Interpreter::PauseSound_B()
{
    pause(Channel::B);
}
void Interpreter::ResumeSound_B()
{
    resume(Channel::B);
}
void Interpreter::StopSound_B()
{
    stop(Channel::B);
}
void Interpreter::SetVolume_B(double volume)
{
    setVolume(Channel::B, volume);
}
