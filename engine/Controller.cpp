#include "Controller.h"

#include "ChannelOutput.h"
#include "Interpreter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

// The interpreter's members that one channel's run is wired to.
struct InterpreterMembers
{
    void (Interpreter::*doWork)();
    void (Interpreter::*pause)();
    void (Interpreter::*resume)();
    void (Interpreter::*stop)();
    void (Interpreter::*volume)(double);
    void (Interpreter::*resultReady)(bool);
    void (Interpreter::*outputFailed)(const QString &);
};

const InterpreterMembers &interpreterMembers(Channel channel)
{
    static const InterpreterMembers channels[2] = {
        {&Interpreter::doWork_A, &Interpreter::PauseSound_A, &Interpreter::ResumeSound_A,
         &Interpreter::StopSound_A, &Interpreter::SetVolume_A, &Interpreter::resultReady_A,
         &Interpreter::outputFailed_A},
        {&Interpreter::doWork_B, &Interpreter::PauseSound_B, &Interpreter::ResumeSound_B,
         &Interpreter::StopSound_B, &Interpreter::SetVolume_B, &Interpreter::resultReady_B,
         &Interpreter::outputFailed_B},
    };
    return channels[static_cast<int>(channel)];
}

// How much longer than its output's play-out limit a run being replaced may
// take to fade out and play out; then it is ended outright.
constexpr qint64 ReplacedRunGraceMs = 300;

// How long the end of a run's thread is waited for once it has been told to
// end. A step ends within milliseconds of that; a thread still running then
// is stuck inside the audio system, and waiting on would freeze the window.
constexpr unsigned long JoinLimitMs = 3000;

const char *finishedLog(Channel channel)
{
    return channel == Channel::A ? "A Finished" : "B Finished";
}

} // namespace

const Controller::ChannelMembers &Controller::membersOf(Channel channel)
{
    static const ChannelMembers channels[2] = {
        {&Controller::initChannelA, &Controller::startInterpreter_A, &Controller::PauseSound_A,
         &Controller::ResumeSound_A, &Controller::StopSound_A, &Controller::SetVolume_A,
         &Controller::ControllerSideAFinished, &Controller::ControllerSideAFailed,
         &Controller::stopRunFinalized_A, &Controller::threadA},
        {&Controller::initChannelB, &Controller::startInterpreter_B, &Controller::PauseSound_B,
         &Controller::ResumeSound_B, &Controller::StopSound_B, &Controller::SetVolume_B,
         &Controller::ControllerSideBFinished, &Controller::ControllerSideBFailed,
         &Controller::stopRunFinalized_B, &Controller::threadB},
    };
    return channels[static_cast<int>(channel)];
}

Controller::Controller() = default;

Controller::~Controller()
{
    endLiveRun(Channel::A);
    endLiveRun(Channel::B);
}

QThread *Controller::threadA() const
{
    return run(Channel::A).thread;
}
QThread *Controller::threadB() const
{
    return run(Channel::B).thread;
}
Interpreter *Controller::interpreterA() const
{
    return run(Channel::A).interpreter;
}
Interpreter *Controller::interpreterB() const
{
    return run(Channel::B).interpreter;
}

void Controller::initChannelA()
{
    initChannel(Channel::A);
}
void Controller::initChannelB()
{
    initChannel(Channel::B);
}
void Controller::stopRunFinalized_A(bool result)
{
    finalize(Channel::A, result);
}
void Controller::stopRunFinalized_B(bool result)
{
    finalize(Channel::B, result);
}

