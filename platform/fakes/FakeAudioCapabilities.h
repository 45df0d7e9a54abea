#pragma once

#include "AudioCapabilities.h"
#include "InstalledFake.h"

// An audio output with the rates and sizes the test chooses; two empty lists
// stand for a machine without an output device.
class FakeAudioCapabilities : public InstalledFake<AudioCapabilities>
{
public:
    FakeAudioCapabilities(const QList<int> &rates, const QList<int> &sizes)
        : rates(rates), sizes(sizes)
    {
    }

    QList<int> sampleRates() const override { return rates; }
    QList<int> sampleSizes() const override { return sizes; }

private:
    QList<int> rates;
    QList<int> sizes;
};
