/*
 * Builds the translated reasons a sound output gives for failing, each through QObject::tr so the
 * failure report reads in the user's language; the reasons that name an output put its name in
 * quotes.
 */
#include "OutputStream.h"

#include <QObject>

namespace OutputTexts {

QString noDevice()
{
    return QObject::tr("no sound output device was found");
}

QString noAnswer()
{
    return QObject::tr("the sound server did not answer");
}

QString serverGone()
{
    return QObject::tr("the sound server went away");
}

QString connectionLost()
{
    return QObject::tr("the connection to the sound server was lost");
}

QString stoppedWorking(const QString &device)
{
    return QObject::tr("the sound output \"%1\" stopped working").arg(device);
}

QString notOpened(const QString &device)
{
    return QObject::tr("the sound output \"%1\" could not be opened").arg(device);
}

QString formatRefused(const QString &device, int sampleRate)
{
    // Shows the rate the caller asked for, not the one clamped at zero for the stream.
    return QObject::tr("the sound output \"%1\" does not play 16-bit stereo at %2 Hz")
        .arg(device)
        .arg(sampleRate);
}

} // namespace OutputTexts
