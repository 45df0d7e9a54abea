/*
 * Drives the main window's control page through its named widgets. Each test uses a fresh
 * environment, with default settings written before the window is built. The channels' state
 * outlives each window, so init empties both step lists and every test starts with nothing loaded.
 * The tests then check the message boxes, page switches, volumes and countdown timers that follow.
 */
#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelState.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The control page's widgets reach the channels through the main window: its
// buttons, sliders and menu actions are wired by name, and its countdown
// timers tick once a second on a precise timer.
class TestChannelControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Without this, steps loaded by an earlier test would stay in the shared channel state,
        // and the start buttons would no longer meet an empty list.
        for (Channel c : {Channel::A, Channel::B})
            channelState(c).steps.clear();
    }

    void startButtonsWithNothingLoadedSayWhatToDo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ending");
        QTest::newRow("Start A") << "toolButton_StartTherapyA"
                                 << "into Channel A...";
        QTest::newRow("Start B") << "toolButton_StartTherapyB"
                                 << "into Channel B...";
        QTest::newRow("Start Both") << "toolButton_Center_StartBoth"
                                    << "into both channels...";
    }
    void startButtonsWithNothingLoadedSayWhatToDo()
    {
        QFETCH(QString, button);
        QFETCH(QString, ending);
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        MainWindow window;
        // With both step lists empty, each start button raises exactly one message box, whose text
        // ends by naming its channel or both channels.
        child<QToolButton>(window, button)->click();
        QCOMPARE(env.boxes.count(), 1);
        QVERIFY2(env.boxes.last().text.endsWith(ending), qPrintable(env.boxes.last().text));
    }

    void theLoadActionsOnAnotherPageOpenTheClientsPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("A") << "actionLoad_Therapy_Into_Channel_A";
        QTest::newRow("B") << "actionLoad_Therapy_Into_Channel_B";
    }
    void theLoadActionsOnAnotherPageOpenTheClientsPage()
    {
        QFETCH(QString, action);
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        MainWindow window;
        auto *pages = child<QStackedWidget>(window, "MainStackWidget");
        // Starting from the control page shows that the action itself switches pages; the switch
        // shows no message box.
        pages->setCurrentIndex(MainPages::ControlPage);
        window.findChild<QAction *>(action)->trigger();
        QCOMPARE(pages->currentIndex(), int(MainPages::ClientsPage));
        QCOMPARE(env.boxes.count(), 0);
    }

    void theSlidersSetTheChannelVolumes()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        MainWindow window;
        child<QSlider>(window, "horizontalSlider_Volume_A")->setValue(30);
        QCOMPARE(channelState(Channel::A).volume.load(), 30);
        // The shared slider also moves B's slider and sets both channels' volumes, replacing the
        // 30 set on A.
        child<QSlider>(window, "horizontalSlider_Volume_Both")->setValue(55);
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_B")->value(), 55);
        QCOMPARE(channelState(Channel::A).volume.load(), 55);
        QCOMPARE(channelState(Channel::B).volume.load(), 55);
    }

    // The settings set the sliders while the window is being built; the
    // value reaches the channels all the same.
    void theStartingAmplitudeReachesTheChannels()
    {
        WindowEnvironment env;
        // Amplitude 40 is applied while the window is being built, before the test touches any
        // slider.
        env.writeDefaultSettingsWith({{"Amplitude", "40"}});
        MainWindow window;
        QCOMPARE(channelState(Channel::A).volume.load(), 40);
        QCOMPARE(channelState(Channel::B).volume.load(), 40);
    }

    void theCountdownTimersArePreciseAndIdle()
    {
        WindowEnvironment env;
        env.writeDefaultSettingsWith({});
        MainWindow window;
        int countdowns = 0;
        // Countdown timers are told apart by a one-second interval and not being single-shot.
        // Exactly two must match, and neither may be running before a therapy starts.
        for (QTimer *timer : window.findChildren<QTimer *>()) {
            if (timer->interval() != 1000 || timer->isSingleShot())
                continue;
            ++countdowns;
            QCOMPARE(timer->timerType(), Qt::PreciseTimer);
            QVERIFY(!timer->isActive());
        }
        QCOMPARE(countdowns, 2);
    }
};

QTEST_MAIN(TestChannelControls)
#include "test_channelcontrols.moc"
