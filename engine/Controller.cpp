#include "Controller.h"

#include "Interpreter.h"

#include <QDebug>
#include <QThread>

namespace {

// The members of one channel, so the logic below is written once.
struct ChannelWiring
{
    const char *finishedLog;
    void (Controller::*startInterpreter)();
    void (Controller::*pauseSound)();
    void (Controller::*resumeSound)();
    void (Controller::*stopSound)();
    void (Controller::*setVolume)(int);
    void (Controller::*stopStep)(quint64);
    void (Controller::*finished)();
    void (Controller::*finalized)(bool);
    void (Interpreter::*doWork)();
    void (Interpreter::*pause)();
    void (Interpreter::*resume)();
    void (Interpreter::*stop)();
    void (Interpreter::*volume)(double);
    void (Interpreter::*stepStop)(quint64);
    void (Interpreter::*resultReady)(bool);
};

const ChannelWiring &wiring(Channel channel)
{
    static const ChannelWiring channels[2] = {
        {"A Finished", &Controller::startInterpreter_A, &Controller::PauseSound_A,
         &Controller::ResumeSound_A, &Controller::StopSound_A, &Controller::SetVolume_A,
         &Controller::StopStep_A, &Controller::ControllerSideAFinished,
         &Controller::stopRunFinalized_A, &Interpreter::doWork_A, &Interpreter::PauseSound_A,
         &Interpreter::ResumeSound_A, &Interpreter::StopSound_A, &Interpreter::SetVolume_A,
         &Interpreter::StopStep_A, &Interpreter::resultReady_A},
        {"B Finished", &Controller::startInterpreter_B, &Controller::PauseSound_B,
         &Controller::ResumeSound_B, &Controller::StopSound_B, &Controller::SetVolume_B,
         &Controller::StopStep_B, &Controller::ControllerSideBFinished,
         &Controller::stopRunFinalized_B, &Interpreter::doWork_B, &Interpreter::PauseSound_B,
         &Interpreter::ResumeSound_B, &Interpreter::StopSound_B, &Interpreter::SetVolume_B,
         &Interpreter::StopStep_B, &Interpreter::resultReady_B},
    };
    return channels[static_cast<int>(channel)];
}

} // namespace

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
    // A stop raised while the channel was idle must not end the new run.
    state.stopRequested.store(false);

    Run &current = run(channel);
    current.thread = new QThread;
    current.interpreter = new Interpreter(state.steps);
    const quint64 number = ++current.number;

    const ChannelWiring &w = wiring(channel);
    Interpreter *interpreter = current.interpreter;
    connect(current.thread, &QThread::finished, interpreter, &QObject::deleteLater);
    connect(this, w.startInterpreter, interpreter, w.doWork);
    // The report carries the run's number: one of a replaced run is dropped.
    connect(interpreter, w.resultReady, this, [this, channel, number](bool result) {
        if (run(channel).number == number && run(channel).thread)
            (this->*wiring(channel).finalized)(result);
    });
    connect(this, w.pauseSound, interpreter, w.pause);
    connect(this, w.resumeSound, interpreter, w.resume);
    connect(this, w.stopSound, interpreter, w.stop);
    connect(this, w.setVolume, interpreter, w.volume);
    connect(this, w.stopStep, interpreter, w.stepStop);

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
    disconnect(this, nullptr, current.interpreter, nullptr);
    disconnect(current.interpreter, nullptr, this, nullptr);
    channelState(channel).stopRequested.store(true);
    joinAndForget(current);
}

void Controller::finalize(Channel channel, bool result)
{
    Run &current = run(channel);
    if (!current.thread)
        return; // nothing left of that run
    const quint64 number = current.number;
    if (result) {
        qDebug() << wiring(channel).finishedLog;
        emit(this->*wiring(channel).finished)();
        // A slot of the finished signal may have started the next run already.
        if (current.number != number || !current.thread)
            return;
    }
    joinAndForget(current);
}

// Ends the run's thread and waits for it. The interruption request comes
// first: a step still playing checks it when the quit makes its wait return
// (a run that has reported only idles in its thread's event loop).
void Controller::joinAndForget(Run &current)
{
    current.thread->requestInterruption();
    current.thread->quit();
    current.thread->wait();
    delete current.thread; // the interpreter was deleted as the thread finished
    current.thread = nullptr;
    current.interpreter = nullptr;
}
