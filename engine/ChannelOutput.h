#pragma once

#include <QAudio>
#include <QObject>
#include <QString>

class QAudioOutput;
class ToneDevice;

// The audio output of one channel's run with the device it pulls from. It is
// opened at the run's first step and kept from step to step, so that each
// step's first frame follows the last frame of the step before in one
// continuous stream; it is reopened only when the sample rate changes. Its
// buffer is a fifth of a second: enough to ride out a busy machine without a
// drop-out, and no longer felt at a pause or a resume, since a pause lets the
// output play out before suspending it and a resume starts from empty. Lives
// on the run's worker thread.
class ChannelOutput : public QObject
{
    Q_OBJECT
public:
    // Milliseconds the output keeps buffered.
    static constexpr int BufferMs = 200;

    ChannelOutput();
    ~ChannelOutput() override;

    // Open and playing at `sampleRate` (16-bit stereo). False when no sound
    // output can be had; failure() then says why, naming the device.
    bool prepare(int sampleRate);
    QString failure() const { return reason; }
    // Why the open output stopped working while it played (empty while it
    // works): stopped with an error other than an underrun.
    QString playingFailure() const;

    QAudioOutput *audio() const { return output; }
    ToneDevice *device() const { return tones; }
    bool isOpen() const { return output != nullptr; }
    // Everything written to the output has been played.
    bool drained() const;

    // The end of the run: lets the output play what it holds (at most a
    // little longer than its buffer), then stops it.
    void finish();
    // Stops the output at once.
    void stopNow();

Q_SIGNALS:
    void stateChanged(QAudio::State state);

private:
    void close();

    QAudioOutput *output = nullptr;
    ToneDevice *tones = nullptr;
    int rate = 0;
    QString deviceName;
    QString reason;
};
