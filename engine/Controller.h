#pragma once

#include "ChannelState.h"

#include <QElapsedTimer>
#include <QObject>

#include <list>

class Interpreter;
class QThread;
class QTimer;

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
// one step, after "A Finished" is logged. A run that could not play (no sound
// output, or the output failed while playing) emits ControllerSideAFailed with
// the reason instead. The controller drives at most one run of a channel:
// initChannelA ends the earlier run first (its report is dropped), and so does
// the destructor.
//
// Nothing here waits on the caller's thread while a run ends, so the window
// keeps answering: a run being replaced is stopped as the user's Stop stops
// it and fades out on its own thread while initChannelA returns at once; the
// new run is set up at once too (commands sent to it wait in its queue of
// commands and are carried out as it begins), but its thread starts only
// once the old run's thread has ended, which is after
// the old run's output has played what it held, so the old tone is never cut
// and never sounds over the new run's beginning. A run's thread that has not
// ended within its output's play-out limit and 3 s more (stuck in the sound
// system) is not waited for longer: it is left behind, cut off from the
// controller and from the channel's state, ends its run if it ever wakes, and
// may outlive the controller; its thread and interpreter are then never freed,
// and the next run begins. Only the destructor, which has no event loop left
// to wait in, waits for the runs within the same limits.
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

    // No run of either channel plays, waits to begin or is still ending (a
    // run left behind counts as ended).
    bool idle() const;
    // Ends the runs of both channels as a replacing Start does, without
    // starting another; runEnded() tells as each has ended.
    void endRuns();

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
    // A run that was being ended has ended, or was left behind.
    void runEnded();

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
        // Its thread was started: a run waits for the channel's ending runs.
        bool started = false;
    };
    // A run on its way out, no longer the channel's.
    struct Ending
    {
        Channel channel;
        Run run;
        QElapsedTimer since; // since it was told to end
        // Its thread was told to quit at once: past its play-out, or done.
        bool toldToQuit = false;
        // The controller's child; goes with deleteLater, as it may be the
        // sender of what removes the run.
        QTimer *limit = nullptr;
    };

    void initChannel(Channel channel);
    // Cuts the channel's run off from the controller and the channel and
    // sets it ending.
    void retire(Channel channel);
    void beginEnding(Channel channel, Run done, bool stopIt);
    void tellToQuit(Ending &ending);
    // Reached the next limit of a run still ending.
    void limitReached(QThread *thread);
    // Frees the ending runs whose thread has finished, starts the runs that
    // waited for them, and tells of the ends.
    void settle();
    std::list<Ending>::iterator forget(std::list<Ending>::iterator e);
    bool endingOn(Channel channel) const;
    void finalize(Channel channel, bool result);
    Run &run(Channel channel) { return runs[static_cast<int>(channel)]; }
    const Run &run(Channel channel) const { return runs[static_cast<int>(channel)]; }

    Run runs[2];
    std::list<Ending> ending;
};
