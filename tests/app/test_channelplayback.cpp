#include "ChildWidget.h"
#include "MainWindow.h"

#include "AudioRecorder.h"
#include "ChannelTestData.h"
#include "TimeText.h"
#include "ToneAnalysis.h"
#include "WindowEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <unistd.h>

using ToneAnalysis::Stretch;

namespace {

constexpr int Rate = AudioRecorder::SampleRate;

// The stretches of sound on one side, each with its pitch; a drop-out within
// a step does not split it.
QVector<Stretch> tones(const QVector<qint16> &samples)
{
    return ToneAnalysis::joinSamePitch(ToneAnalysis::stretches(samples, Rate, 441), samples, Rate);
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

// The tones heard are the steps in order, each a real step and none longer
// than its run time. The countdown counts whole seconds from Start: a step
// loses the start latency, and one that begins just before a tick counts
// that tick as its first second, so a step may be up to a second short.
bool playedInOrder(const QVector<Stretch> &found, const QVector<double> &pitches,
                   const QVector<int> &runTimes)
{
    if (found.size() != pitches.size())
        return false;
    for (int i = 0; i < found.size(); ++i) {
        if (std::abs(found[i].pitch - pitches[i]) > 0.005 * pitches[i])
            return false;
        const qint64 ms = found[i].length() * 1000 / Rate;
        if (ms < runTimes[i] - 1300 || ms > runTimes[i] + 500)
            return false;
    }
    return true;
}

// The texts of a list's time left: from the total down, a second a tick, to
// "Finished". A tick that the busy machine delays may skip a second; the
// tick that shows the last second also ends the list, so "00:00:01" is
// never seen for long.
bool countedDown(const QStringList &texts, qint64 totalMs)
{
    if (texts.size() < 3 || texts.first() != msToTime(totalMs) ||
        texts.last() != QLatin1String("Finished"))
        return false;
    qint64 previous = totalMs;
    for (int i = 1; i < texts.size() - 1; ++i) {
        const qint64 ms = timeTextToMs(texts.at(i));
        if (ms >= previous || ms < 1000)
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
        const auto sendButton = [&](qint64 clientId, const QString &text) -> QPushButton * {
            for (int row = 0; row < table->rowCount(); ++row) {
                const QTableWidgetItem *id = table->item(row, 0);
                if (!id || id->text() != QString::number(clientId))
                    continue;
                for (QPushButton *button : table->findChildren<QPushButton *>()) {
                    if (button->text() == text && button->property("row").toInt() == row)
                        return button;
                }
            }
            return nullptr;
        };
        QPushButton *sendAnn = sendButton(clients[0], "Send Therapy To A");
        QPushButton *sendBob = sendButton(clients[1], "Send Therapy To B");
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
};

// The window's channels open audio outputs: leave without the sound client
// library's static teardown (see AudioTestMain.h).
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int result;
    {
        TestChannelPlayback test;
        result = QTest::qExec(&test, argc, argv);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(result);
}

#include "test_channelplayback.moc"
