#pragma once

#include <QtGlobal>

// The level of one channel's tone in the sliders' volume units (0 to 100 on
// the logarithmic scale), moved by ramps that run in sample time: the level
// of every frame is decided where the frame is made, so whatever the output
// has buffered already carries the ramp.
//
// The gain of a level is the output's own conversion from the logarithmic to
// the linear scale (99 and 100 give full gain, 50 about 0.15), so a steady
// level sounds exactly as the output's volume would make it.
class GainEnvelope
{
public:
    // Rates of the two ramps: a rise takes 20 ms and a fall 10 ms per unit.
    static constexpr double RiseMsPerUnit = 20;
    static constexpr double FallMsPerUnit = 10;

    explicit GainEnvelope(int sampleRate = 44100);

    // The level at once, no ramp.
    void set(double volume);
    // A ramp from the level now to `target`, msPerUnit per volume unit.
    void rampTo(double target, double msPerUnit);

    double level() const { return current; }
    double target() const { return goal; }
    bool ramping() const { return current != goal; }
    bool rising() const { return current < goal; }
    // Frames until the ramp under way reaches its target (0 when steady).
    qint64 framesToTarget() const;

    // Scales `frames` stereo frames of 16-bit samples in place, frame by frame
    // along the ramp, truncating as the output's own volume does.
    void apply(qint16 *samples, qint64 frames);

    // The linear gain of a level.
    static float gainOf(double volume);

private:
    int rate;
    double current = 0;
    double goal = 0;
    double perFrame = 0; // level change a frame while ramping, signed
    float steadyGain = 0;
};
