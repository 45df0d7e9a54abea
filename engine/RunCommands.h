#pragma once

#include <QMutex>

#include <atomic>
#include <functional>
#include <vector>

// The commands sent to one channel's run (Pause, Resume, a volume, Stop), in
// the order sent.
//
// A run is set up at once, but its thread starts only once the run it
// replaced has ended. A command sent meanwhile cannot just be posted to the
// run's thread: posted before the thread runs, it is delivered in the batch
// of events that starts the run (so under the glib event dispatcher), and the
// run's nested waits never return to that batch: it would reach the run only
// once something else was posted. So the commands sent before the run begins
// wait here, and the run takes them as it begins, before its first sound;
// those sent later are passed on to its thread at once.
class RunCommands
{
public:
    enum class Kind
    {
        Pause,
        Resume,
        Volume,
        Stop
    };
    struct Command
    {
        Kind kind;
        int volume = 0; // of a Volume
    };
    // Passes a command on to the run under way (called on the sender's
    // thread).
    using Deliver = std::function<void(const Command &)>;

    explicit RunCommands(Deliver deliver) : deliver(std::move(deliver)) {}
    RunCommands(const RunCommands &) = delete;
    RunCommands &operator=(const RunCommands &) = delete;

    // Sender's side. The run has been told to start: what was sent before
    // concerns no run and is dropped.
    void startSent();
    void send(const Command &command);

    // The run's thread, as the run begins: what was sent so far, in the
    // order sent; whatever is sent from now on is delivered.
    std::vector<Command> takeAsTheRunBegins();

    // Any thread: the last of Pause and Resume sent to the run was a Pause;
    // a Stop was sent.
    bool pauseSent() const { return paused.load(); }
    bool stopSent() const { return stopped.load(); }

private:
    const Deliver deliver;
    QMutex mutex;
    bool started = false;
    bool begun = false;
    std::vector<Command> waiting;
    std::atomic<bool> paused{false};
    std::atomic<bool> stopped{false};
};
