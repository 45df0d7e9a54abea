#include "ChannelState.h"

#include <QMutexLocker>

QString ChannelState::GuardedText::get() const
{
    QMutexLocker lock(&mutex);
    return text;
}

void ChannelState::GuardedText::set(const QString &value)
{
    QMutexLocker lock(&mutex);
    text = value;
}

quint64 ChannelState::publishStep(const QString &text, qint32 timeLeft)
{
    frequencyText.set(text);
    frequencyTimeLeft.store(timeLeft);
    // Last, so that whoever reads the new serial also sees the new time left.
    return publishedSerial.fetch_add(1) + 1;
}

ChannelState &channelState(Channel channel)
{
    // Function-local, so the references below may be bound during static
    // initialisation in any order.
    static ChannelState channels[2];
    return channels[static_cast<int>(channel)];
}

QStringList &TherapySequence_A = channelState(Channel::A).steps;
ChannelState::GuardedText &CurrentFrequencyText_A = channelState(Channel::A).frequencyText;
std::atomic<qint32> &FrequencyTimeLeft_A = channelState(Channel::A).frequencyTimeLeft;
std::atomic<bool> &StopRequested_A = channelState(Channel::A).stopRequested;
std::atomic<int> &Volume_A = channelState(Channel::A).volume;

QStringList &TherapySequence_B = channelState(Channel::B).steps;
ChannelState::GuardedText &CurrentFrequencyText_B = channelState(Channel::B).frequencyText;
std::atomic<qint32> &FrequencyTimeLeft_B = channelState(Channel::B).frequencyTimeLeft;
std::atomic<bool> &StopRequested_B = channelState(Channel::B).stopRequested;
std::atomic<int> &Volume_B = channelState(Channel::B).volume;
