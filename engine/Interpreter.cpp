#include "Interpreter.h"

#include "SequenceEntry.h"
#include "SoundSystem.h"
#include "ToneRule.h"

#include <QDebug>
#include <QThread>

namespace {

int index(Channel channel)
{
    return static_cast<int>(channel);
}

} // namespace

Interpreter::Interpreter(const QStringList &steps) : stepList(steps) {}

Interpreter::~Interpreter()
{
    delete soundA;
    delete soundB;
}

SoundSystem *&Interpreter::sound(Channel channel)
{
    return channel == Channel::A ? soundA : soundB;
}

// Tests and clears the stop request in one exchange.
bool Interpreter::stopAsked(Channel channel) const
{
    const bool requested = channelState(channel).stopRequested.exchange(false);
    return requested || QThread::currentThread()->isInterruptionRequested();
}

void Interpreter::run(Channel channel)
{
    ChannelState &state = channelState(channel);
    const int side = channel == Channel::A ? LeftOnly : RightOnly;
    bool result = false;
    for (const QString &entry : stepList) {
        const SequenceEntry step = SequenceEntry::parse(entry);
        playingSerial[index(channel)] =
            state.publishStep(SequenceEntry::frequencyText(step.frequency), step.runTime);
        if (stopAsked(channel))
            break;

        sound(channel) = new SoundSystem;
        qDebug() << "Exec::playSound";
        sound(channel)->playSound(side, step.frequency, step.runTime, state.volume.load());
        qDebug() << "Return::playSound";
        // Emptied before the release: the output's teardown processes this
        // thread's events, and a command taken then must find no step.
        SoundSystem *ended = sound(channel);
        sound(channel) = nullptr;
        ended->release();
        delete ended;

        result = true;
        if (stopAsked(channel))
            break;
    }
    if (channel == Channel::A)
        emit resultReady_A(result);
    else
        emit resultReady_B(result);
}

template <typename Command> void Interpreter::forward(Channel channel, Command command)
{
    if (SoundSystem *playing = sound(channel))
        command(playing);
}

void Interpreter::doWork_A()
{
    run(Channel::A);
}
void Interpreter::PauseSound_A()
{
    forward(Channel::A, [](SoundSystem *s) { s->PauseSound(); });
}
void Interpreter::ResumeSound_A()
{
    forward(Channel::A, [](SoundSystem *s) { s->ResumeSound(); });
}
void Interpreter::StopSound_A()
{
    forward(Channel::A, [](SoundSystem *s) { s->StopSound(); });
}
void Interpreter::SetVolume_A(double volume)
{
    forward(Channel::A, [volume](SoundSystem *s) { s->SetVolume(int(volume)); });
}
void Interpreter::StopStep_A(quint64 stepSerial)
{
    if (stepSerial == playingSerial[index(Channel::A)])
        StopSound_A();
}

void Interpreter::doWork_B()
{
    run(Channel::B);
}
void Interpreter::PauseSound_B()
{
    forward(Channel::B, [](SoundSystem *s) { s->PauseSound(); });
}
void Interpreter::ResumeSound_B()
{
    forward(Channel::B, [](SoundSystem *s) { s->ResumeSound(); });
}
void Interpreter::StopSound_B()
{
    forward(Channel::B, [](SoundSystem *s) { s->StopSound(); });
}
void Interpreter::SetVolume_B(double volume)
{
    forward(Channel::B, [volume](SoundSystem *s) { s->SetVolume(int(volume)); });
}
void Interpreter::StopStep_B(quint64 stepSerial)
{
    if (stepSerial == playingSerial[index(Channel::B)])
        StopSound_B();
}
