#pragma once

#include "Platform.h"

#include <QList>

// What the default audio output offers: its sample rates and sample sizes in
// the device's own order. Both lists are empty when there is no output device
// (no sound server, no card).
class AudioCapabilities : public PlatformService<AudioCapabilities>
{
public:
    virtual ~AudioCapabilities() = default;

    virtual QList<int> sampleRates() const = 0;
    virtual QList<int> sampleSizes() const = 0;

private:
    friend class PlatformService<AudioCapabilities>;
    static AudioCapabilities &system();
};

class SystemAudioCapabilities : public AudioCapabilities
{
public:
    QList<int> sampleRates() const override;
    QList<int> sampleSizes() const override;
};
