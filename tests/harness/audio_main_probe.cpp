// Run by test_audiotestmain: the main of the audio tests around one function
// that checks which sound server the process was given. PROBE_SERVER says
// which: "own" or "none".
#include "AudioTestMain.h"

#include <QDir>
#include <QFileInfo>

class AudioMainProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsIntoTheServerItWasGiven()
    {
        const QString address = qEnvironmentVariable("PULSE_SERVER");
        QVERIFY(address.startsWith(QStringLiteral("unix:")));
        const QString socket = address.mid(5);
        if (qEnvironmentVariable("PROBE_SERVER") == QLatin1String("own")) {
            // Its own server's socket, in the run's short socket folder.
            QVERIFY2(socket.startsWith(qEnvironmentVariable("ZELVAN_SOCKET_FOLDER") + '/'),
                     qPrintable(socket));
            QVERIFY2(QFileInfo(socket).exists(), qPrintable(socket));
        } else {
            QVERIFY2(!QFileInfo::exists(socket), qPrintable(socket));
        }
    }
};

int main(int argc, char *argv[])
{
    runTestAndLeave<QCoreApplication, AudioMainProbe>(
        argc, argv,
        qEnvironmentVariable("PROBE_SERVER") == QLatin1String("own") ? TestSoundServer::Own
                                                                     : TestSoundServer::None);
}

#include "audio_main_probe.moc"
