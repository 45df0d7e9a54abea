#pragma once

// The threads that make and carry the tones ask to be scheduled ahead of
// ordinary work, as desktop sound programs do: on a loaded machine a feed
// held up for longer than the output's buffer is a hole in the tone. Each
// raises itself: the thread that feeds a channel's output, the sound client
// library's thread of that channel's connection, through which its stream is
// written, and the thread that builds wave tables. They are raised as far as
// the system lets the user raise them (the nice value, within the user's
// limit); what was granted is logged once.
namespace SoundThreadPriority {

// The nice value asked for.
constexpr int Wanted = -11;

// Raises the calling thread; returns the nice value it has now.
int raiseCurrentThread();

// The thread that feeds a channel's output and the client thread that
// carries its stream also run in real time where the system allows it (the
// round-robin policy at the lowest real-time priority). A nice value helps
// only within the program's own group of processes: the scheduler first
// shares the processors out between groups (each terminal's session is one,
// a build started from another is another), so on a busy machine a raised
// thread could still wait a fifth of a second for a processor, longer than
// its output holds. In real time it runs ahead of all ordinary work, and
// behind the sound server's own real-time threads. Allowed to a user with
// the right to (root) or a real-time limit (RLIMIT_RTPRIO, as audio groups
// are often given); not taken while the system limits a real-time thread's
// processor time (RLIMIT_RTTIME), which ends the program when a thread runs
// long (a step's set-up may build a wave table). Threads started from such
// a thread do not inherit it. Whether it was granted is logged once.
constexpr int RealTimeWanted = 1;

// Raises the calling thread, and runs it in real time where allowed;
// returns whether it runs in real time now.
bool raiseFeedingThread();

} // namespace SoundThreadPriority
