#pragma once

#include "FadeEffects.h"
#include "RampTask.h"

#include <QAudio>
#include <QAudioFormat>
#include <QObject>

#include <atomic>
#include <functional>

class QAudioOutput;
class ToneDevice;

// The playback sample rate in Hz shared by the sound systems of both channels:
// 44100 until a step finds another positive SampleRate in Settings.ini.
extern std::atomic<int> EngineSampleRate;

// Plays one step of one channel on the run's worker thread: makes the step's
// square wave, routes it to the channel's side, starts the default audio
// output at volume 0 with a fade-in towards the channel volume, and waits
// (processing the thread's events, so commands and ramp values arrive) until
// the step has ended. One sound system per step; never reused.
class SoundSystem : public QObject
{
    Q_OBJECT
public:
    SoundSystem();
    ~SoundSystem() override;

    // side: StepSide (0 both, 1 left, 2 right); runTime in ms; volume 0 to 100.
    // Returns when the step has ended: all samples played, stopped, or the
    // worker thread asked to stop.
    void playSound(int side, float frequency, int runTime, int volume);

    // Before playSound: the step of a paused run starts its output
    // suspended, silent, and plays once it is resumed.
    void beginSuspended() { startSuspended = true; }

    // After playSound: stops both ramps, waits for their tasks, stops the
    // output. Deletion does the same when it has not been done.
    void release();

    // Commands on the step now playing (worker thread).
    void SetVolume(int volume);   // output follows while active; remembered always
    void ApplyVolume(int volume); // output follows while active; ramps use it
    void StopSound();             // hard stop: the step ends
    // Falling ramp from the level the output has now, then suspension. The
    // samples played during the ramp are handed back to the step: the
    // channel's countdown stops at the Pause, so they must not use up the
    // step, or the sound would run ahead of the countdown.
    void PauseSound();
    // Resumption and rising ramp to the step's volume (the channel volume,
    // whatever a ramp was doing when the pause came).
    void ResumeSound();

    int currentVolume() const { return CurrentVolume; }

Q_SIGNALS:
    void sendStopFadeIn();
    void sendStopFadeOut();

public Q_SLOTS:
    void finishedSoundEffectFadeIn();
    void finishedSoundEffectFadeOut();
    void handleAudioStateChanged(QAudio::State state);
    void readSettings();

private:
    void waitForEndOfStep();
    void startFadeIn(int from, int to);
    void startFadeOut(int from);
    void setOutputVolume(int volume);
    bool outputIs(QAudio::State state) const;
    void giveBackPauseSamples();

    ToneDevice *device = nullptr; // owned; deleted after the output
    QAudioFormat format;
    QAudioOutput *audio = nullptr; // child of this sound system
    // One of the two ramps with the pool task that runs it. Each run ends
    // with one Finished; only the one of the latest run may end the ramp's
    // business (a stopped earlier run reports late).
    struct Ramp
    {
        FadeEffect &effect;
        void (SoundSystem::*stopSignal)();
        void (SoundSystem::*finished)();
        RampTask task;
        int runs = 0;
        int ends = 0;
    };
    void startRamp(Ramp &ramp, std::function<void()> work);
    // Counts an end of the ramp; true for the latest run's, whose end also
    // cuts the ramp's connections.
    bool latestRunEnded(Ramp &ramp);

    FadeInEffect fadeIn;
    FadeOutEffect fadeOut;
    Ramp rising{fadeIn, &SoundSystem::sendStopFadeIn, &SoundSystem::finishedSoundEffectFadeIn, {}};
    Ramp falling{
        fadeOut, &SoundSystem::sendStopFadeOut, &SoundSystem::finishedSoundEffectFadeOut, {}};
    bool pausing = false;        // a pause's falling ramp is under way
    qint64 pauseMark = 0;        // bytes of the step read when that ramp began
    bool startSuspended = false; // see beginSuspended()
    int outputVolume = 0;        // the level the output was last given
    int CurrentVolume = 0;       // the step's volume: a resume rises to it
};
