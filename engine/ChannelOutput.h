#pragma once

#include <QAudio>
#include <QObject>
#include <QString>

#include <functional>

class QAudioOutput;
class ToneDevice;

// The audio output of one channel's run with the device it pulls from. It is
// opened at the run's first step and kept from step to step, so that each
// step's first frame follows the last frame of the step before in one
// continuous stream; it is reopened only when the sample rate changes.
//
// Its buffer holds 0.4 s. On a busy machine the sound server itself may take
// a fifth of a second and more to pass on what it was given (seen with every
// core and the disk busy), and the buffer has to last that long, or the tone
// drops out; a pause, a stop and a volume change are heard as late as that.
// A pause lets the output play out before suspending it and a resume starts
// from empty, so neither replays anything. Lives on the run's worker thread.
//
// The sound system drives the output only through the virtual members, so a
// test can put an output of its own in its place.
class ChannelOutput : public QObject
{
    Q_OBJECT
public:
    // Milliseconds the output keeps buffered.
    static constexpr int BufferMs = 400;
    // The longest a wait for the output to play what it holds may take: its
    // buffer, and some grace for a sound server that is slow to take it.
    static constexpr int PlayOutLimitMs = BufferMs + 500;

    ChannelOutput();
    ~ChannelOutput() override;

    // Open and playing at `sampleRate` (16-bit stereo). False when no sound
    // output can be had; failure() then says why, naming the device.
    virtual bool prepare(int sampleRate);
    QString failure() const { return reason; }
    // Why the open output stopped working while it played (empty while it
    // works): stopped with an error other than an underrun.
    virtual QString playingFailure() const;

    ToneDevice *device() const { return tones; }
    // Stopped when there is no open output.
    virtual QAudio::State state() const;
    virtual void suspend();
    virtual void resume();
    // Everything written to the output has been played.
    virtual bool drained() const;
    // How far the output has played the device's stream, in frames: what it
    // was given less what it still holds (the sound server tells what it has
    // taken only in blocks, so this may lag, never lead).
    virtual qint64 framesPlayed() const;

    // The end of the run: lets the output play what it holds (at most a
    // little longer than its buffer), then stops it.
    void finish();
    // Handles the thread's events while the output plays and `condition`
    // holds, at most `limitMs`, and not once the thread is being ended.
    void waitWhilePlaying(const std::function<bool()> &condition, int limitMs);
    // Stops the output at once.
    virtual void stopNow();

Q_SIGNALS:
    void stateChanged(QAudio::State state);

protected:
    ToneDevice *tones = nullptr;
    QString reason;

private:
    void close();

    QAudioOutput *output = nullptr;
    int rate = 0;
    QString deviceName;
};
