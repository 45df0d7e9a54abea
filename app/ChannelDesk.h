#pragma once

#include "ChannelCountdown.h"
#include "ChannelPanel.h"
#include "ChannelState.h"
#include "Controller.h"
#include "FrequencyFilter.h"

#include <QObject>

class ClientTable;
class QAbstractButton;
class QAbstractSlider;
class QStackedWidget;
class QTimer;
struct AppSettings;

// The two playback channels as the control page drives them: loading the
// selected client's queue into a channel, Start, Pause, Resume and Stop of one
// channel or both, the once-a-second countdown of each, the volume sliders,
// and Clear, Clone and Swap. The channels run the same code; each has its
// controller, its countdown timer and its panel. Lives on the GUI thread.
//
// A channel's run always stays within reach of Stop: an action that replaces
// what a playing channel has loaded (a load, a Clone into it, a Swap) stops
// its run first, as Stop does, and the end of that run leaves the panel
// showing the new list; Start Both leaves a channel that already runs alone,
// and the channels it begins start to sound together (JointStart).
// Every stop raises the channel's stop request before it ends the tone, so no
// further step starts.
class ChannelDesk : public QObject
{
    Q_OBJECT
public:
    // The widgets it drives: the two panels, the centre column's buttons and
    // the channel sliders, and the page stack it switches.
    struct Widgets
    {
        QStackedWidget *pages;      // MainStackWidget
        QAbstractButton *startBoth; // toolButton_Center_StartBoth
        QAbstractButton *stopBoth;  // toolButton_Center_StopBoth
        QAbstractButton *cloneA;    // toolButton_Center_Clone_A (loads A's client into B)
        QAbstractButton *cloneB;    // toolButton_Center_Clone_B (loads B's client into A)
        QAbstractButton *swap;      // toolButton_Center_SwapChannels
        QAbstractSlider *volumeA;   // horizontalSlider_Volume_A
        QAbstractSlider *volumeB;   // horizontalSlider_Volume_B
        ChannelPanel::Widgets panelA;
        ChannelPanel::Widgets panelB;
    };

    // The selected client is the client table's current one. The timers get
    // their interval and timer type here and their timeouts are connected to
    // the countdown ticks. settings is read at every compilation, so it
    // follows a reload.
    ChannelDesk(const Widgets &widgets, const ClientTable &clients, Controller &controllerA,
                Controller &controllerB, QTimer &countdownTimerA, QTimer &countdownTimerB,
                const AppSettings &settings, QObject *parent = nullptr);
    ~ChannelDesk() override;

    // The load buttons of a client row: compiles the selected client's queue
    // into the channel and shows the control page, or says that the client has
    // no queue.
    void loadSelectedClient(Channel channel);
    // The menu actions: as the load button on the clients page, otherwise
    // only a switch to the clients page.
    void loadFromMenu(Channel channel);
    // Compiles the queue of the client of the current row of the client table
    // into the channel and shows that client on its panel.
    void CompileTherapy(Channel channel);

    void start(Channel channel);
    void startBoth();
    void pause(Channel channel);
    void pauseBoth();
    void resume(Channel channel);
    void resumeBoth();
    void stop(Channel channel);
    void stopBoth();
    // The end of a run: reached from the engine's report and from Stop Both.
    // A second call leaves the same state.
    void resetAfterRun(Channel channel);
    // One countdown tick (the timer's timeout): shows the engine's clock.
    void countdownTick(Channel channel);
    // The engine could not play the run (no sound output, or it failed while
    // playing): the user is told why and the channel is stopped, not
    // finished.
    void outputFailed(Channel channel, const QString &reason);

    void setVolume(Channel channel, int value);
    // The common slider moves both channel sliders, whose own slots store the
    // value.
    void setBothVolumes(int value);

    void clear(Channel channel);
    void clearBoth();
    // Loads the other channel from the client table as `from` was loaded.
    void clone(Channel from);
    void swap();

    // State of a channel, for the window and tests.
    bool isRunning(Channel channel) const { return side(channel).ChannelRunning; }
    bool isPaused(Channel channel) const { return side(channel).ChannelPaused; }
    const ChannelCountdown &countdown(Channel channel) const { return side(channel).countdown; }
    FilterCounts skipped(Channel channel) const;
    Controller &controller(Channel channel) const { return side(channel).controller; }

private:
    struct Side
    {
        Side(const ChannelPanel::Widgets &panelWidgets, Channel channel, Controller &controller,
             QTimer &timer, QAbstractButton *cloneInto);

        const Channel channel;
        ChannelState &state;
        ChannelPanel panel;
        ChannelCountdown countdown;
        Controller &controller;
        const Controller::ChannelMembers &members; // the controller's members of this channel
        QTimer &timer;
        QAbstractButton *const cloneInto; // the centre button that loads into this channel
        bool ChannelRunning = false;
        bool ChannelPaused = false;
        // A load, Clone or Swap replaced the list of a run that has not
        // reported yet: its end must not reset the panel of the new list.
        bool replacedRunEnding = false;
        int SkippedOverRange = 0;
        int SkippedUnderRange = 0;
        int SkippedDuplicates = 0;
        bool reportsConnected = false;
    };

    Side &side(Channel channel) { return channel == Channel::A ? a : b; }
    const Side &side(Channel channel) const { return channel == Channel::A ? a : b; }
    Side &other(Channel channel) { return channel == Channel::A ? b : a; }

    void launch(Side &s);
    void endTone(Side &s);
    // A channel that no longer runs as Stop leaves it: flags, buttons, timer.
    void settleStopped(Side &s);
    void stopBeforeReplacing(Side &s);
    // Clear of one channel: no list, the empty panel, idle.
    void empty(Side &s);
    // The centre buttons of two idle channels: Clone, Swap and Start Both
    // enabled, Stop Both disabled; the other way round when not idle.
    void showCentreIdle(bool idle);

    const Widgets widgets;
    const ClientTable &clients;
    const AppSettings &settings;
    Side a;
    Side b;
};
