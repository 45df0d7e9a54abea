// Playback of 100 steps of 1 s on channel A the way a user plays them: a
// client's queue loaded into the channel from the client table and Start
// pressed on the control page, so the once-a-second countdown runs the steps
// as it does in use. The test sound server's null sink is recorded for the
// whole run and read back: the silence at each join of two steps, each
// step's shortfall against its run time, and the time from the click to the
// first step's sound. Run it through playback_joins.sh, which provides the
// sound server (and, with --stress, a loaded machine). --list adds a line a
// step.

#include "BenchHome.h"
#include "ChildWidget.h"
#include "MainWindow.h"

#include "AudioRecorder.h"
#include "ChannelTestData.h"
#include "ToneAnalysis.h"
#include "WindowEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int Steps = 100;
constexpr int RunTimeMs = 1000;
constexpr int Rate = AudioRecorder::SampleRate;
constexpr double JoinGoalMs = 50;
constexpr double ShortfallGoalMs = 50;

// 100 distinct pitches, low and high by turns: neighbouring steps lie more
// than an octave apart, so a join without silence still shows where one
// ends, and within each half the pitches lie 1.4 % apart, far more than a
// 1 s tone's measured pitch strays, so every tone heard names its step.
QVector<double> frequencies()
{
    QVector<double> list;
    for (int i = 0; i < Steps / 2; ++i) {
        const double rise = std::pow(2.0, double(i) / (Steps / 2 - 1));
        list << std::round(2000 * rise) / 10 << std::round(10000 * rise) / 10;
    }
    return list;
}

double ms(qint64 samples)
{
    return samples * 1000.0 / Rate;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    WindowEnvironment env;
    env.writeDefaultSettingsWith({});

    const QVector<double> pitches = frequencies();
    QStringList steps;
    for (double f : pitches)
        steps << QStringLiteral("%1:%2").arg(f, 0, 'f', 1).arg(RunTimeMs);
    const QVector<qint64> therapies =
        ChannelTestData::writeLibrary({ChannelTestData::therapy("Joins", steps)});
    const QVector<qint64> clients = ChannelTestData::writeClients(
        {{"Bench", "Joins", "Hundred steps", ChannelTestData::photo(Qt::gray), {therapies[0]}}});

    MainWindow window;
    window.show();
    QPushButton *send = ChannelTestData::loadButton(child<QTableWidget>(window, "tableClients"),
                                                    clients[0], "Send Therapy To A");
    if (!send) {
        out << "the client table offers no load button\n";
        return leave(out, 1);
    }
    send->click();
    const QString total = child<QLabel>(window, "label_TherapyRunTime_A")->text();
    if (total != QLatin1String("00:01:40")) {
        out << "channel A holds " << total << " instead of all " << Steps << " steps\n";
        return leave(out, 1);
    }

    AudioRecorder recorder;
    if (!recorder.start()) {
        out << recorder.errorText() << "\n";
        return leave(out, 1);
    }
    auto *start = child<QToolButton>(window, "toolButton_StartTherapyA");
    const qint64 clickMark = recorder.mark();
    start->click();
    QTest::qWait(1000);
    for (int waited = 0; !start->isEnabled() && waited < 300; ++waited)
        QTest::qWait(1000);
    if (!recorder.stop()) {
        out << recorder.errorText() << "\n";
        return leave(out, 1);
    }
    if (!start->isEnabled()) {
        out << "the run did not end within 300 s\n";
        return leave(out, 1);
    }

    // Each tone heard is assigned to the step of its pitch; a step whose tone
    // was cut by a drop-out spans all its parts.
    const QVector<qint16> &heard = recorder.left();
    QVector<qint64> begin(Steps, -1), end(Steps, -1);
    int stray = 0;
    for (const ToneAnalysis::Stretch &tone : ToneAnalysis::tones(heard, Rate, 44)) {
        int step = -1;
        for (int i = 0; i < Steps; ++i) {
            if (std::abs(tone.pitch - pitches[i]) < 0.005 * pitches[i])
                step = i;
        }
        if (step < 0) {
            ++stray;
            continue;
        }
        begin[step] = begin[step] < 0 ? tone.begin : std::min(begin[step], tone.begin);
        end[step] = std::max(end[step], tone.end);
    }

    QVector<double> joins, shortfalls;
    QStringList missing;
    for (int i = 0; i < Steps; ++i) {
        // A step never heard is short by its whole run time.
        if (begin[i] < 0) {
            missing << QString::number(i + 1);
            shortfalls << RunTimeMs;
            continue;
        }
        shortfalls << RunTimeMs - ms(end[i] - begin[i]);
        if (i > 0 && begin[i - 1] >= 0)
            joins << std::max(0.0, ms(begin[i] - end[i - 1]));
    }

    out << "Playback of " << Steps << " steps of " << RunTimeMs / 1000
        << " s on channel A, Start on the control page (countdown included)\n";
    out << "steps heard: " << Steps - missing.size() << " of " << Steps;
    if (!missing.isEmpty())
        out << " (missing: " << missing.join(QStringLiteral(", ")) << ")";
    out << "; sounds of no step's pitch: " << stray << "\n";
    if (joins.isEmpty() || shortfalls.isEmpty())
        return leave(out, 1);
    const double worstJoin = *std::max_element(joins.begin(), joins.end());
    const double worstShortfall = *std::max_element(shortfalls.begin(), shortfalls.end());
    const auto shortSteps = std::count_if(shortfalls.begin(), shortfalls.end(),
                                          [](double s) { return s > ShortfallGoalMs; });
    out << Qt::fixed << qSetRealNumberPrecision(1);
    out << "joins (" << joins.size() << "): silence median " << median(joins) << " ms, worst "
        << worstJoin << " ms\n";
    out << "steps (" << shortfalls.size() << "): shortfall against the run time median "
        << median(shortfalls) << " ms, worst " << worstShortfall << " ms; shorter by more than "
        << ShortfallGoalMs << " ms: " << shortSteps << "\n";
    if (begin[0] >= 0)
        out << "first step's sound after the Start click: "
            << ms(begin[0] - recorder.sampleAt(clickMark)) << " ms\n";
    if (app.arguments().contains(QStringLiteral("--list"))) {
        out << "step, Hz, start (ms after the click), sounding (ms), silence before it (ms)\n";
        for (int i = 0; i < Steps; ++i) {
            out << i + 1 << ", " << pitches[i];
            if (begin[i] >= 0) {
                out << ", " << ms(begin[i] - recorder.sampleAt(clickMark)) << ", "
                    << ms(end[i] - begin[i]);
                if (i > 0 && begin[i - 1] >= 0)
                    out << ", " << ms(begin[i] - end[i - 1]);
            }
            out << "\n";
        }
    }
    out << "goal: joins at most " << JoinGoalMs << " ms, no step short by more than "
        << ShortfallGoalMs << " ms: "
        << (worstJoin <= JoinGoalMs && shortSteps == 0 && missing.isEmpty() ? "met" : "missed")
        << "\n";
    return leave(out, 0);
}