void Controller::initChannel(Channel channel)
{
    endLiveRun(channel);
    ChannelState &state = channelState(channel);
    // Clears the stop request too: a stop raised while the channel was idle
    // must not end the new run.
    const quint64 number = state.beginRun();

    Run &current = run(channel);
    current.thread = new QThread;
    // The name the system shows for the thread.
    current.thread->setObjectName(channel == Channel::A ? QStringLiteral("Channel A")
                                                        : QStringLiteral("Channel B"));
    current.interpreter = new Interpreter(state.steps, number);
    current.number = number;

    const ChannelMembers &own = membersOf(channel);
    const InterpreterMembers &its = interpreterMembers(channel);
    Interpreter *interpreter = current.interpreter;
    connect(this, own.startInterpreter, interpreter, its.doWork);
    // The report carries the run's number: one of a replaced run is dropped.
    connect(interpreter, its.resultReady, this, [this, channel, number](bool result) {
        if (run(channel).number == number && run(channel).thread)
            (this->*membersOf(channel).finalized)(result);
    });
    connect(interpreter, its.outputFailed, this, [this, channel, number](const QString &reason) {
        if (run(channel).number == number && run(channel).thread)
            emit(this->*membersOf(channel).failed)(reason);
    });
    connect(this, own.pauseSound, interpreter, its.pause);
    connect(this, own.resumeSound, interpreter, its.resume);
    connect(this, own.stopSound, interpreter, its.stop);
    connect(this, own.setVolume, interpreter, its.volume);

    interpreter->moveToThread(current.thread);
    current.thread->start();
}

// Ends the channel's run that has not been finalised yet, if any, and waits
// for its thread. A run being replaced must not report.
void Controller::endLiveRun(Channel channel)
{
    Run &current = run(channel);
    if (!current.thread)
        return;
    channelState(channel).stopRequested.store(true);
    disconnect(this, nullptr, current.interpreter, nullptr);
    disconnect(current.interpreter, nullptr, this, nullptr);
    letPlayOut(channel, current);
    joinAndForget(current);
    // A run left behind touches nothing of the channel when it wakes.
    channelState(channel).endRun(current.number);
}

// A run still playing is stopped as the user's Stop stops it, and given the
// time to play out what its output holds: what the output holds is what the
// listener is about to hear, and ending the thread at once would cut that
// tone in the middle of the wave instead of letting it fade.
void Controller::letPlayOut(Channel channel, Run &current)
{
    QThread *thread = current.thread;
    Interpreter *interpreter = current.interpreter;
    const InterpreterMembers &its = interpreterMembers(channel);
    // Its thread ends as the run reports; connected before the run is asked
    // whether it plays, so an end in between is not missed.
    connect(
        interpreter, its.resultReady, thread, [thread] { thread->quit(); }, Qt::DirectConnection);
    if (!interpreter->isPlaying())
        return;
    QMetaObject::invokeMethod(interpreter, its.stop, Qt::QueuedConnection);
    // The output tells its limit as the stop reaches it: longer where the
    // sound server granted a longer buffer than the one asked for.
    QElapsedTimer waited;
    waited.start();
    while (!thread->wait(50) &&
           waited.elapsed() < interpreter->playOutLimitMs() + ReplacedRunGraceMs) {
    }
}

void Controller::finalize(Channel channel, bool result)
{
    Run &current = run(channel);
    if (!current.thread)
        return; // nothing left of that run
    const quint64 number = current.number;
    if (result) {
        qDebug() << finishedLog(channel);
        emit(this->*membersOf(channel).finished)();
        // A slot of the finished signal may have started the next run already.
        if (current.number != number || !current.thread)
            return;
    }
    joinAndForget(current);
}

// Ends the run's thread and waits for it. The interruption request comes
// first: a step still playing checks it when the quit makes its wait return
// (a run that has reported only idles in its thread's event loop).
// The interpreter goes only once its thread has finished: until then this
// thread may still ask it whether it plays and post it a stop. A thread that
// does not end within the limit is left behind with its interpreter, never
// deleted under it.
void Controller::joinAndForget(Run &current)
{
    current.thread->requestInterruption();
    current.thread->quit();
    if (current.thread->wait(JoinLimitMs)) {
        delete current.interpreter;
        delete current.thread;
    } else {
        qWarning() << "A channel's run did not end within" << JoinLimitMs
                   << "ms; its thread is left behind";
    }
    current.thread = nullptr;
    current.interpreter = nullptr;
}
