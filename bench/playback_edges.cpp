// Playback at its edges, the way a user plays it: clients' queues loaded into
// the channels from the client table and Start (or Pause and Resume) pressed
// on the control page, with the test sound server's null sink recorded and
// read back. Run it through playback_edges.sh, which provides the sound
// server, a plain player beside it and, when asked, a loaded machine.
//
//     playback_edges holes [STEPS]   both channels at once, STEPS steps of
//                                    30 s each (20: ten minutes); the holes of
//                                    exact silence over 10 ms within each
//                                    channel's sound, and the longest
//     playback_edges low             a list of low frequencies on channel A:
//                                    each step's length against its run time
//     playback_edges pause-across    steps of 3 s on channel B, each paused
//                                    400 ms before its end and resumed 700 ms
//                                    later: each step's sound besides the
//                                    pause against its run time, and its end
//     playback_edges start [TIMES]   Start on both channels at once, channel A
//                                    a tone near 1 Hz (another each time),
//                                    channel B 440 Hz, loaded a second
//                                    before: how long after the click each
//                                    channel sounds
//     playback_edges count-holes F   the holes of a raw recording (16-bit
//                                    stereo at 44100 Hz), e.g. the plain
//                                    player's

#include "BenchHome.h"
#include "ChannelState.h"
#include "ChildWidget.h"
#include "MainWindow.h"

#include "AudioRecorder.h"
#include "ChannelTestData.h"
#include "ToneAnalysis.h"
#include "WindowEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int Rate = AudioRecorder::SampleRate;
constexpr qint64 HoleSamples = Rate / 100; // over 10 ms

double ms(qint64 samples)
{
    return samples * 1000.0 / Rate;
}

