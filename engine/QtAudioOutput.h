#pragma once

#include "OutputStream.h"

// The tone output through Qt's audio output, for where no sound server
// answers. It cannot tell when a frame was heard: it takes a frame as heard
// once the output has taken it and then played for as long again as its
// buffer lasts.
class QtAudioBackEnd : public SoundBackEnd
{
public:
    std::unique_ptr<OutputStream> open(const QString &device, int sampleRate,
                                       const QDeadlineTimer &answerBy, QString *reason) override;
    bool usable() const override { return true; }
    // Qt's audio output has a device to play on.
    static bool hasDevice();
};
