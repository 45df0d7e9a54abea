#include "AudioTestMain.h"
#include "ChannelOutput.h"
#include "LogCapture.h"
#include "ProcessThreads.h"
#include "SoundSystem.h"
#include "SoundThreadPriority.h"
#include "TempHome.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <thread>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rate = 44100;

// An output that buffers like a real one, ten times faster than real time:
// every millisecond it plays the oldest 10 ms it holds and tops itself up
// from the device to 200 ms. It falls idle once it has played everything and
// the device gives nothing more, and notes how much it still held when it
// was suspended.
class BufferingOutput : public ChannelOutput
{
public:
    static constexpr int ChunkFrames = 441; // 1000 ms steps at 44100 Hz are whole chunks
    static constexpr size_t HeldChunks = 20;

    bool prepare(int sampleRate) override
    {
        if (tones)
            return true;
        tones = new ToneDevice(sampleRate);
        tones->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        clock.setInterval(1);
        QObject::connect(&clock, &QTimer::timeout, [this] { tick(); });
        setState(QAudio::ActiveState);
        return true;
    }
    QAudio::State state() const override { return current; }
    void suspend() override
    {
        heldWhenSuspended = int(held.size());
        setState(QAudio::SuspendedState);
    }
    void resume() override { setState(QAudio::ActiveState); }
    bool drained() const override { return held.empty(); }
    void stopNow() override { setState(QAudio::StoppedState); }
    QString playingFailure() const override { return QString(); }

    int chunksPlayed = 0;
    qint64 framesRead = 0; // from the device
    int heldWhenSuspended = -1;
    std::function<void()> afterEachChunk;

private:
    void setState(QAudio::State state)
    {
        if (state == current)
            return;
        current = state;
        if (current == QAudio::ActiveState || current == QAudio::IdleState)
            clock.start();
        else
            clock.stop();
        emit stateChanged(current);
    }

    void tick()
    {
        while (held.size() < HeldChunks) {
            const QByteArray chunk = tones->read(ChunkFrames * ToneRule::BytesPerFrame);
            if (chunk.isEmpty())
                break;
            framesRead += chunk.size() / ToneRule::BytesPerFrame;
            held.push_back(chunk);
        }
        if (held.empty()) {
            setState(QAudio::IdleState);
            return;
        }
        setState(QAudio::ActiveState);
        held.pop_front();
        ++chunksPlayed;
        if (held.empty())
            emit playedOut();
        if (afterEachChunk)
            afterEachChunk();
    }

