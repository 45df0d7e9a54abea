#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class JointStart;

// The two playback channels: A is heard on the left, B on the right.
enum class Channel : int
{
    A = 0,
    B = 1
};

// What the main window (GUI thread) and a channel's worker thread share about
// one channel. The main window writes the step list, the stop request and the
// volume; the worker publishes each step's frequency text and, as the output
// takes the step's frames, how far the step and the whole run have played.
// The engine is the clock of the steps: the countdown only shows that clock.
//
// How the main window uses it (channel A; B alike):
//   - Load:   TherapySequence_A = steps;  (GUI thread only; every run plays a
//             copy taken by Controller::initChannelA, so it may change any time)
//   - Stop:   StopRequested_A = true;  then emit StopSound_A on the controller.
//   - Volume: Volume_A = value;  then, while the channel runs, emit SetVolume_A.
//   - Countdown tick (once a second while the channel plays): shows
//     FrequencyTimeLeft_A, total − listTimeDone and CurrentFrequencyText_A.
struct ChannelState
{
    // A text that one thread writes and another reads; readers take a copy.
    class GuardedText
    {
    public:
        QString get() const;
        void set(const QString &value);

    private:
        mutable QMutex mutex;
        QString text;
    };

    // The step list (SequenceEntry texts in playing order). GUI thread only.
    QStringList steps;
    // The frequency of the step now playing, e.g. "727.5 Hz". Empty at start.
    GuardedText frequencyText;
    // Milliseconds left of the current step: its run time when it begins,
    // lowered by the worker as the step plays (held during a pause).
    std::atomic<qint32> frequencyTimeLeft{0};
    // Milliseconds of the list the current run has played: the run times of
    // the steps before the current one, plus what it has played.
    std::atomic<qint64> listTimeDone{0};
    // Raised by the main window (Stop, Clear); lowered by the set-up of every
    // run and by the worker when it acts on it (one exchange).
    std::atomic<bool> stopRequested{false};
    // The channel volume, 0 to 100; every step starts its fade-in towards it.
    std::atomic<int> volume{100};

    // Worker side: a new step of `runTime` ms begins, after `doneBefore` ms
    // of the list.
    void publishStep(const QString &text, qint32 runTime, qint64 doneBefore);
    // Worker side: the current step has played `playedMs`.
    void publishProgress(qint32 runTime, qint64 playedMs, qint64 doneBefore);
    // A new run begins: nothing of the list played yet.
    void restartClock();

    // The runs of the channel are numbered, and the values above belong to
    // the current one alone. A run that was replaced but whose thread could
    // not be ended (it is left behind, stuck in the sound system) may wake
    // at any time later: through these it neither takes a Stop raised for
    // the run after it nor shows its step's time on the channel's countdown.
    //
    // Set-up (GUI thread): run `run` becomes the channel's current run, with
    // the stop request cleared and nothing of the list played; returns its
    // number (never 0).
    quint64 beginRun();
    // The channel's run `run` is over: nothing of it may publish any more.
    void endRun(quint64 run);
    // Worker side, for run `run`: whether it must end, because the user's
    // Stop was raised (taken, so it acts once) or because it is no longer the
    // channel's current run (then the request is left to that run).
    bool takeStopRequest(quint64 run);
    // Worker side, for run `run`: publishStep and publishProgress, left out
    // when `run` is no longer the channel's current run.
    void publishStep(quint64 run, const QString &text, qint32 runTime, qint64 doneBefore);
    void publishProgress(quint64 run, qint32 runTime, qint64 playedMs, qint64 doneBefore);

    // Runs begun by one command (Start Both) start to sound together. Set-up
    // (GUI thread), before the run's set-up: the channel's next run starts
    // with the others begun with `joint`.
    void startNextRunWith(std::shared_ptr<JointStart> joint);
    // Worker side, for run `run`: the joint start it was begun with, taken
    // (null for a run begun alone, or no longer the current one).
    std::shared_ptr<JointStart> takeJointStart(quint64 run);

private:
    // Held while a run is made current or ended, and while a run checks that
    // it is current and writes, so no write of a replaced run lands after
    // the next run's set-up.
    QMutex runMutex;
    quint64 currentRun = 0; // 0: none
    quint64 lastRun = 0;
    std::shared_ptr<JointStart> nextRunJoint;    // for the next beginRun
    std::shared_ptr<JointStart> currentRunJoint; // until the current run takes it
};

// The state of one channel; lives as long as the program.
ChannelState &channelState(Channel channel);

// The names the main window uses for the shared values, one set per channel.
extern QStringList &TherapySequence_A;
extern ChannelState::GuardedText &CurrentFrequencyText_A;
extern std::atomic<qint32> &FrequencyTimeLeft_A;
extern std::atomic<bool> &StopRequested_A;
extern std::atomic<int> &Volume_A;

extern QStringList &TherapySequence_B;
extern ChannelState::GuardedText &CurrentFrequencyText_B;
extern std::atomic<qint32> &FrequencyTimeLeft_B;
extern std::atomic<bool> &StopRequested_B;
extern std::atomic<int> &Volume_B;
