#include "Controller.h"

#include "ChannelOutput.h"
#include "Interpreter.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The interpreter's members that one channel's run is wired to.
struct InterpreterMembers
{
    void (Interpreter::*doWork)();
    void (Interpreter::*stop)();
    void (Interpreter::*resultReady)(bool);
    void (Interpreter::*outputFailed)(const QString &);
};

const InterpreterMembers &interpreterMembers(Channel channel)
{
    static const InterpreterMembers channels[2] = {
        {&Interpreter::doWork_A, &Interpreter::StopSound_A, &Interpreter::resultReady_A,
         &Interpreter::outputFailed_A},
        {&Interpreter::doWork_B, &Interpreter::StopSound_B, &Interpreter::resultReady_B,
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

// No event loop is left to end the runs in: they are waited for here, within
// the same limits.
Controller::~Controller()
{
    retire(Channel::A);
    retire(Channel::B);
    for (Ending &e : ending) {
        e.limit->stop();
        if (!e.toldToQuit) {
            while (!e.run.thread->wait(50) &&
                   e.since.elapsed() < e.run.interpreter->playOutLimitMs() + ReplacedRunGraceMs) {
            }
            tellToQuit(e);
        }
        if (e.run.thread->wait(JoinLimitMs)) {
            delete e.run.interpreter;
            delete e.run.thread;
        } else {
            qWarning() << "A channel's run did not end within" << JoinLimitMs
                       << "ms; its thread is left behind";
        }
    }
    ending.clear();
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

bool Controller::idle() const
{
    return !run(Channel::A).thread && !run(Channel::B).thread && ending.empty();
}

void Controller::endRuns()
{
    retire(Channel::A);
    retire(Channel::B);
    settle();
}

void Controller::initChannel(Channel channel)
{
    retire(channel);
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
    current.started = false;

    const ChannelMembers &own = membersOf(channel);
    const InterpreterMembers &its = interpreterMembers(channel);
    Interpreter *interpreter = current.interpreter;
    // The commands go through the run's own queue (RunCommands), so that
    // those sent before its thread begins are not lost in the batch of events
    // that starts it. Connected to the interpreter, so that they go with it.
    RunCommands *commands = &interpreter->commands();
    connect(
        this, own.startInterpreter, interpreter, [commands] { commands->startSent(); },
        Qt::DirectConnection);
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
    using Kind = RunCommands::Kind;
    connect(
        this, own.pauseSound, interpreter, [commands] { commands->send({Kind::Pause}); },
        Qt::DirectConnection);
    connect(
        this, own.resumeSound, interpreter, [commands] { commands->send({Kind::Resume}); },
        Qt::DirectConnection);
    connect(
        this, own.stopSound, interpreter, [commands] { commands->send({Kind::Stop}); },
        Qt::DirectConnection);
    connect(
        this, own.setVolume, interpreter,
        [commands](int volume) {
            commands->send({Kind::Volume, volume});
        },
        Qt::DirectConnection);

    // The thread starts once the channel's earlier runs have ended; what is
    // sent to the run meanwhile waits in its queue of commands.
    interpreter->moveToThread(current.thread);
    settle();
}

void Controller::retire(Channel channel)
{
    Run done = std::exchange(run(channel), Run());
    if (!done.thread)
        return;
    ChannelState &state = channelState(channel);
    state.stopRequested.store(true);
    // A run left behind touches nothing of the channel when it wakes.
    state.endRun(done.number);
    if (!done.started) {
        // It never ran: nothing of it plays, its queued commands go with it.
        delete done.interpreter;
        delete done.thread;
        return;
    }
    beginEnding(channel, done, true);
}

// A run still playing is stopped as the user's Stop stops it and left to play
// out what its output holds: that is what the listener is about to hear, and
// ending the thread at once would cut the tone in the middle of the wave
// instead of letting it fade. Its thread ends as it reports, or when told to
// once its limit has passed.
void Controller::beginEnding(Channel channel, Run done, bool stopIt)
{
    QThread *thread = done.thread;
    Interpreter *interpreter = done.interpreter;
    disconnect(this, nullptr, interpreter, nullptr);
    disconnect(interpreter, nullptr, this, nullptr);
    const InterpreterMembers &its = interpreterMembers(channel);

    ending.push_back(Ending{channel, done, QElapsedTimer(), false, new QTimer(this)});
    Ending &e = ending.back();
    e.since.start();
    e.limit->setSingleShot(true);
    connect(e.limit, &QTimer::timeout, this, [this, thread] { limitReached(thread); });
    connect(thread, &QThread::finished, this, &Controller::settle);
    // Connected before the run is asked whether it plays, so an end in
    // between is not missed.
    connect(
        interpreter, its.resultReady, thread, [thread] { thread->quit(); }, Qt::DirectConnection);
    if (stopIt && interpreter->isPlaying()) {
        QMetaObject::invokeMethod(interpreter, its.stop, Qt::QueuedConnection);
        // The output tells its limit as the stop reaches it: longer where the
        // sound server granted a longer buffer than the one asked for.
        e.limit->start(interpreter->playOutLimitMs() + ReplacedRunGraceMs);
    } else {
        tellToQuit(e);
    }
}

// The interruption request comes first: a step still playing checks it when
// the quit makes its wait return (a run that has reported only idles in its
// thread's event loop).
void Controller::tellToQuit(Ending &e)
{
    e.toldToQuit = true;
    e.run.thread->requestInterruption();
    e.run.thread->quit();
    e.limit->start(int(JoinLimitMs));
}

void Controller::limitReached(QThread *thread)
{
    const auto found = std::find_if(ending.begin(), ending.end(),
                                    [thread](const Ending &e) { return e.run.thread == thread; });
    if (found == ending.end())
        return;
    if (!found->toldToQuit) {
        // The limit the output told when the stop reached it.
        const qint64 left =
            found->run.interpreter->playOutLimitMs() + ReplacedRunGraceMs - found->since.elapsed();
        if (left > 0)
            found->limit->start(int(left));
        else
            tellToQuit(*found);
        return;
    }
    if (thread->isFinished()) {
        settle();
        return;
    }
    qWarning() << "A channel's run did not end within" << JoinLimitMs
               << "ms; its thread is left behind";
    forget(found);
    settle();
    emit runEnded();
}

// The interpreter goes only once its thread has finished: until then the
// thread may still use it. A thread left behind keeps its interpreter.
void Controller::settle()
{
    bool ended = false;
    for (auto e = ending.begin(); e != ending.end();) {
        if (!e->run.thread->isFinished()) {
            ++e;
            continue;
        }
        e->run.thread->wait(); // past its finished signal: returns at once
        delete e->run.interpreter;
        delete e->run.thread;
        e = forget(e);
        ended = true;
    }
    for (Channel channel : {Channel::A, Channel::B}) {
        Run &waiting = run(channel);
        if (waiting.thread && !waiting.started && !endingOn(channel)) {
            waiting.started = true;
            waiting.thread->start();
        }
    }
    if (ended)
        emit runEnded();
}

std::list<Controller::Ending>::iterator Controller::forget(std::list<Ending>::iterator e)
{
    e->limit->stop();
    e->limit->deleteLater();
    return ending.erase(e);
}

bool Controller::endingOn(Channel channel) const
{
    return std::any_of(ending.begin(), ending.end(),
                       [channel](const Ending &e) { return e.channel == channel; });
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
    beginEnding(channel, std::exchange(current, Run()), false);
    settle();
}
