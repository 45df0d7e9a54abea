#include "ToneDevice.h"

#include <algorithm>

ToneDevice::ToneDevice(const ToneRule &rule, QObject *parent) : QIODevice(parent), rule(rule) {}

qint64 ToneDevice::bytesAvailable() const
{
    return rule.byteCount() - position + QIODevice::bytesAvailable();
}

void ToneDevice::discardRest()
{
    position = rule.byteCount();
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
