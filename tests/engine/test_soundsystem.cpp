#include "AudioTestMain.h"
#include "LogCapture.h"
#include "SoundSystem.h"
#include "TempHome.h"
#include "ToneRule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// The sound system's settings and its behaviour with no sound server (no
// output device at all): each step ends at once and nothing crashes.
class TestSoundSystem : public QObject
{
    Q_OBJECT
private:
    TempHome home;

    void writeSettings(const QByteArray &content)
    {
        QDir().mkpath(home.programFolder());
        QFile file(home.programFolder() + "/Settings.ini");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private Q_SLOTS:
    void cleanup()
    {
        QFile::remove(home.programFolder() + "/Settings.ini");
        EngineSampleRate = 44100;
    }

    void theSampleRateComesFromTheSettings_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("rate");
        QTest::newRow("22050") << QByteArray("[Settings]\nSampleRate=22050\n") << 22050;
        QTest::newRow("48000 among other keys")
            << QByteArray("[Settings]\nUseHPF=true\nSampleRate=48000\nAmplitude=100\n") << 48000;
        // What an output cannot play, or no rate at all, reads as the default.
        QTest::newRow("missing key") << QByteArray("[Settings]\nUseHPF=true\n") << 44100;
        QTest::newRow("0") << QByteArray("[Settings]\nSampleRate=0\n") << 44100;
        QTest::newRow("negative") << QByteArray("[Settings]\nSampleRate=-8000\n") << 44100;
        QTest::newRow("no number") << QByteArray("[Settings]\nSampleRate=fast\n") << 44100;
        QTest::newRow("another group does not count")
            << QByteArray("[Other]\nSampleRate=11025\n") << 44100;
    }
    void theSampleRateComesFromTheSettings()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, rate);
        EngineSampleRate = 32000;
        writeSettings(settings);
        LogCapture log;
        SoundSystem sound;
        sound.readSettings();
        QCOMPARE(EngineSampleRate.load(), rate);
        QCOMPARE(log.messages(), QStringList{"Setting Samplesize to: 16"});
    }

    void withoutASettingsFileNothingChanges()
    {
        EngineSampleRate = 32000;
        LogCapture log;
        SoundSystem sound;
        sound.readSettings();
        QCOMPARE(EngineSampleRate.load(), 32000);
        QVERIFY(log.messages().isEmpty());
    }

    void withNoOutputDeviceAStepEndsAtOnce()
    {
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        {
            SoundSystem sound;
            sound.playSound(LeftOnly, 440.0f, 60000, 100);
            // Commands after the end find nothing to act on.
            sound.PauseSound();
            sound.ResumeSound();
            sound.SetVolume(30);
            sound.StopSound();
            QCOMPARE(sound.currentVolume(), 30);
            sound.release();
        }
        // Far less than the minute the step would play.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(log.count("Recieved Hard Stop"), 1);
        QCOMPARE(log.count("sound stopped"), 0);
    }

    void aStepWithoutFramesEndsAtOnce()
    {
        LogCapture log;
        SoundSystem sound;
        sound.playSound(RightOnly, 0.0f, 60000, 100);
        QCOMPARE(log.count("Recieved Hard Stop"), 0);
        QCOMPARE(log.count("Invalid operation while opening QBuffer. audio/pcm"), 0);
    }
};

ZELVAN_NO_SOUND_SERVER_TEST_MAIN(TestSoundSystem)
#include "test_soundsystem.moc"
