#include "ChildWidget.h"
#include "MainWindow.h"

#include "AudioRecorder.h"
#include "ChannelState.h"
#include "ChannelTestData.h"
#include "TimeText.h"
#include "ToneAnalysis.h"
#include "WindowEnvironment.h"
#include "WindowTestMain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>

using ToneAnalysis::Stretch;

namespace {

constexpr int Rate = AudioRecorder::SampleRate;
// How far a step heard may fall short of its run time, and run over it (a
// drop-out on a busy machine lengthens it).
constexpr int ShortfallMs = 50;
constexpr int OverrunMs = 100;

// The stretches of sound on one side, each with its pitch; a drop-out within
// a step does not split it.
QVector<Stretch> tones(const QVector<qint16> &samples)
{
    return ToneAnalysis::tones(samples, Rate, 441);
}

QString describe(const QVector<Stretch> &found)
{
    QStringList texts;
    for (const Stretch &s : found)
        texts << QStringLiteral("%1 Hz for %2 ms")
                     .arg(s.pitch, 0, 'f', 1)
                     .arg(s.length() * 1000 / Rate);
    return texts.join(QStringLiteral(", "));
}

// The tones heard are the steps in order, each sounding its whole run time:
// a step ends when its frames have played, whatever the countdown shows.
bool playedInOrder(const QVector<Stretch> &found, const QVector<double> &pitches,
                   const QVector<int> &runTimes)
{
    if (found.size() != pitches.size())
        return false;
    for (int i = 0; i < found.size(); ++i) {
        if (std::abs(found[i].pitch - pitches[i]) > 0.005 * pitches[i])
            return false;
        const qint64 ms = found[i].length() * 1000 / Rate;
        if (ms < runTimes[i] - ShortfallMs || ms > runTimes[i] + OverrunMs)
            return false;
    }
    return true;
}

// The texts of a list's time left: from the total down, a second a tick, to
// "Finished". A tick that the busy machine delays may skip a second; a tick
// that comes as the output plays out the last step shows "00:00:00", and
// only just before "Finished", which the engine's report brings.
bool countedDown(const QStringList &texts, qint64 totalMs)
{
    if (texts.size() < 3 || texts.first() != msToTime(totalMs) ||
        texts.last() != QLatin1String("Finished"))
        return false;
    qint64 previous = totalMs;
    for (int i = 1; i < texts.size() - 1; ++i) {
        const qint64 ms = timeTextToMs(texts.at(i));
        const bool last = i == texts.size() - 2;
        if (ms >= previous || (ms < 1000 && !last))
            return false;
        previous = ms;
    }
    return true;
}

// The distinct texts a label showed, sampled often enough to see each
// one-second countdown state.
class LabelHistory : public QObject
{
public:
    explicit LabelHistory(QLabel *label) : label(label)
    {
        connect(&timer, &QTimer::timeout, this, [this] { sample(); });
        timer.start(20);
        sample();
    }
    // Every text seen so far, the one shown now last.
    QStringList seen()
    {
        sample();
        return texts;
    }

private:
    QStringList texts;

    void sample()
    {
        if (texts.isEmpty() || texts.last() != label->text())
            texts << label->text();
    }
    QLabel *label;
    QTimer timer;
};

// What one channel's panel shows of the step now playing (frequency and step
// time), sampled every few milliseconds, next to the step the engine plays at
// that moment.
class PanelAndStep : public QObject
{
public:
    struct Sample
    {
        QString engineStep;
        QString frequency;
        QString stepTime;
    };

    PanelAndStep(QLabel *frequency, QLabel *stepTime, Channel channel)
        : frequency(frequency), stepTime(stepTime), channel(channel)
    {
        connect(&timer, &QTimer::timeout, this, [this] { sample(); });
        timer.start(5);
        sample();
    }
    // What the panel showed last before the engine began the step with this
    // frequency text.
    Sample lastBefore(const QString &engineStep) const
    {
        Sample last;
        for (const Sample &s : samples) {
            if (s.engineStep == engineStep)
                break;
            last = s;
        }
        return last;
    }

private:
    void sample()
    {
        const Sample now{channelState(channel).frequencyText.get(), frequency->text(),
                         stepTime->text()};
        if (samples.isEmpty() || samples.last().engineStep != now.engineStep ||
            samples.last().frequency != now.frequency || samples.last().stepTime != now.stepTime)
            samples << now;
    }

