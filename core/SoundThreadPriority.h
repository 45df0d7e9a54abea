#pragma once

// The threads that feed the channels' outputs ask to be scheduled ahead of
// ordinary work, as desktop sound programs do: on a loaded machine a feed
// held up for longer than the output's buffer is a hole in the tone. So does
// the sound client library's own thread, through which both channels' streams
// are written. They are raised as far as the system lets the user raise them
// (the nice value, within the user's limit); what was granted is logged once.
namespace SoundThreadPriority {

// The nice value asked for.
constexpr int Wanted = -11;

// Raises the calling thread, and the sound client library's thread once it
// runs; returns the nice value the calling thread has now.
int raiseCurrentThread();

} // namespace SoundThreadPriority
