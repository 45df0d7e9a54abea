#include "ChannelOutput.h"
#include "JointStart.h"
#include "OutputStream.h"
#include "PulseOutput.h"
#include "TempHome.h"
#include "ToneDevice.h"
#include "ToneRule.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

#include <pulse/def.h>
#include <pulse/sample.h>
#include <pulse/timeval.h>

namespace {

constexpr int Rate = 44100;
constexpr qint64 FramesPerMs = Rate / 1000;

// What the stand-in streams were given and what they tell, one entry per
// stream opened; the test changes it as it goes.
struct Streams
{
    QVector<QByteArray> written;
    qint64 room = 100 * FramesPerMs * ToneRule::BytesPerFrame; // each feed
    qint64 takesAtMost = -1;                                   // bytes of a write; −1 all
    qint64 heard = 0;                                          // frames the open one has heard
    // When set, what the open stream has heard is read from a sound server's
    // timing report instead: the output has played `played` frames, holds
    // `outputLatencyMs` more, and the report took `transportMs` to arrive.
    bool reported = false;
    qint64 played = 0;
    int outputLatencyMs = 0;
    int transportMs = 0;
    // Per stream: the frames its output had played when it was closed (an
    // output that rewinds drops the rest), −1 while it is open.
    QVector<qint64> playedWhenClosed;
    // The stream opened last: opened held, and whether it plays. A held
    // stream, as a server's, has room for one buffer and takes no more
    // until it plays.
    bool canHold = true; // a way that cannot gives a stream that plays at once
    bool openedHeld = false;
    std::atomic<bool> started{false};
    std::atomic<bool> anyWritten{false};
    qint64 writtenWhenStarted = -1; // bytes
};

class StandInStream : public OutputStream
{
public:
    StandInStream(std::shared_ptr<Streams> streams, int index)
        : streams(std::move(streams)), index(index)
    {
    }
    ~StandInStream() override { streams->playedWhenClosed[index] = streams->played; }
    qint64 room() const override
    {
        return streams->started
                   ? streams->room
                   : std::max<qint64>(0, streams->room - streams->written[index].size());
    }
    qint64 write(const char *data, qint64 bytes) override
    {
        const qint64 taken =
            streams->takesAtMost < 0 ? bytes : std::min(bytes, streams->takesAtMost);
        streams->written[index].append(data, int(taken));
        streams->anyWritten = true;
        return taken;
    }
    void start() override
    {
        if (!streams->started.exchange(true))
            streams->writtenWhenStarted = streams->written[index].size();
    }
    qint64 framesHeard() override
    {
        if (!streams->reported)
            return streams->heard;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(Rate), 2};
        pa_timing_info report{};
        report.sink_usec = pa_usec_t(streams->outputLatencyMs) * PA_USEC_PER_MSEC;
        report.transport_usec = pa_usec_t(streams->transportMs) * PA_USEC_PER_MSEC;
        report.read_index =
            (streams->played + streams->outputLatencyMs * FramesPerMs) * ToneRule::BytesPerFrame;
        return PulseBackEnd::framesPlayed(report, spec);
    }
    int lagMs() override { return 2 * BufferMs; }
    bool isHeld() const override { return !streams->started; }
    QString failure() const override { return OutputTexts::stoppedWorking(device()); }
    QString device() const override { return QStringLiteral("stand-in"); }

private:
    std::shared_ptr<Streams> streams;
    int index;
};

class StandInBackEnd : public SoundBackEnd
{
public:
    explicit StandInBackEnd(std::shared_ptr<Streams> streams) : streams(std::move(streams)) {}
    std::unique_ptr<OutputStream> open(const QString &, int, const QDeadlineTimer &,
                                       QString *) override
    {
        return opened(false);
    }
    std::unique_ptr<OutputStream> openHeld(const QString &, int, const QDeadlineTimer &,
                                           QString *) override
    {
        return opened(streams->canHold);
    }
    bool usable() const override { return true; }

private:
    std::unique_ptr<OutputStream> opened(bool held)
    {
        streams->written.append(QByteArray());
        streams->playedWhenClosed.append(-1);
        streams->openedHeld = held;
        streams->started = !held;
        return std::make_unique<StandInStream>(streams, streams->written.size() - 1);
    }

    std::shared_ptr<Streams> streams;
};

qint64 framesIn(const QByteArray &bytes)
{
    return bytes.size() / ToneRule::BytesPerFrame;
}

// The frames at the start of a stream whose left sample is 0.
qint64 leadingSilence(const QByteArray &bytes)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    qint64 frame = 0;
    while (frame < framesIn(bytes) && samples[2 * frame] == 0)
        ++frame;
    return frame;
}

// The frames up to the last one whose left sample is not 0.
qint64 soundIn(const QByteArray &bytes)
{
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    qint64 frame = framesIn(bytes);
    while (frame > 0 && samples[2 * (frame - 1)] == 0)
        --frame;
    return frame;
}

} // namespace

// When the channel's output decides that its sound has been heard, and what
// a new stream begins with, told apart from any sound server by streams that
// take and play what the test says.
class TestChannelOutput : public QObject
{
    Q_OBJECT
private:
    TempHome home;
    std::shared_ptr<Streams> streams;
    std::unique_ptr<ChannelOutput> output;

