#pragma once

#include "ChannelState.h"
#include "RunCommands.h"

#include <QObject>
#include <QStringList>

#include <atomic>

class ChannelOutput;
class SoundSystem;

// Plays one run of one channel: walks its own copy of the step list on the
// run's worker thread, one SoundSystem per step, and forwards the controller's
// commands to the step now playing. Declares the slots and signals of both
// channels; a run uses those of its channel only, and each _A/_B slot is an
// entry point onto the same code. Deleted by the controller once the thread
// has finished.
//
// The controller's commands reach the run through commands(): those sent
// before the run began (its thread waited for the run it replaced to end)
// are carried out as it begins, in the order sent, before its first sound,
// so a run paused before then begins paused and silent.
//
// A command that arrives between two steps (while one step is being released
// and the next one set up) is kept for the next step: the run stays paused
// across steps once paused, so a Pause pressed as a step ends pauses the next
// step at its start.
//
// The run's steps share one audio output (ChannelOutput), so each step follows
// the one before without a gap, and the run lets it play out at the end. A
// step ends by itself when its last frame has been played; the engine is the
// clock of the steps and publishes how far the run has played (ChannelState),
// which the channel's countdown shows. When no sound output can be had, or it
// fails while playing, the run ends at once and reports why (outputFailed_A)
// instead of a result that would read as a finished therapy.
class Interpreter : public QObject
{
    Q_OBJECT
public:
    // `run`: the run's number in its channel's state (ChannelState::beginRun).
    Interpreter(const QStringList &steps, quint64 run);
    ~Interpreter() override;

    // Starts making the waves of `steps` in the background (a list about to
    // be played: its first step then begins without waiting for its wave).
    static void prepareWaves(const QStringList &steps, int sampleRate);

    // doWork is walking the list (any thread may ask).
    bool isPlaying() const { return playing.load(); }
    // The longest the run's output may take to play what it holds, as the
    // output told when the last stop reached it (any thread may ask).
    int playOutLimitMs() const { return outputLimitMs.load(); }

    // Where the controller sends its commands for the run (any thread).
    RunCommands &commands() { return sent; }

    SoundSystem *soundA = nullptr; // the step now playing on channel A, or null
    SoundSystem *soundB = nullptr;
    const QStringList stepList; // the run's own copy, taken at set-up

Q_SIGNALS:
    void resultReady_A(bool);
    void resultReady_B(bool);
    // Emitted just before resultReady (then false) of a run that could not
    // play: the reason, naming the sound output.
    void outputFailed_A(const QString &reason);
    void outputFailed_B(const QString &reason);

public Q_SLOTS:
    void doWork_A();
    void PauseSound_A();
    void ResumeSound_A();
    void StopSound_A();
    void SetVolume_A(double volume);
    void doWork_B();
    void PauseSound_B();
    void ResumeSound_B();
    void StopSound_B();
    void SetVolume_B(double volume);

private:
    // What the run of one channel keeps between its steps.
    struct Lane
    {
        bool running = false;     // doWork is walking the list
        bool paused = false;      // paused by the user: every step begins suspended
        bool stopPending = false; // a stop came between two steps
    };

    void run(Channel channel);
    void pause(Channel channel);
    void resume(Channel channel);
    void stop(Channel channel);
    void setVolume(Channel channel, double volume);

    bool stopAsked(Channel channel) const;
    // Carries out a command of the controller on the run's thread.
    void carryOut(Channel channel, const RunCommands::Command &command);
    void deliver(const RunCommands::Command &command);
    void prepareWave(int index, int sampleRate) const;
    SoundSystem *&sound(Channel channel);
    Lane &lane(Channel channel) { return lanes[static_cast<int>(channel)]; }

    Lane lanes[2];
    std::atomic<bool> playing{false};
    ChannelOutput *runOutput = nullptr; // the output of the run under way
    std::atomic<int> outputLimitMs;
    const quint64 runNumber;
    Channel runChannel = Channel::A; // the channel of the run under way
    RunCommands sent;
};
