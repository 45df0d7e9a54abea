#pragma once

#include "ChannelState.h"

#include <QObject>
#include <QStringList>

class SoundSystem;

// Plays one run of one channel: walks its own copy of the step list on the
// run's worker thread, one SoundSystem per step, and forwards the controller's
// commands to the step now playing. Declares the slots and signals of both
// channels; a run uses those of its channel only, and each _A/_B slot is an
// entry point onto the same code. Deleted on its thread when the thread
// finishes.
//
// A command that arrives between two steps (while one step is being released
// and the next one set up) is kept for the next step: the run stays paused
// across steps once paused, so a Pause pressed as a step ends pauses the next
// step at its start. A countdown's step stop names one step and is dropped
// once that step has ended.
class Interpreter : public QObject
{
    Q_OBJECT
public:
    explicit Interpreter(const QStringList &steps);
    ~Interpreter() override;

    SoundSystem *soundA = nullptr; // the step now playing on channel A, or null
    SoundSystem *soundB = nullptr;
    const QStringList stepList; // the run's own copy, taken at set-up

Q_SIGNALS:
    void resultReady_A(bool);
    void resultReady_B(bool);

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

    // The countdown's stop: ends the step with this serial only (see
    // ChannelState); a stop aimed at a step that has already ended is dropped.
    void StopStep_A(quint64 stepSerial);
    void StopStep_B(quint64 stepSerial);

private:
    // What the run of one channel keeps between its steps.
    struct Lane
    {
        bool running = false;      // doWork is walking the list
        bool paused = false;       // paused by the user: every step begins suspended
        bool stopPending = false;  // a stop came between two steps
        quint64 playingSerial = 0; // serial of the step now playing
    };

    void run(Channel channel);
    void pause(Channel channel);
    void resume(Channel channel);
    void stop(Channel channel);
    void setVolume(Channel channel, double volume);
    void stopStep(Channel channel, quint64 stepSerial);

    bool stopAsked(Channel channel) const;
    SoundSystem *&sound(Channel channel);
    Lane &lane(Channel channel) { return lanes[static_cast<int>(channel)]; }

    Lane lanes[2];
};
