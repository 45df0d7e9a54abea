#pragma once

#include "ToneRule.h"

#include <QIODevice>

// The sample source a step's audio output pulls from: a read-only sequential
// device of the step's exact length whose reads render the next bytes of the
// tone straight into the reader's buffer. Nothing of the step is stored, so a
// step of hours needs no more memory than one of a second.
class ToneDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit ToneDevice(const ToneRule &rule, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    // The whole length of the step; the output sizes its first buffering by it.
    qint64 size() const override { return rule.byteCount(); }
    qint64 bytesAvailable() const override;

    // How far the step has been read, in bytes.
    qint64 bytesRead() const { return position; }

    // Drops the samples not yet read: later reads return nothing.
    void discardRest();
    // Hands back samples already read, so they are read again: as close to
    // `bytes` as a whole number of the wave's cycles allows (never more than
    // has been read), so the wave goes on without a jump.
    void giveBack(qint64 bytes);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    ToneRule rule;
    qint64 position = 0;
};
