#include "ChildWidget.h"
#include "MainWindow.h"

#include "AudioRecorder.h"
#include "ChannelDesk.h"
#include "ChannelOutput.h"
#include "ChannelTestData.h"
#include "Controller.h"
#include "Interpreter.h"
#include "PrivateSoundServer.h"
#include "ThreadHold.h"
#include "ToneAnalysis.h"
#include "WindowEnvironment.h"
#include "WindowTestMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int Rate = AudioRecorder::SampleRate;

bool heard(const QVector<qint16> &samples, double pitch)
{
    const auto found = ToneAnalysis::tones(samples, Rate, 441);
    for (const ToneAnalysis::Stretch &s : found) {
        if (std::abs(s.pitch - pitch) < 0.01 * pitch)
            return true;
    }
    return false;
}

QVector<qint16> tail(const QVector<qint16> &samples, int milliseconds)
{
    const int count = Rate * milliseconds / 1000;
    return samples.mid(qMax(0, samples.size() - count));
}

// Runs the event loop as the program does after start-up; true when
// something else than the guard ended it.
bool eventLoopEndedWithin(int milliseconds, qint64 *elapsed)
{
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&guardFired] {
        guardFired = true;
        QCoreApplication::quit();
    });
    QElapsedTimer clock;
    clock.start();
    guard.start(milliseconds);
    QCoreApplication::exec();
    *elapsed = clock.elapsed();
    return !guardFired;
}

} // namespace

// Quit from the menu: the question, both channels stopped at once, and the
// end of the event loop half a second later, or once the runs have ended.
class TestQuit : public QObject
{
    Q_OBJECT

private:
    // Ann's queue on channel A, Bob's on channel B; each list has a second
    // step that must never be heard once Quit was confirmed.
    static void writeClientsAndLibrary()
    {
        using ChannelTestData::therapy;
        const QVector<qint64> ids =
            ChannelTestData::writeLibrary({therapy("Left", {"440:30000", "880:30000"}),
                                           therapy("Right", {"660:30000", "990:30000"})});
        ChannelTestData::writeClients({{"Ann", "Archer", "Left", QImage(), {ids[0]}},
                                       {"Bob", "Baker", "Right", QImage(), {ids[1]}}});
    }

    static void send(MainWindow &window, int row, Channel channel)
    {
        child<QTableWidget>(window, "tableClients")->setCurrentCell(row, 0);
        if (channel == Channel::A)
            window.on_pushButton_LoadClient_A_clicked();
        else
            window.on_pushButton_LoadClient_B_clicked();
    }

