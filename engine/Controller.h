#pragma once

#include "ChannelState.h"

#include <QObject>

class Interpreter;
class QThread;

// Drives one channel's playback from the GUI thread; the main window holds
// one for channel A and one for channel B. The class declares the members of
// both channels; controller A uses only the _A ones, controller B the _B ones.
//
// A run (channel A; B alike):
//     TherapySequence_A = steps;
//     controllerA->initChannelA();        // new worker thread and interpreter
//     connect(controllerA, &Controller::ControllerSideAFinished, ...);  // once
//     emit controllerA->startInterpreter_A();
// Then, as the user acts: emit PauseSound_A(), ResumeSound_A(), SetVolume_A(v);
// Stop: StopRequested_A = true; emit StopSound_A();  (ends the run after the
// step now playing). Each step ends by itself once its frames have played.
//
// ControllerSideAFinished is emitted once for every run that played at least
// one step, after "A Finished" is logged and before the run's worker thread
// is joined. A run that could not play (no sound output, or the output failed
// while playing) emits ControllerSideAFailed with the reason instead. The controller drives at
// most one run of a channel: initChannelA ends the earlier run first (its report is dropped), and
// so does the destructor. A run's thread that has not ended 3 s after it was told to (stuck in
// the sound system) is not waited for longer, which would freeze the window: it is left behind,
// cut off from the controller and from the channel's state, ends its run if it ever wakes, and
// may outlive the controller; its thread and interpreter are then never freed.
class Controller : public QObject
{
    Q_OBJECT
public:
    Controller();
    ~Controller() override;

    // The members of one channel, so that code serving both channels is
    // written once.
    struct ChannelMembers
    {
        void (Controller::*init)();
        void (Controller::*startInterpreter)();
        void (Controller::*pauseSound)();
        void (Controller::*resumeSound)();
        void (Controller::*stopSound)();
        void (Controller::*setVolume)(int);
        void (Controller::*finished)();
        void (Controller::*failed)(const QString &);
        void (Controller::*finalized)(bool);
        QThread *(Controller::*thread)() const;
    };
    static const ChannelMembers &membersOf(Channel channel);

    // The worker thread and interpreter of the channel's current run; null
    // before the first run and once a run has been finalised.
    QThread *threadA() const;
    QThread *threadB() const;
    Interpreter *interpreterA() const;
    Interpreter *interpreterB() const;

Q_SIGNALS:
    void startInterpreter_A();
    void PauseSound_A();
    void ResumeSound_A();
    void StopSound_A();
    void SetVolume_A(int volume);
    void startInterpreter_B();
    void PauseSound_B();
    void ResumeSound_B();
    void StopSound_B();
    void SetVolume_B(int volume);
    void ControllerSideAFinished();
    void ControllerSideBFinished();
    // The run could not play: why, naming the sound output.
    void ControllerSideAFailed(const QString &reason);
    void ControllerSideBFailed(const QString &reason);

public Q_SLOTS:
    void stopRunFinalized_A(bool result);
    void stopRunFinalized_B(bool result);
    void initChannelA();
    void initChannelB();

private:
    struct Run
    {
        QThread *thread = nullptr;
        // Lives on the thread; deleted after the thread has been joined.
        Interpreter *interpreter = nullptr;
        // The run's number in the channel's state, so a replaced run's report
        // is known.
        quint64 number = 0;
    };

    void initChannel(Channel channel);
    void endLiveRun(Channel channel);
    void letPlayOut(Channel channel, Run &current);
    void finalize(Channel channel, bool result);
    void joinAndForget(Run &current);
    Run &run(Channel channel) { return runs[static_cast<int>(channel)]; }
    const Run &run(Channel channel) const { return runs[static_cast<int>(channel)]; }

    Run runs[2];
};
