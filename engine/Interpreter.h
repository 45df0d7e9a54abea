#pragma once

#include "ChannelState.h"

#include <QObject>
#include <QStringList>

class SoundSystem;

// Plays one run of one channel: walks its own copy of the step list on the
// run's worker thread, one SoundSystem per step, and forwards the controller's
// commands to the step now playing. Declares the slots and signals of both
// channels; a run uses those of its channel only. Deleted on its thread when
// the thread finishes.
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
    void run(Channel channel);
    bool stopAsked(Channel channel) const;
    SoundSystem *&sound(Channel channel);
    template <typename Command> void forward(Channel channel, Command command);

    quint64 playingSerial[2] = {0, 0}; // serial of the step now playing, per channel
};
