#include "ToneDevice.h"

#include <algorithm>
#include <cmath>

ToneDevice::ToneDevice(const ToneRule &rule, QObject *parent) : QIODevice(parent), rule(rule) {}

qint64 ToneDevice::bytesAvailable() const
{
    return rule.byteCount() - position + QIODevice::bytesAvailable();
}

void ToneDevice::discardRest()
{
    position = rule.byteCount();
}

void ToneDevice::giveBack(qint64 bytes)
{
    if (bytes <= 0 || rule.cycles() <= 0)
        return;
    const double framesPerCycle = double(rule.frames()) / double(rule.cycles());
    const double frames = double(bytes / ToneRule::BytesPerFrame);
    const double cycles = std::round(frames / framesPerCycle);
    const qint64 back = qint64(std::llround(cycles * framesPerCycle)) * ToneRule::BytesPerFrame;
    position -= std::min(back, position - position % ToneRule::BytesPerFrame);
}

qint64 ToneDevice::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, rule.byteCount() - position);
    if (count <= 0)
        return 0;
    rule.render(position, data, count);
    position += count;
    return count;
}

qint64 ToneDevice::writeData(const char *, qint64)
{
    return -1;
}
