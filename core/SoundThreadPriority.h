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

} // namespace SoundThreadPriority
