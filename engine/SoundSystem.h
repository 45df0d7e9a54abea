#pragma once

#include <QAudio>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class ChannelOutput;
class QEventLoop;

// The playback sample rate in Hz shared by the sound systems of both channels:
// 44100 until a run finds another positive SampleRate in Settings.ini.
extern std::atomic<int> EngineSampleRate;

// Plays one step of one channel on the run's worker thread: makes the step's
// tone, routes it to the channel's side and starts it rising from silence
// towards the channel volume, then waits (processing the thread's events, so
// commands arrive) until the step has ended. One sound system per step; never
// reused.
//
// The audio output belongs to the run (ChannelOutput), so the steps of a run
// follow one another without a gap; a sound system made without one opens an
// output of its own for its step. The level, its ramps, a pause and a stop
// are all made in the samples (ToneDevice), so what the output has buffered
// already carries them.
class SoundSystem : public QObject
{
    Q_OBJECT
public:
    explicit SoundSystem(ChannelOutput *runOutput = nullptr);
    ~SoundSystem() override;

    // side: StepSide (0 both, 1 left, 2 right); runTime in ms; volume 0 to 100.
    // Returns when the step has ended: all its frames played (or handed to
    // the output, when more steps follow), stopped, the output failed, or the
    // worker thread asked to stop.
    void playSound(int side, float frequency, int runTime, int volume);

    // Before playSound: the step of a paused run starts faded out and plays
    // once it is resumed.
    void beginSuspended() { startSuspended = true; }
    // Before playSound: the sample rate of the run, fixed when it started
    // (without one, the shared rate now).
    void useSampleRate(int rate) { runRate = rate; }
    // Before playSound: told how far the step has played, in milliseconds,
    // as the output reads its frames (the channel's clock). It runs ahead of
    // what is heard by what the output and the sound server hold: the buffer
    // the server granted (ChannelOutput::BufferMs when it granted what was
    // asked) and the output's latency.
    void followProgress(std::function<void(qint64)> progress) { onProgress = std::move(progress); }

    // After playSound: a sound system with an output of its own lets it play
    // out and stops it. Deletion does the same when it has not been done.
    void release();

    // Why no sound could be played (no output, or it failed while playing);
    // empty when the step played.
    QString outputFailure() const { return failure; }
    // The step ended because its thread was told to quit: the run is over.
    bool threadQuit() const { return quitSeen; }

    // Commands on the step now playing (worker thread).
    void SetVolume(int volume); // the level follows while playing; remembered always
    void StopSound();           // the step ends after a fade of a few milliseconds
    // A falling ramp from the level now, then the output is suspended. The
    // frames played during the ramp are given back to the step.
    void PauseSound();
    // Resumption and a rising ramp to the step's volume (the channel volume,
    // whatever a ramp was doing when the pause came).
    void ResumeSound();

    int currentVolume() const { return CurrentVolume; }

    // EngineSampleRate from Settings.ini. A run reads it before its first
    // step, not between steps: the thread that feeds the output does no file
    // work while it plays.
    static void loadSampleRate();

public Q_SLOTS:
    void handleAudioStateChanged(QAudio::State state);
    void readSettings();

private:
    void waitForEndOfStep();
    // Lets the wait look at the step again after a command.
    void wake();
    void suspendWhenPlayedOut();
    bool outputIs(QAudio::State state) const;

    std::unique_ptr<ChannelOutput> ownOutput; // when made without a run's output
    ChannelOutput *output;
    std::function<void(qint64)> onProgress;
    QString failure;
    QEventLoop *waiting = nullptr; // the wait for the end of the step, while it runs
    bool stepRunning = false;      // between the start of the step and its end
    bool quitSeen = false;         // see threadQuit()
    bool stopped = false;          // StopSound reached the step
    bool startSuspended = false;   // see beginSuspended()
    int runRate = 0;               // see useSampleRate()
    int CurrentVolume = 0;         // the step's volume: a resume rises to it
};
