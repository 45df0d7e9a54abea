#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// The two playback channels: A is heard on the left, B on the right.
enum class Channel : int
{
    A = 0,
    B = 1
};

// What the main window (GUI thread) and a channel's worker thread share about
// one channel. The main window writes the step list, the stop request and the
// volume; the worker publishes each step's frequency text, time left and
// serial.
//
// How the main window uses it (channel A; B alike):
//   - Load:   TherapySequence_A = steps;  (GUI thread only; every run plays a
//             copy taken by Controller::initChannelA, so it may change any time)
//   - Stop:   StopRequested_A = true;  then emit StopSound_A on the controller.
//   - Volume: Volume_A = value;  then, while the channel runs, emit SetVolume_A.
//   - Countdown tick (once a second while the channel plays):
//         const quint64 step = channelState(Channel::A).stepSerial();  // first
//         const int left = FrequencyTimeLeft_A;                          // then
//         if (left <= 1000)
//             emit controllerA->StopStep_A(step);   // ends that step only
//         else
//             FrequencyTimeLeft_A -= 1000;          // one atomic subtraction
//         label->setText(CurrentFrequencyText_A.get());
//     Reading the serial before the time left matters: the worker stores a
//     step's time left before its serial, so a tick that read the serial of
//     step N + 1 also saw step N + 1's time left. A stop aimed at step N that
//     arrives once step N has ended by itself is ignored, so it never cuts the
//     next step short.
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
    // Milliseconds left of the current step: set to the step's run time when
    // it begins, lowered by the countdown.
    std::atomic<qint32> frequencyTimeLeft{0};
    // Raised by the main window (Stop, Clear); lowered by the set-up of every
    // run and by the worker when it acts on it (one exchange).
    std::atomic<bool> stopRequested{false};
    // The channel volume, 0 to 100; every step starts its fade-in towards it.
    std::atomic<int> volume{100};

    // The serial of the step published last (0 before the first step ever).
    // Rises by one at every step of every run, so it names one step of the
    // channel for the whole life of the program.
    quint64 stepSerial() const { return publishedSerial.load(); }

    // Worker side: makes a new step current and returns its serial.
    quint64 publishStep(const QString &text, qint32 timeLeft);

private:
    std::atomic<quint64> publishedSerial{0};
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