    QLabel *frequency;
    QLabel *stepTime;
    Channel channel;
    QTimer timer;
    QVector<Sample> samples;
};

// Waits for the panel's next countdown tick (the step time label changes).
bool waitForTick(QLabel *stepTime)
{
    const QString shown = stepTime->text();
    QElapsedTimer waited;
    waited.start();
    while (stepTime->text() == shown) {
        if (waited.elapsed() > 5000)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Loads a client's queue into the channel on this side with the load button
// of its row in the client table; false if the table offers none.
bool sendTo(MainWindow &window, qint64 clientId, const QString &side)
{
    QPushButton *send = ChannelTestData::loadButton(child<QTableWidget>(window, "tableClients"),
                                                    clientId, "Send Therapy To " + side);
    if (!send)
        return false;
    send->click();
    return true;
}

} // namespace

// The program's main road: a client's queue of two therapies loaded into
// channel A and another client's into channel B from the client table, Start
// Both, and the tones recorded from the test sound server: channel A's steps
// in order on the left, channel B's on the right, each panel counting down
// to the end and reset.
class TestChannelPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothChannelsPlayTheirClientsQueues()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        using ChannelTestData::therapy;
        const QVector<qint64> therapies = ChannelTestData::writeLibrary({
            therapy("Low", {"440:2000", "660:2000", "30000:1000"}),
            therapy("High", {"990:2000", "440:2000"}),
            therapy("Right", {"550:2000", "1100:3000"}),
        });
        const QVector<qint64> clients = ChannelTestData::writeClients({
            {"Ann",
             "Archer",
             "Left queue",
             ChannelTestData::photo(Qt::red),
             {therapies[0], therapies[1]}},
            {"Bob", "Baker", "Right queue", ChannelTestData::photo(Qt::blue), {therapies[2]}},
        });

        MainWindow window;
        window.show();
        auto *table = child<QTableWidget>(window, "tableClients");
        QPushButton *sendAnn = ChannelTestData::loadButton(table, clients[0], "Send Therapy To A");
        QPushButton *sendBob = ChannelTestData::loadButton(table, clients[1], "Send Therapy To B");
        QVERIFY2(sendAnn && sendBob, "the client table offers no load buttons");
        sendAnn->click();
        sendBob->click();

        QCOMPARE(child<QStackedWidget>(window, "MainStackWidget")->currentIndex(),
                 int(MainPages::ControlPage));
        QCOMPARE(child<QLabel>(window, "label_TherapyClientName_A")->text(),
                 QStringLiteral("Ann Archer"));
        QCOMPARE(child<QLabel>(window, "label_TherapyName_A")->text(),
                 QStringLiteral("Left queue"));
        QCOMPARE(child<QLabel>(window, "label_TherapyClientName_B")->text(),
                 QStringLiteral("Bob Baker"));
        // 30000 Hz is over the upper limit, the second 440 Hz a duplicate.
        QCOMPARE(child<QLabel>(window, "label_HPF_A_Count")->text(), QStringLiteral("Skipped 1"));
        QCOMPARE(child<QLabel>(window, "label_DUP_A_Count")->text(), QStringLiteral("Skipped 1"));
        QCOMPARE(child<QLabel>(window, "label_TherapyRunTime_A")->text(),
                 QStringLiteral("00:00:06"));
        QCOMPARE(child<QLabel>(window, "label_TherapyRunTime_B")->text(),
                 QStringLiteral("00:00:05"));

        LabelHistory totalA(child<QLabel>(window, "label_TherapyRunTime_A"));
        LabelHistory totalB(child<QLabel>(window, "label_TherapyRunTime_B"));
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        child<QToolButton>(window, "toolButton_Center_StartBoth")->click();

        auto *startA = child<QToolButton>(window, "toolButton_StartTherapyA");
        auto *startB = child<QToolButton>(window, "toolButton_StartTherapyB");
        QVERIFY(!startA->isEnabled() && !startB->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(startA->isEnabled() && startB->isEnabled(), 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const QVector<Stretch> left = tones(recorder.left());
        const QVector<Stretch> right = tones(recorder.right());
        QVERIFY2(playedInOrder(left, {440, 660, 990}, {2000, 2000, 2000}),
                 qPrintable("left: " + describe(left)));
        QVERIFY2(playedInOrder(right, {550, 1100}, {2000, 3000}),
                 qPrintable("right: " + describe(right)));

        // Each panel counted down from its total to the end and was reset.
        QVERIFY2(countedDown(totalA.seen(), 6000), qPrintable(totalA.seen().join(", ")));
        QVERIFY2(countedDown(totalB.seen(), 5000), qPrintable(totalB.seen().join(", ")));
        for (const char *side : {"A", "B"}) {
            const QString suffix = QLatin1String(side);
            QCOMPARE(child<QLabel>(window, "label_FrequencyRunTime_" + suffix)->text(),
                     QStringLiteral("00:00:00"));
            QCOMPARE(child<QLabel>(window, "label_CurrentFrequency_" + suffix)->text(),
                     QStringLiteral("0 Hz"));
            QVERIFY(!child<QToolButton>(window, "toolButton_StopTherapy" + suffix)->isEnabled());
        }
    }

    // Start Both right after channel B was stopped: B's stopped run still
    // plays out what its output holds while channel A is ready at once; the
    // two channels are still heard from the same moment.
    void startBothSoundsBothChannelsTogether()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        using ChannelTestData::therapy;
        const QVector<qint64> therapies = ChannelTestData::writeLibrary({
            therapy("Left", {"660:1500"}),
            therapy("Right", {"1320:1500"}),
            therapy("Long", {"441:30000"}),
        });
        const QVector<qint64> clients = ChannelTestData::writeClients({
            {"Ann", "Archer", "Left queue", ChannelTestData::photo(Qt::red), {therapies[0]}},
            {"Bob", "Baker", "Right queue", ChannelTestData::photo(Qt::blue), {therapies[1]}},
            {"Cat", "Cole", "Long queue", ChannelTestData::photo(Qt::green), {therapies[2]}},
        });

        MainWindow window;
        window.show();
        AudioRecorder recorder;
        QVERIFY2(recorder.start(QStringLiteral("ci_sink"), ToneAnalysis::StartPeriodMs),
                 qPrintable(recorder.errorText()));
        QVERIFY(sendTo(window, clients[2], "B"));
        child<QToolButton>(window, "toolButton_StartTherapyB")->click();
        QVERIFY(QTest::qWaitFor([] { return channelState(Channel::B).listTimeDone.load() >= 1000; },
                                10000));
        child<QToolButton>(window, "toolButton_StopTherapyB")->click();
        QVERIFY(sendTo(window, clients[0], "A"));
        QVERIFY(sendTo(window, clients[1], "B"));
        child<QToolButton>(window, "toolButton_Center_StartBoth")->click();
        auto *startA = child<QToolButton>(window, "toolButton_StartTherapyA");
        auto *startB = child<QToolButton>(window, "toolButton_StartTherapyB");
        QTRY_VERIFY_WITH_TIMEOUT(startA->isEnabled() && startB->isEnabled(), 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const auto onset = [](const QVector<Stretch> &found, double pitch) {
            for (const Stretch &tone : found) {
                if (std::abs(tone.pitch - pitch) < 0.005 * pitch)
                    return tone.begin;
            }
            return qint64(-1);
        };
        const QVector<Stretch> left = tones(recorder.left());
        const QVector<Stretch> right = tones(recorder.right());
        const qint64 onsetA = onset(left, 660);
        const qint64 onsetB = onset(right, 1320);
        QVERIFY2(onsetA >= 0 && onsetB >= 0,
                 qPrintable("left: " + describe(left) + "; right: " + describe(right)));
        const double apartMs = (onsetB - onsetA) * 1000.0 / Rate;
        QVERIFY2(std::abs(apartMs) <= 10,
                 qPrintable(ToneAnalysis::onsetsApart(recorder.left(), recorder.right(),
                                                      onsetB - onsetA, Rate)));
    }

    // A step paused and resumed twice: the step heard and the step shown stay
    // together, so the next step begins when the panel has counted the step
    // down to its end, not seconds before.
    void thePanelKeepsPaceWithTheSoundThroughPauses_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    void thePanelKeepsPaceWithTheSoundThroughPauses()
    {
        QFETCH(int, channel);
        const Channel c = static_cast<Channel>(channel);
        const QString side = c == Channel::A ? "A" : "B";
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        const QVector<qint64> therapies = ChannelTestData::writeLibrary(
            {ChannelTestData::therapy("Long", {"440:8000", "880:2000"})});
        const QVector<qint64> clients = ChannelTestData::writeClients(
            {{"Pat", "Pause", "Paused queue", ChannelTestData::photo(Qt::green), {therapies[0]}}});

        MainWindow window;
        window.show();
        QVERIFY(sendTo(window, clients[0], side));
        auto *stepTime = child<QLabel>(window, "label_FrequencyRunTime_" + side);
        auto *pauseButton = child<QToolButton>(window, "toolButton_PauseTherapy" + side);
        auto *resumeButton = child<QToolButton>(window, "toolButton_ResumeTherapy" + side);
        channelState(c).frequencyText.set(QString());
        PanelAndStep panel(child<QLabel>(window, "label_CurrentFrequency_" + side), stepTime, c);

        child<QToolButton>(window, "toolButton_StartTherapy" + side)->click();
        QVERIFY(waitForTick(stepTime)); // 8 s
        QVERIFY(waitForTick(stepTime)); // 7 s
        // Halfway between two ticks, each time: a pause that drops the part
        // of the second already played, or the samples of its fade-out, puts
        // the sound ahead of the panel.
        for (int i = 0; i < 2; ++i) {
            QTest::qWait(500);
            pauseButton->click();
            QTest::qWait(1500);
            resumeButton->click();
            QVERIFY(waitForTick(stepTime));
        }
        QTRY_COMPARE_WITH_TIMEOUT(channelState(c).frequencyText.get(), QStringLiteral("880 Hz"),
                                  15000);
        const PanelAndStep::Sample shown = panel.lastBefore(QStringLiteral("880 Hz"));
        QCOMPARE(shown.frequency, QStringLiteral("440 Hz"));
        QVERIFY2(timeTextToMs(shown.stepTime) <= 2000,
                 qPrintable("the next step began while the panel showed " + shown.stepTime));

        QTRY_VERIFY_WITH_TIMEOUT(
            child<QToolButton>(window, "toolButton_StartTherapy" + side)->isEnabled(), 15000);
    }

    // Start with nothing else touched: each step sounds for its whole run
    // time and the next one follows at once. The countdown ticks beside the
    // steps; a tick must neither cut a step short nor hold the next one back.
    void everyStepSoundsForItsRunTimeAndTheNextFollowsAtOnce_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    void everyStepSoundsForItsRunTimeAndTheNextFollowsAtOnce()
    {
        QFETCH(int, channel);
        const Channel c = static_cast<Channel>(channel);
        const QString side = c == Channel::A ? "A" : "B";
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        const QVector<qint64> therapies = ChannelTestData::writeLibrary(
            {ChannelTestData::therapy("Three", {"440:3000", "660:3000", "990:3000"})});
        const QVector<qint64> clients = ChannelTestData::writeClients(
            {{"Tia", "Three", "Three steps", ChannelTestData::photo(Qt::yellow), {therapies[0]}}});

        MainWindow window;
        window.show();
        QVERIFY(sendTo(window, clients[0], side));
        auto *start = child<QToolButton>(window, "toolButton_StartTherapy" + side);
        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        start->click();
        QVERIFY(!start->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 30000);
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        // Silences of 1 ms and more count: a join is a gap however short.
        const QVector<qint16> &heard = c == Channel::A ? recorder.left() : recorder.right();
        const QVector<Stretch> found = ToneAnalysis::tones(heard, Rate, Rate / 1000);
        const QVector<double> pitches{440, 660, 990};
        QVERIFY2(found.size() == 3, qPrintable(describe(found)));
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(std::abs(found[i].pitch - pitches[i]) < 0.005 * pitches[i],
                     qPrintable(describe(found)));
            const qint64 ms = found[i].length() * 1000 / Rate;
            QVERIFY2(std::abs(ms - 3000) <= 50, qPrintable(describe(found)));
            // It ends at silence, not cut at its level: no click at the join.
            QVERIFY(ToneAnalysis::peak(heard, found[i].end - Rate / 1000, found[i].end) <= 6000);
            if (i > 0) {
                const qint64 join = (found[i].begin - found[i - 1].end) * 1000 / Rate;
                QVERIFY2(
                    join <= 50,
                    qPrintable(
                        QStringLiteral("%1 ms of silence before step %2; ").arg(join).arg(i + 1) +
                        describe(found)));
            }
        }
    }
};

ZELVAN_WINDOW_AUDIO_TEST_MAIN(TestChannelPlayback)

#include "test_channelplayback.moc"
