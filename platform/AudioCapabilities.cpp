/*
 * Reports the default output device's sample rates and sizes through one shared
 * SystemAudioCapabilities, looking the device up again on each call.
 */
#include "AudioCapabilities.h"

#include <QAudioDeviceInfo>

AudioCapabilities &AudioCapabilities::system()
{
    static SystemAudioCapabilities capabilities;
    return capabilities;
}

QList<int> SystemAudioCapabilities::sampleRates() const
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    // A null device means there is no output, so the list is empty.
    return device.isNull() ? QList<int>() : device.supportedSampleRates();
}

QList<int> SystemAudioCapabilities::sampleSizes() const
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    return device.isNull() ? QList<int>() : device.supportedSampleSizes();
}