    QTimer clock;
    std::deque<QByteArray> held;
    QAudio::State current = QAudio::StoppedState;
};

} // namespace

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

    // A stop that comes as a step begins, while the output still holds the
    // end of the step before and the new step's first frames: what it holds
    // cannot be taken back, so it is not cut off there (wherever the sound
    // server had got to, that would cut the rise): it plays on to the stop's
    // fade.
    void aStopBeforeAStepIsHeardEndsWithTheStopsFade()
    {
        LogCapture log;
        BufferingOutput output;
        const qint64 firstStepFrames = Rate;
        {
            SoundSystem first(&output);
            first.playSound(LeftOnly, 441.0f, 1000, 100);
        }
        // The output runs ahead of what it has played.
        QVERIFY(qint64(output.chunksPlayed) * BufferingOutput::ChunkFrames < firstStepFrames);
        SoundSystem second(&output);
        QTimer::singleShot(0, &second, [&second] { second.StopSound(); });
        second.playSound(LeftOnly, 882.0f, 1000, 100);

        QVERIFY(output.state() != QAudio::StoppedState);
        const qint64 fadeFrames = Rate * ToneDevice::StopFadeMs / 1000;
        QVERIFY(output.framesRead >= firstStepFrames + fadeFrames);
        QCOMPARE(log.count("sound stopped"), 1);
    }

    // A pause lets the output play out the fade it holds before it is
    // suspended: suspended earlier, the end of the fade would wait in it and
    // be heard after the resume.
    void aPauseSuspendsTheOutputOnlyOnceItHasPlayedWhatItHolds()
    {
        LogCapture log;
        BufferingOutput output;
        SoundSystem sound(&output);
        int pausedAt = -1;
        output.afterEachChunk = [&] {
            if (output.chunksPlayed == 50)
                sound.PauseSound();
            if (output.state() == QAudio::SuspendedState && pausedAt < 0)
                pausedAt = output.chunksPlayed;
        };
        // The resume comes a little after the suspension, from the wait.
        QTimer resumer;
        resumer.setInterval(5);
        QObject::connect(&resumer, &QTimer::timeout, [&] {
            if (output.state() == QAudio::SuspendedState) {
                resumer.stop();
                sound.ResumeSound();
            }
        });
        resumer.start();
        sound.playSound(LeftOnly, 441.0f, 1500, 100);

        QCOMPARE(log.count("Sound Paused"), 1);
        QCOMPARE(output.heldWhenSuspended, 0);
        // The whole step was played besides the fade.
        QVERIFY(output.chunksPlayed >= 150);
    }

    // A feeding thread is raised as far as the system allows, and what was
    // granted is logged once however many threads ask.
    void aFeedingThreadIsRaisedAsFarAsAllowed()
    {
        LogCapture log;
        QVector<int> granted(2), found(2), before(2);
        for (int i = 0; i < 2; ++i) {
            std::thread feeding([&, i] {
                const pid_t self = ProcessThreads::current();
                before[i] = ProcessThreads::niceOf(self);
                granted[i] = SoundThreadPriority::raiseCurrentThread();
                found[i] = ProcessThreads::niceOf(self);
            });
            feeding.join();
        }
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(granted[i], found[i]);
            QVERIFY(granted[i] <= before[i]);
            QVERIFY(granted[i] >= SoundThreadPriority::Wanted);
        }
        // A privileged user (as the tests run in CI) gets what is asked for.
        if (geteuid() == 0)
            QCOMPARE(granted[0], SoundThreadPriority::Wanted);
        // Only the thread that asked: this one keeps its priority.
        QCOMPARE(ProcessThreads::niceOf(ProcessThreads::current()), before[0]);
        const QStringList told = log.messages().filter(QStringLiteral("Sound threads run at nice"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("Sound threads run at nice %1").arg(granted[0])),
                 qPrintable(told[0]));
    }

    // A user who is not root may lower a nice value only as far as their
    // limit (RLIMIT_NICE) allows: a feeding thread gets that far and says so,
    // and with no room at all keeps what it has. Tried in a child process
    // that becomes such a user, with a limit down to nice -5 where the
    // system lets root give one (it needs the right to raise limits); where
    // it does not, there is nothing to test, and the test says so.
    void aUserWhoIsNotRootIsRaisedAsFarAsTheirLimitAllows()
    {
        if (geteuid() != 0)
            QSKIP("making a child an unprivileged user needs root");
        // A nice value as low as 20 − NiceLimit: −5.
        constexpr int NiceLimit = 25;
        int pipeEnds[2];
        QVERIFY(pipe(pipeEnds) == 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit wanted{NiceLimit, NiceLimit};
            const bool set = setrlimit(RLIMIT_NICE, &wanted) == 0;
            rlimit limit{};
            getrlimit(RLIMIT_NICE, &limit);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(1);
            const pid_t self = ProcessThreads::current();
            const int before = ProcessThreads::niceOf(self);
            const int granted = SoundThreadPriority::raiseCurrentThread();
            const int found = ProcessThreads::niceOf(self);
            const int told[5] = {int(set), int(limit.rlim_cur), before, granted, found};
            _exit(write(pipeEnds[1], told, sizeof told) == sizeof told ? 0 : 2);
        }
        close(pipeEnds[1]);
        int told[5] = {};
        const bool read = ::read(pipeEnds[0], told, sizeof told) == sizeof told;
        close(pipeEnds[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(read);
        const bool set = told[0];
        const int limit = told[1], before = told[2], granted = told[3], found = told[4];
        if (!set)
            QSKIP("the system did not let root set a nice limit (RLIMIT_NICE): nothing to test");
        QCOMPARE(limit, NiceLimit);
        const int lowest = std::max(SoundThreadPriority::Wanted, 20 - limit);
        QCOMPARE(granted, found);
        QCOMPARE(granted, std::min(before, lowest));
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