    // A step of 441 Hz rising on the left, its first feed written.
    void startStep(int runTimeMs)
    {
        QVERIFY(output->prepare(Rate));
        output->device()->beginStep(ToneRule(441.0f, runTimeMs, Rate, LeftOnly), 100);
        output->feed();
    }

    // Feeds until the pause has faded out and its last frame of sound has
    // been written.
    void feedThroughThePausesFade()
    {
        output->device()->pause();
        for (int i = 0; i < 1000 && !output->device()->fadedOut(); ++i)
            output->feed();
        QVERIFY(output->device()->fadedOut());
    }

private Q_SLOTS:
    void init()
    {
        streams = std::make_shared<Streams>();
        output = std::make_unique<ChannelOutput>(std::make_shared<StandInBackEnd>(streams));
    }
    void cleanup() { output.reset(); }

    // What is left of the sound and not yet written keeps the output from
    // being played out, however far the stream says it has played.
    void soundStillToBeWrittenIsNotPlayedOut()
    {
        startStep(2000);
        streams->takesAtMost = 10 * FramesPerMs * ToneRule::BytesPerFrame;
        feedThroughThePausesFade();
        streams->heard = 1000 * Rate;
        streams->room = 0;
        output->feed();
        QVERIFY(!output->drained());

        streams->room = 100 * FramesPerMs * ToneRule::BytesPerFrame;
        streams->takesAtMost = -1;
        output->feed();
        QVERIFY(output->drained());
    }

    // The sound counts as heard when the stream says it has played it, not
    // some time after it was written: a granted buffer or an output latency
    // longer than the one asked for holds it back as long as it takes.
    void theSoundIsHeardWhenTheStreamHasPlayedIt()
    {
        startStep(2000);
        QSignalSpy playedOut(output.get(), &ChannelOutput::playedOut);
        feedThroughThePausesFade();
        output->feed();
        QVERIFY(!output->drained());
        // Time runs on, the output goes on feeding silence: still held back.
        QTest::qWait(3 * ChannelOutput::PlayOutLimitMs);
        QVERIFY(!output->drained());
        const qint64 soundEnd = soundIn(streams->written[0]);
        QVERIFY(soundEnd > 0 && soundEnd < framesIn(streams->written[0]));
        streams->heard = soundEnd - 1;
        output->feed();
        QVERIFY(!output->drained());
        QCOMPARE(playedOut.count(), 0);

        streams->heard = soundEnd + 20 * FramesPerMs;
        QTRY_VERIFY(output->drained());
        QCOMPARE(playedOut.count(), 1);
    }

    // A pause's fade is played whole before its stream is closed however long
    // the sound server's timing reports take to arrive (a loaded machine):
    // the time a report was under way is not sound the output has played.
    void theEndIsHeardWholeHoweverLateTheTimingReportArrives_data()
    {
        QTest::addColumn<int>("transportMs");
        QTest::addColumn<int>("outputLatencyMs");
        QTest::newRow("prompt report") << 0 << 0;
        QTest::newRow("prompt report, output latency") << 0 << 50;
        QTest::newRow("report 100 ms late") << 100 << 0;
        QTest::newRow("report 120 ms late, output latency") << 120 << 30;
        QTest::newRow("report 400 ms late, output latency") << 400 << 80;
    }
    void theEndIsHeardWholeHoweverLateTheTimingReportArrives()
    {
        QFETCH(int, transportMs);
        QFETCH(int, outputLatencyMs);
        streams->reported = true;
        streams->transportMs = transportMs;
        streams->outputLatencyMs = outputLatencyMs;
        startStep(2000);
        feedThroughThePausesFade();
        const qint64 soundEnd = soundIn(streams->written[0]);
        QVERIFY(soundEnd > 0);
        // The output plays on a few milliseconds at a time; the pause closes
        // the stream as soon as its sound counts as heard.
        for (qint64 played = 0; played < 20 * Rate && !output->drained();
             played += 5 * FramesPerMs) {
            streams->played = played;
            output->feed();
        }
        QVERIFY(output->drained());
        output->suspend();
        const qint64 cut = soundEnd - streams->playedWhenClosed[0];
        QVERIFY2(cut <= 0, qPrintable(QStringLiteral("closed %1 ms before the last frame of its "
                                                     "sound was played")
                                          .arg(double(cut) / FramesPerMs)));
    }