int leave(QTextStream &out, int code)
{
    out.flush();
    // The window's channels opened audio outputs: skip the sound client
    // library's static teardown, as the audio tests do.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

struct Holes
{
    int count = 0;
    qint64 longest = 0;
};

// Runs of exact zeros over 10 ms between the first and the last sound.
Holes holesIn(const QVector<qint16> &samples)
{
    Holes found;
    qint64 lastSound = -1;
    for (qint64 n = 0; n < samples.size(); ++n) {
        if (samples[int(n)] == 0)
            continue;
        const qint64 gap = lastSound >= 0 ? n - lastSound - 1 : 0;
        if (gap > HoleSamples) {
            ++found.count;
            found.longest = std::max(found.longest, gap);
        }
        lastSound = n;
    }
    return found;
}

QString describe(const Holes &holes)
{
    return QStringLiteral("%1 holes over 10 ms, longest %2 ms")
        .arg(holes.count)
        .arg(ms(holes.longest), 0, 'f', 1);
}

// The program folder, the library and the clients of one bench run, and the
// main window over them.
class Desk
{
public:
    // One client a list, each list one therapy.
    explicit Desk(const QVector<QStringList> &lists)
    {
        // Low frequencies are played, not filtered out.
        env.writeDefaultSettingsWith({{QStringLiteral("UseLPF"), QStringLiteral("false")}});
        QVector<LibraryDatabase::Therapy> therapies;
        for (int i = 0; i < lists.size(); ++i)
            therapies << ChannelTestData::therapy(QStringLiteral("List %1").arg(i + 1), lists[i]);
        const QVector<qint64> ids = ChannelTestData::writeLibrary(therapies);
        QVector<ChannelTestData::Client> clients;
        for (int i = 0; i < ids.size(); ++i) {
            clients.append({QStringLiteral("Bench"),
                            QStringLiteral("Client %1").arg(i + 1),
                            QStringLiteral("List %1").arg(i + 1),
                            ChannelTestData::photo(Qt::gray),
                            {ids[i]}});
        }
        clientIds = ChannelTestData::writeClients(clients);
        window.reset(new MainWindow);
        window->show();
    }

    // Loads the client of list `index` into channel "A" or "B".
    bool load(int index, const QString &channel)
    {
        QPushButton *send = ChannelTestData::loadButton(
            child<QTableWidget>(*window, "tableClients"), clientIds[index],
            QStringLiteral("Send Therapy To ") + channel);
        if (!send)
            return false;
        send->click();
        return true;
    }

    QToolButton *button(const char *name) const { return child<QToolButton>(*window, name); }

    // Waits, handling events, until both channels' Start buttons are enabled
    // again (their runs have ended), at most `seconds`.
    bool waitForEnd(int seconds)
    {
        QTest::qWait(1000);
        for (int waited = 0; waited < seconds; ++waited) {
            if (button("toolButton_StartTherapyA")->isEnabled() &&
                button("toolButton_StartTherapyB")->isEnabled())
                return true;
            QTest::qWait(1000);
        }
        return false;
    }

private:
    WindowEnvironment env;
    QVector<qint64> clientIds;
    std::unique_ptr<MainWindow> window;
};

int holes(QTextStream &out, int steps)
{
    QStringList listA, listB;
    for (int i = 0; i < steps; ++i) {
        listA << QStringLiteral("%1:30000").arg(200 + 20 * i);
        listB << QStringLiteral("%1:30000").arg(1000 + 50 * i);
    }
    Desk desk({listA, listB});
    if (!desk.load(0, QStringLiteral("A")) || !desk.load(1, QStringLiteral("B"))) {
        out << "the client table offers no load button\n";
        return 1;
    }
    AudioRecorder recorder;
    if (!recorder.start()) {
        out << recorder.errorText() << "\n";
        return 1;
    }
    desk.button("toolButton_StartTherapyA")->click();
    desk.button("toolButton_StartTherapyB")->click();
    const bool ended = desk.waitForEnd(steps * 30 + 120);
    if (!recorder.stop()) {
        out << recorder.errorText() << "\n";
        return 1;
    }
    if (!ended) {
        out << "the runs did not end in time\n";
        return 1;
    }
    out << "program, " << steps << " steps of 30 s on each channel: channel A "
        << describe(holesIn(recorder.left())) << "; channel B "
        << describe(holesIn(recorder.right())) << "\n";
    return 0;
}

int countHoles(QTextStream &out, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot read " << path << "\n";
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    QVector<qint16> left, right;
    for (int i = 0; i + 1 < bytes.size() / 2; i += 2) {
        left.append(samples[i]);
        right.append(samples[i + 1]);
    }
    out << "plain player: left " << describe(holesIn(left)) << "; right "
        << describe(holesIn(right)) << "\n";
    return 0;
}

// The stretches of one side's sound, split wherever the sound stops (every
// step rises from silence and ends at it).
QVector<ToneAnalysis::Stretch> stepsHeard(const QVector<qint16> &side)
{
    return ToneAnalysis::stretches(side, Rate, 8);
}

int low(QTextStream &out)
{
    const QVector<QPair<QString, int>> steps = {
        {"0.5", 3000}, {"1", 2500}, {"3.3", 2000}, {"7.83", 4000}, {"20", 1500}};
    QStringList list;
    for (const auto &step : steps)
        list << QStringLiteral("%1:%2").arg(step.first).arg(step.second);
    Desk desk({list});
    if (!desk.load(0, QStringLiteral("A"))) {
        out << "the client table offers no load button\n";
        return 1;
    }
    AudioRecorder recorder;
    if (!recorder.start())
        return out << recorder.errorText() << "\n", 1;
    desk.button("toolButton_StartTherapyA")->click();
    const bool ended = desk.waitForEnd(120);
    if (!recorder.stop() || !ended)
        return out << "the run did not end or was not recorded\n", 1;
    const QVector<ToneAnalysis::Stretch> heard = stepsHeard(recorder.left());
    out << "low frequencies on channel A: step, run time (ms), sounding (ms), off by (ms)\n";
    for (int i = 0; i < steps.size(); ++i) {
        out << steps[i].first << " Hz, " << steps[i].second;
        if (i < heard.size()) {
            const double length = ms(heard[i].length());
            out << ", " << length << ", " << length - steps[i].second;
        }
        out << "\n";
    }
    if (heard.size() != steps.size())
        out << "heard " << heard.size() << " stretches of sound for " << steps.size() << " steps\n";
    return 0;
}

int pauseAcross(QTextStream &out)
{
    constexpr int Steps = 6;
    constexpr int RunTimeMs = 3000;
    QStringList list;
    for (int i = 0; i < Steps; ++i)
        list << QStringLiteral("%1:%2").arg(int(300 * std::pow(1.3, i))).arg(RunTimeMs);
    Desk desk({list});
    if (!desk.load(0, QStringLiteral("B"))) {
        out << "the client table offers no load button\n";
        return 1;
    }
    AudioRecorder recorder;
    if (!recorder.start())
        return out << recorder.errorText() << "\n", 1;
    ChannelState &state = channelState(Channel::B);
    QVector<qint64> pauseMarks, resumeMarks;
    desk.button("toolButton_StartTherapyB")->click();
    for (int step = 0; step < Steps; ++step) {
        // The engine's clock: 400 ms left of this step.
        const qint64 at = qint64(step) * RunTimeMs + RunTimeMs - 400;
        if (!QTest::qWaitFor([&] { return state.listTimeDone.load() >= at; }, 20000))
            return out << "step " << step + 1 << " did not get to its last 400 ms\n", 1;
        pauseMarks << recorder.mark();
        desk.button("toolButton_PauseTherapyB")->click();
        QTest::qWait(700);
        resumeMarks << recorder.mark();
        desk.button("toolButton_ResumeTherapyB")->click();
    }
    const bool ended = desk.waitForEnd(120);
    if (!recorder.stop() || !ended)
        return out << "the run did not end or was not recorded\n", 1;
    // The steps' pitches lie far apart: the tones heard name their steps.
    const QVector<ToneAnalysis::Stretch> heard = ToneAnalysis::tones(recorder.right(), Rate, 441);
    out << "pause 400 ms before each step's end, resume 700 ms later, on channel B:\n"
        << "step, sounding (ms), less the pause (ms), off by (ms), last ms peak\n";
    for (int i = 0; i < Steps && i < heard.size(); ++i) {
        const double pause =
            ms(recorder.sampleAt(resumeMarks[i]) - recorder.sampleAt(pauseMarks[i]));
        const double length = ms(heard[i].length());
        out << i + 1 << ", " << length << ", " << length - pause << ", "
            << length - pause - RunTimeMs << ", "
            << ToneAnalysis::peak(recorder.right(), heard[i].end - Rate / 1000, heard[i].end)
            << "\n";
    }
    if (heard.size() != Steps)
        out << "heard " << heard.size() << " tones for " << Steps << " steps\n";
    return 0;
}

int startBoth(QTextStream &out, int times)
{
    QVector<QStringList> lists;
    for (int i = 0; i < times; ++i) {
        lists << QStringList{QStringLiteral("%1:2000").arg(0.9 + 0.02 * i)};
        lists << QStringList{QStringLiteral("440:2000")};
    }
    Desk desk(lists);
    AudioRecorder recorder;
    if (!recorder.start())
        return out << recorder.errorText() << "\n", 1;
    QVector<QPair<qint64, qint64>> runs; // marks at the click and after the end
    for (int i = 0; i < times; ++i) {
        if (!desk.load(2 * i, QStringLiteral("A")) || !desk.load(2 * i + 1, QStringLiteral("B")))
            return out << "the client table offers no load button\n", 1;
        QTest::qWait(1000); // a practitioner's moment between loading and Start
        const qint64 click = recorder.mark();
        desk.button("toolButton_StartTherapyA")->click();
        desk.button("toolButton_StartTherapyB")->click();
        if (!desk.waitForEnd(60))
            return out << "the runs did not end in time\n", 1;
        runs.append({click, recorder.mark()});
    }
    if (!recorder.stop())
        return out << recorder.errorText() << "\n", 1;
    out << "Start on both channels: ms from the click until channel A (near 1 Hz) and B "
           "(440 Hz) sound\n";
    for (int i = 0; i < runs.size(); ++i) {
        const qint64 from = recorder.sampleAt(runs[i].first);
        const qint64 to = recorder.sampleAt(runs[i].second);
        const auto onset = [&](const QVector<qint16> &side) {
            for (qint64 n = from; n < to && n < side.size(); ++n) {
                if (side[int(n)] != 0)
                    return QString::number(ms(n - from), 'f', 1);
            }
            return QStringLiteral("never");
        };
        out << lists[2 * i].first() << ": A " << onset(recorder.left()) << ", B "
            << onset(recorder.right()) << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << Qt::fixed << qSetRealNumberPrecision(1);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    int code = 2;
    if (mode == QLatin1String("holes"))
        code = holes(out, args.size() > 1 ? args[1].toInt() : 20);
    else if (mode == QLatin1String("low"))
        code = low(out);
    else if (mode == QLatin1String("pause-across"))
        code = pauseAcross(out);
    else if (mode == QLatin1String("start"))
        code = startBoth(out, args.size() > 1 ? args[1].toInt() : 5);
    else if (mode == QLatin1String("count-holes") && args.size() > 1)
        code = countHoles(out, args[1]);
    else
        out << "usage: playback_edges holes [STEPS] | low | pause-across | start [TIMES] | "
               "count-holes FILE\n";
    return leave(out, code);
}