    static void quitAnswering(QMessageBox::StandardButton answer, WindowEnvironment &env,
                              MainWindow &window)
    {
        env.boxes.answerNext(answer);
        window.findChild<QAction *>("actionQuit_Zelvan")->trigger();
    }

private Q_SLOTS:
    void yesEndsBothChannelsAtOnce()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        writeClientsAndLibrary();
        MainWindow window;
        auto *desk = window.findChild<ChannelDesk *>();
        QVERIFY(desk);
        send(window, 0, Channel::A);
        send(window, 1, Channel::B);

        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        child<QToolButton>(window, "toolButton_Center_StartBoth")->click();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "label_CurrentFrequency_B")->text(),
                                  QString("660 Hz"), 10000);
        child<QToolButton>(window, "toolButton_PauseTherapyB")->click();
        QVERIFY(desk->isPaused(Channel::B));
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "label_CurrentFrequency_A")->text(),
                                  QString("440 Hz"), 10000);

        quitAnswering(QMessageBox::Yes, env, window);
        QCOMPARE(env.boxes.last().title, QString("Confirm Exit"));
        QCOMPARE(env.boxes.last().defaultButton, QMessageBox::No);
        qint64 elapsed = 0;
        QVERIFY(eventLoopEndedWithin(5000, &elapsed));
        QVERIFY2(elapsed >= 450, qPrintable(QString::number(elapsed)));

        // Both runs end and their worker threads are joined.
        QTRY_VERIFY_WITH_TIMEOUT(!desk->controller(Channel::A).threadA() &&
                                     !desk->controller(Channel::B).threadB(),
                                 5000);
        QTest::qWait(300); // a stretch of what follows, for the recording
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        QVERIFY(heard(recorder.left(), 440));
        QVERIFY(!heard(recorder.left(), 880));
        QVERIFY(!heard(recorder.right(), 990));
        QVERIFY(ToneAnalysis::allZero(tail(recorder.left(), 200)));
        QVERIFY(ToneAnalysis::allZero(tail(recorder.right(), 200)));
    }

    // Quit while a run takes long to end (a buffer the sound server granted
    // far longer than the one asked for, or a server that stopped): the
    // window keeps answering while the run fades and ends, and the event
    // loop ends only once it has ended, so the window's destruction has
    // nothing left to wait for.
    void quitKeepsTheWindowAnsweringWhileTheRunsEnd_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("3000 ms granted") << "granted";
        QTest::newRow("sound server stopped") << "frozen";
    }
    void quitKeepsTheWindowAnsweringWhileTheRunsEnd()
    {
        QFETCH(QString, server);
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        writeClientsAndLibrary();
        // For the program's streams alone, before they open.
        if (server == "granted")
            qputenv("PULSE_LATENCY_MSEC", "3000");
        const auto asked = qScopeGuard([] { qunsetenv("PULSE_LATENCY_MSEC"); });
        const auto thawed = qScopeGuard([] { PrivateSoundServer::freeze(false); });
        MainWindow window;
        auto *desk = window.findChild<ChannelDesk *>();
        QVERIFY(desk);
        send(window, 0, Channel::A);
        child<QToolButton>(window, "toolButton_StartTherapyA")->click();
        QVERIFY(QTest::qWaitFor([] { return channelState(Channel::A).listTimeDone.load() >= 1000; },
                                10000));
        if (server == "frozen")
            QVERIFY(PrivateSoundServer::freeze(true));

        // The run, cut off from the window, still ending.
        const Controller &controller = desk->controller(Channel::A);
        bool answeredWhileItEnded = false;
        QTimer probe;
        probe.setInterval(20);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (!controller.threadA() && !controller.idle())
                answeredWhileItEnded = true;
        });
        probe.start();
        quitAnswering(QMessageBox::Yes, env, window);
        qint64 elapsed = 0;
        QVERIFY(eventLoopEndedWithin(30000, &elapsed));
        QVERIFY(answeredWhileItEnded);
        QVERIFY(controller.idle());
    }

    void noChangesNothing()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        writeClientsAndLibrary();
        MainWindow window;
        auto *desk = window.findChild<ChannelDesk *>();
        send(window, 0, Channel::A);
        child<QToolButton>(window, "toolButton_StartTherapyA")->click();
        QVERIFY(desk->isRunning(Channel::A));

        quitAnswering(QMessageBox::No, env, window);
        qint64 elapsed = 0;
        QVERIFY(!eventLoopEndedWithin(800, &elapsed));
        QVERIFY(desk->isRunning(Channel::A));
        QVERIFY(desk->controller(Channel::A).threadA());
    }

    // Closing the window with its title bar's button ends both channels at
    // once, as Quit does, also while one channel's run is stuck in its
    // thread: the other is not kept playing while the window's destruction
    // waits for the stuck one.
    void closingTheWindowEndsBothChannelsAtOnce_data()
    {
        QTest::addColumn<bool>("stuckA");
        QTest::newRow("both playing") << false;
        QTest::newRow("A's run stuck") << true;
    }
    void closingTheWindowEndsBothChannelsAtOnce()
    {
        QFETCH(bool, stuckA);
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        writeClientsAndLibrary();
        auto window = std::make_unique<MainWindow>();
        auto *desk = window->findChild<ChannelDesk *>();
        QVERIFY(desk);
        send(*window, 0, Channel::A);
        send(*window, 1, Channel::B);
        window->show();

        AudioRecorder recorder;
        QVERIFY2(recorder.start(), qPrintable(recorder.errorText()));
        child<QToolButton>(*window, "toolButton_Center_StartBoth")->click();
        QVERIFY(QTest::qWaitFor(
            [] {
                return channelState(Channel::A).listTimeDone.load() >= 1000 &&
                       channelState(Channel::B).listTimeDone.load() >= 1000;
            },
            10000));
        std::optional<ThreadHold> held;
        if (stuckA) {
            held.emplace(desk->controller(Channel::A).interpreterA());
            QVERIFY(held->holds());
            // A's output runs dry meanwhile: it holds less than a second.
            QTest::qWait(1000);
        }
        const qint64 closedAt = recorder.mark();
        QVERIFY(window->close());
        // As the program's end destroys it once the window has closed.
        window.reset();
        if (held)
            held->letGo();
        QTest::qWait(300); // a stretch of what follows, for the recording
        QVERIFY2(recorder.stop(), qPrintable(recorder.errorText()));

        const auto lastSound = [&recorder](const QVector<qint16> &side) {
            return ToneAnalysis::lastSound(side, 0, side.size());
        };
        const qint64 endA = lastSound(recorder.left());
        const qint64 endB = lastSound(recorder.right());
        QVERIFY(endA > 0 && endB > 0);
        const auto text = [&] {
            return QStringLiteral("A ends %1 ms, B %2 ms after the close")
                .arg((endA - recorder.sampleAt(closedAt)) * 1000 / Rate)
                .arg((endB - recorder.sampleAt(closedAt)) * 1000 / Rate);
        };
        if (!stuckA) {
            QVERIFY2(std::abs(endA - endB) <= Rate / 20, qPrintable(text()));
            return;
        }
        // B ends as its stop's fade is heard, once its output has played
        // what it held, long before the stuck run is given up.
        QVERIFY2(endB - recorder.sampleAt(closedAt) <=
                     qint64(ChannelOutput::PlayOutLimitMs) * Rate / 1000,
                 qPrintable(text()));
    }
};

ZELVAN_WINDOW_AUDIO_TEST_MAIN(TestQuit)

#include "test_quit.moc"