    // A stream opened after a pause begins with the step's rise: nothing the
    // stream before did not take is written into it first.
    // A run begun together with the other channel's fills its first stream
    // and starts it only when the other channel is ready to start too, so
    // both are heard from the same moment; but never waits for a channel
    // that withdrew (its output failed) or that does not come within the
    // limit. A run begun alone starts its stream as soon as it is open. A
    // run told to stop or to pause while it waits was never heard: its held
    // stream is closed without being started.
    void aFirstStreamStartsWithTheOtherChannels_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("begun alone") << "none";
        QTest::newRow("the other channel is ready") << "arrives";
        QTest::newRow("the other channel's output failed") << "withdraws";
        QTest::newRow("the other channel does not come") << "never comes";
        QTest::newRow("the output cannot hold its stream") << "arrives, cannot hold";
        // Its run waits for the one it replaced to play out, longer than a
        // server is given to answer.
        QTest::newRow("the other channel begins late") << "begins late, arrives";
        QTest::newRow("told to stop while the other has not begun") << "stops this one";
        QTest::newRow("told to pause while the other has not begun") << "pauses this one";
        // The other's withdrawal releases this one before it has looked.
        QTest::newRow("told to stop just before the other withdraws")
            << "stops this one, then withdraws";
    }
    void aFirstStreamStartsWithTheOtherChannels()
    {
        QFETCH(QString, other);
        const bool canHold = !other.endsWith("cannot hold");
        const bool together = other != "none";
        streams->canHold = canHold;
        auto joint = std::make_shared<JointStart>(2);
        std::atomic<ChannelOutput::Told> told{ChannelOutput::Told::Nothing};
        if (together) {
            joint->begin();
            output->startTogether(joint, [&told] { return told.load(); });
        }
        // The other channel acts once this one's stream has been written to.
        std::atomic<bool> startedBeforeTheOther{false};
        std::atomic<bool> otherStarted{false};
        std::unique_ptr<QThread> theOther(QThread::create([&] {
            while (!streams->anyWritten)
                QThread::yieldCurrentThread();
            if (other.startsWith("begins late"))
                QThread::msleep(JointStart::LimitMs + 500);
            startedBeforeTheOther = streams->started.load();
            if (other.contains("this one")) {
                told = other.startsWith("stops") ? ChannelOutput::Told::Stop
                                                 : ChannelOutput::Told::Pause;
                if (other.endsWith("withdraws")) {
                    joint->begin();
                    joint->withdraw();
                }
                return;
            }
            joint->begin();
            if (other.contains("arrives"))
                joint->arrive([&otherStarted] { otherStarted = true; });
            else if (other == "withdraws")
                joint->withdraw();
        }));
        QElapsedTimer clock;
        clock.start();
        theOther->start();
        startStep(2000);
        QVERIFY(theOther->wait(10000));
        // A channel that withdrew is not waited for.
        if (other == "withdraws")
            QVERIFY2(clock.elapsed() < JointStart::LimitMs,
                     qPrintable(QStringLiteral("started after %1 ms").arg(clock.elapsed())));

        QCOMPARE(streams->written.size(), 1);
        const bool held = together && canHold;
        QCOMPARE(streams->openedHeld, held);
        if (other.contains("this one")) {
            QVERIFY(!streams->started);
            QVERIFY(streams->playedWhenClosed[0] >= 0); // closed
            if (other.startsWith("stops")) {
                QCOMPARE(output->state(), QAudio::StoppedState);
                return;
            }
            // Paused at the step's start; the resume plays it from there on
            // a stream of its own, rising from silence.
            QCOMPARE(output->state(), QAudio::SuspendedState);
            QVERIFY(output->device()->fadedOut());
            QCOMPARE(output->device()->stepFramesDone(), qint64(0));
            output->device()->resume(100);
            output->resume();
            QCOMPARE(streams->written.size(), 2);
            QVERIFY(!streams->openedHeld && streams->started);
            output->feed();
            QVERIFY(framesIn(streams->written[1]) > 50 * FramesPerMs);
            QVERIFY2(leadingSilence(streams->written[1]) < FramesPerMs,
                     qPrintable(QString::number(leadingSilence(streams->written[1]))));
            return;
        }
        QVERIFY(streams->started);
        QCOMPARE(startedBeforeTheOther.load(), !held);
        // The other channel is not kept waiting by a stream that plays already.
        QCOMPARE(otherStarted.load(), other.contains("arrives"));
        // Started full: the server would hold back a stream given less.
        if (held)
            QCOMPARE(streams->writtenWhenStarted, streams->room);
        // Once started, the output plays on as any other.
        const qint64 before = streams->written[0].size();
        output->feed();
        QCOMPARE(streams->written[0].size(), before + streams->room);
    }

    void aNewStreamBeginsWithNothingOfTheOneBefore()
    {
        startStep(5000);
        streams->takesAtMost = 10 * FramesPerMs * ToneRule::BytesPerFrame;
        for (int i = 0; i < 30; ++i)
            output->feed();
        feedThroughThePausesFade();
        streams->heard = 1000 * Rate;
        for (int i = 0; i < 1000 && !output->drained(); ++i)
            output->feed();
        QVERIFY(output->drained());
        output->suspend();

        output->device()->resume(100);
        output->resume();
        QCOMPARE(streams->written.size(), 2);
        streams->takesAtMost = -1;
        output->feed();
        QVERIFY(framesIn(streams->written[1]) > 50 * FramesPerMs);
        QVERIFY2(leadingSilence(streams->written[1]) < FramesPerMs,
                 qPrintable(QString::number(leadingSilence(streams->written[1]))));
    }
};

QTEST_GUILESS_MAIN(TestChannelOutput)
#include "test_channeloutput.moc"
