/*
 * Checks the desk that drives channels A and B: loading a client's therapy queue, the enabled
 * buttons, the countdown, runs that fail for want of sound output, the volume, the cutting of long
 * texts, and clear, clone and swap. initTestCase writes one therapy library and one client store
 * that every test uses. Each test then builds a DeskUnderTest, adds the client rows to its table
 * and acts on the desk, or emits a controller's report signals as a run would. It then checks the
 * shared channel state, panel snapshots, buttons, timers and the recorded message boxes. init
 * clears the boxes and the channels before each test, because channelState() is reached without
 * the fixture and so outlives it.
 */
#include "ChannelDeskFixture.h"
#include "ChannelTestData.h"
#include "Controller.h"
#include "ElidedTextChecks.h"
#include "FakeMessageBoxes.h"
#include "Interpreter.h"
#include "MainPages.h"
#include "SettingsFile.h"
#include "SoundSystem.h"
#include "TempHome.h"
#include "ThreadHold.h"
#include "ToneRule.h"
#include "WindowTestMain.h"

#include <QLayout>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace ChannelDeskFixture;

namespace {

// Queue titles as long as the queue editor's title field takes: one word
// that cannot wrap, and words that would wrap onto three lines.
const char *const UnbrokenTitle =
    "CalibrationCalibrationCalibrationCalibrationCalibrationCalibration";
// Five times "Morning calibration " at 20 characters each, then "tone": 104 characters, the length
// the "title, 104 characters with blanks" rows name.
const char *const WordyTitle = "Morning calibration Morning calibration Morning calibration "
                               "Morning calibration Morning calibration tone";
// Holds tags and escaped entities. Its data row expects the text shown whole, with no cut.
const char *const MarkupTitle = "<b>Loud</b> &lt;tone&gt;";
// A client's name of 54 characters, as the client form takes it.
const char *const LongFirstName = "Maximiliane-Friederike-Theodor";
// With the blank that the test puts between the two parts, 30 + 1 + 23 = 54 characters.
const char *const LongLastName = "Oberhauser-Wittgenstein";

// Lays the window out as the event loop does after a change of the widget:
// each layout from the widget's up to the window's, the inner first, as each
// asks the one around it for room by what it holds. A second time for what
// the widget changes of itself once it has its new size.
void layOutAround(QWidget *widget)
{
    // One pass sizes the widget from its contents. The second lets the outer layouts answer what
    // the widget changed once it had that size, such as a label that cut its text anew.
    for (int pass = 0; pass < 2; ++pass) {
        // Walks up through parentWidget() until the top-level window, whose parent is null.
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            // A widget without a layout of its own is passed over, and the walk goes on to its
            // parent.
            if (QLayout *layout = w->layout())
                layout->activate();
        }
    }
}

} // namespace

// The two channels driven through their desk: loading, the buttons' states,
// the countdown, a run with no sound output, the volume, and clear, clone and
// swap. Runs that need their steps to play are in test_channeldeskruns.
class TestChannelDesk : public QObject
{
    Q_OBJECT

    TempHome home;
    // Records each box the desk would show instead of showing it. Tests read the count, the text,
    // the format, the title and the picture.
    FakeMessageBoxes boxes;
    // Filled by initTestCase in the order of its list, so a Client value indexes it directly.
    QVector<qint64> clientIds;
    // Ids of the five therapies, in the order written: Alpha, Beta, Gamma, Three, Deep.
    QVector<qint64> therapyIds;

    // Rows of the clients, as addClients() puts them into a desk's table.
    enum Client
    {
        Ann, // two therapies: steps over range, under range and a duplicate
        Bob, // one therapy
        Cy,  // queue title "None"
        Dee, // no title, a name with markup
        Eve, // a queued id without a library record
        Tia, // one step of 3000 ms
        Lou, // a low tone first
        Len, // a long title without blanks
        Wes, // a long title with blanks
        Max, // a title with markup
        Nat, // a long name
        // The number of rows. addClients loops to it, so the names table and the list written in
        // initTestCase must both keep this count and this order.
        Clients
    };

    // How the panel comes to show the text.
    enum Route
    {
        LoadedOnTheControlPage,
        LoadedOnTheClientsPage, // then the control page opened
        NarrowedAfterLoading,   // the window made narrower once the text is shown
        // Loaded at 1200 wide, then shown at 1440, so the panel has more room than when the text
        // was first cut.
        WidenedAfterLoading,
    };

    // Puts one table row per client, with the ids from initTestCase and the same names and titles,
    // so a row index equals its Client value. It needs initTestCase to have run.
    void addClients(DeskUnderTest &t)
    {
        // Each row holds the first name, last name and queue title, in the order of the Client
        // enum.
        const char *names[][3] = {{"Ann", "Archer", "Morning"},
                                  {"Bob", "Baker", "Evening"},
                                  {"Cy", "Cole", "None"},
                                  {"<i>Dee</i>", "Dent", ""},
                                  {"Eve", "Empty", "Nothing"},
                                  {"Tia", "Three", "Short"},
                                  {"Lou", "Low", "Deep"},
                                  {"Len", "Long", UnbrokenTitle},
                                  {"Wes", "Wide", WordyTitle},
                                  {"Max", "Mark", MarkupTitle},
                                  {LongFirstName, LongLastName, "Morning"}};
        // Adds rows in enum order, so that t.select(Ann) and the others pick the intended client.
        for (int i = 0; i < Clients; ++i)
            t.addClientRow(clientIds.at(i), names[i][0], names[i][1], names[i][2]);
    }

private Q_SLOTS:
    // Writes the library once for all tests. Each step is "frequency:milliseconds". Ann's load of
    // Alpha then Beta keeps 440:3000, 660:2000, 880:1000 and 727.5:1000. 25000 is over range, 10
    // is under range, and Beta's 440:3000 repeats Alpha's. So the list is 3000 + 2000 + 1000 +
    // 1000 = 7000 ms.
    void initTestCase()
    {
        using ChannelTestData::therapy;
        therapyIds = ChannelTestData::writeLibrary({
            therapy("Alpha", {"440:3000", "25000:1000", "10:1000", "660:2000"}),
            therapy("Beta", {"880:1000", "440:3000", "727.5:1000"}),
            therapy("Gamma", {"330:2000"}),
            therapy("Three", {"300:3000"}),
            therapy("Deep", {"20.5:2000", "440:1000"}),
        });
        // writeLibrary returns the ids in the order the therapies were given.
        const qint64 alpha = therapyIds[0], beta = therapyIds[1], gamma = therapyIds[2],
                     three = therapyIds[3], deep = therapyIds[4];
        // Each client entry lists the first name, last name, title, photo and queued therapy ids.
        // Its order must match the Client enum, since clientIds is indexed by it.
        clientIds = ChannelTestData::writeClients({
            {"Ann", "Archer", "Morning", ChannelTestData::photo(Qt::red), {alpha, beta}},
            {"Bob", "Baker", "Evening", ChannelTestData::photo(Qt::blue), {gamma}},
            {"Cy", "Cole", "None", QImage(), {}},
            {"<i>Dee</i>", "Dent", "", QImage(), {}},
            {"Eve", "Empty", "Nothing", ChannelTestData::photo(Qt::green), {9999}},
            {"Tia", "Three", "Short", ChannelTestData::photo(Qt::yellow), {three}},
            {"Lou", "Low", "Deep", ChannelTestData::photo(Qt::cyan), {deep}},
            {"Len", "Long", UnbrokenTitle, ChannelTestData::photo(Qt::magenta), {gamma}},
            {"Wes", "Wide", WordyTitle, QImage(), {gamma}},
            {"Max", "Mark", MarkupTitle, QImage(), {gamma}},
            {LongFirstName, LongLastName, "Morning", QImage(), {gamma}},
        });
    }

    // Qt Test calls this before every test function, so box counts start at zero and no steps or
    // stop request from the test before remain in the channels.
    void init()
    {
        boxes.clear();
        resetChannels();
    }

    // ---- Loading ---------------------------------------------------------

    void loadsTheSelectedClientIntoEitherChannel_data()
    {
        // One row per channel, so the same checks hold for A and for B.
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    void loadsTheSelectedClientIntoEitherChannel()
    {
        QFETCH(int, channel);
        const Channel c = channelFrom(channel);
        // The channel not loaded, whose panel and list must come through untouched.
        const Channel otherChannel = c == Channel::A ? Channel::B : Channel::A;
        DeskUnderTest t;
        addClients(t);
        // Taken before the load, so that any change the load makes to the other panel shows in the
        // comparison.
        const ChannelSnapshot otherBefore = snapshot(t, otherChannel);

        t.select(Ann);
        t.desk.loadSelectedClient(c);

        // Loading switches the main stack to index 2, away from the clients page where the row was
        // chosen.
        QCOMPARE(t.ui().MainStackWidget->currentIndex(), 2);
        // The trace from initTestCase: the over-range, under-range and duplicate steps are
        // dropped, and the order of Alpha then Beta is kept.
        QCOMPARE(channelState(c).steps,
                 (QStringList{"440:3000", "660:2000", "880:1000", "727.5:1000"}));
        const ChannelSnapshot s = snapshot(t, c);
        // Name, title, 7000 ms as "00:00:07", and three skip counters at 1 each for the
        // over-range, under-range and duplicate steps.
        QCOMPARE(s.texts.mid(0, 6), (QStringList{"Ann Archer", "Morning", "00:00:07", "Skipped 1",
                                                 "Skipped 1", "Skipped 1"}));
        QCOMPARE(s.total, qint64(7000));
        QCOMPARE(s.left, qint64(7000));
        QCOMPARE(s.progressMaximum, 7000);
        // Ann's red photo is compared at 64x48 and only nearly, since the panel shows it at its
        // own size.
        QVERIFY(nearlySame(s.picture.scaled(64, 48), ChannelTestData::photo(Qt::red)));
        QCOMPARE(t.desk.skipped(c).duplicates, 1);
        QVERIFY(boxes.shown().isEmpty());
        // The other channel is untouched.
        QVERIFY(snapshot(t, otherChannel).sameAs(otherBefore));
        QVERIFY(channelState(otherChannel).steps.isEmpty());
    }

    // The first step's wave is made as the list is loaded, so that Start
    // sounds at once, also for a low tone, whose wave takes longest to make.
    void loadingMakesTheFirstStepsWave()
    {
        DeskUnderTest t;
        addClients(t);
        // Reads the sound system's rate into EngineSampleRate, which the next line takes.
        SoundSystem::loadSampleRate();
        const int rate = EngineSampleRate.load();
        // The wave must be missing before the load, or the check after the load would prove
        // nothing.
        QVERIFY(!ToneRule::waveReady(20.5f, rate)); // nothing else here makes it

        // Lou's list begins with 20.5 Hz, the low tone.
        t.load(Channel::A, Lou);

        QCOMPARE(channelState(Channel::A).steps, (QStringList{"20.5:2000", "440:1000"}));
        // Polls for up to 10 s, so the wave may be finished after load() has returned, as long as
        // it is done without a Start.
        QTRY_VERIFY_WITH_TIMEOUT(ToneRule::waveReady(20.5f, rate), 10000);
    }

    void aClientWithoutAQueueIsTold_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("text");
        // Cy's title is the word None.
        QTest::newRow("title None") << int(Cy)
                                    << "There is no therapy sequence for <b>Cy</b> ...<br><br>"
                                       "Please compile a therapy sequence for Cy first<br>";
        // Dee's title is empty and her name carries tags. Because the box is rich text, the name
        // must appear escaped, both in bold and in the plain sentence.
        QTest::newRow("no title, a name with markup")
            << int(Dee)
            << "There is no therapy sequence for <b>&lt;i&gt;Dee&lt;/i&gt;</b> ...<br><br>"
               "Please compile a therapy sequence for &lt;i&gt;Dee&lt;/i&gt; first<br>";
    }
    void aClientWithoutAQueueIsTold()
    {
        QFETCH(int, client);
        QFETCH(QString, text);
        DeskUnderTest t;
        addClients(t);
        // Ann is loaded first, so there is a panel to prove unchanged after the refused load.
        t.load(Channel::A, Ann);
        const ChannelSnapshot before = snapshot(t, Channel::A);
        // Page 0 is set so that the check at the end shows that a refused load does not switch
        // pages.
        t.ui().MainStackWidget->setCurrentIndex(0);

        t.select(client);
        t.desk.loadSelectedClient(Channel::A);

        // Exactly one box, so the refusal is not told twice.
        QCOMPARE(boxes.count(), 1);
        const MessageBoxes::Box box = boxes.last();
        QCOMPARE(box.text, text);
        QCOMPARE(box.textFormat, Qt::RichText);
        QVERIFY(box.title.isEmpty());
        QCOMPARE(box.picture, QStringLiteral(":/assets/Zelvan.png"));
        QCOMPARE(box.pictureSize, 50);
        // The refused load leaves Ann's panel as it was.
        QVERIFY(snapshot(t, Channel::A).sameAs(before));
        QCOMPARE(t.ui().MainStackWidget->currentIndex(), 0);
    }

    void aQueueWithoutLibraryRecordsKeepsThePreviousTotals()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        // Eve's queue has no library record, so no step can be loaded.
        t.load(Channel::A, Eve);

        QVERIFY(channelState(Channel::A).steps.isEmpty());
        const ChannelSnapshot s = snapshot(t, Channel::A);
        // The name, title and picture become Eve's, but the time and the three skip labels still
        // read Ann's: 7000 ms and 1 each.
        QCOMPARE(s.texts.mid(0, 6), (QStringList{"Eve Empty", "Nothing", "00:00:07", "Skipped 1",
                                                 "Skipped 1", "Skipped 1"}));
        QVERIFY(nearlySame(s.picture.scaled(64, 48), ChannelTestData::photo(Qt::green)));
        QCOMPARE(s.total, qint64(7000));
        // The desk's own over-range counter reads 0, unlike the label beside it.
        QCOMPARE(t.desk.skipped(Channel::A).overRange, 0);
    }

    void withoutACurrentRowTheListEmptiesAndThePanelStays()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        const ChannelSnapshot before = snapshot(t, Channel::A);
        // No row is current, so CompileTherapy has no client to read.
        t.selectNone();
        t.desk.CompileTherapy(Channel::A);
        QVERIFY(channelState(Channel::A).steps.isEmpty());
        // The list is emptied, while every text of the panel stays as it was with Ann.
        QCOMPARE(snapshot(t, Channel::A).texts, before.texts);
    }

    void theMenuActionActsOnlyOnTheClientsPage()
    {
        DeskUnderTest t;
        addClients(t);
        t.select(Bob);
        // Index 1 is neither the clients page (0) nor the control page (2).
        t.ui().MainStackWidget->setCurrentIndex(1);
        // From another page, the menu action only opens the clients page and loads nothing.
        t.desk.loadFromMenu(Channel::B);
        QCOMPARE(t.ui().MainStackWidget->currentIndex(), 0);
        QVERIFY(channelState(Channel::B).steps.isEmpty());

        // The second call comes from the clients page, so it loads Bob's single Gamma step and
        // switches to the control page.
        t.desk.loadFromMenu(Channel::B);
        QCOMPARE(t.ui().MainStackWidget->currentIndex(), 2);
        QCOMPARE(channelState(Channel::B).steps, QStringList{"330:2000"});
    }

    // ---- Start, stop and the buttons -------------------------------------

    void startWithAnEmptyListIsTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        // Plain text, so the "\n\n" breaks lines where "<br>" would in the rich text boxes. The
        // text names the channel that was started.
        QTest::newRow("A") << "A"
                           << "No therapy sequence found. \n\nSelect a client from the list then "
                              "Load Therapy into Channel A...";
        QTest::newRow("B") << "B"
                           << "No therapy sequence found. \n\nSelect a client from the list then "
                              "Load Therapy into Channel B...";
        QTest::newRow("both") << "both"
                              << "No therapy sequence found. \n\nSelect a client from the list "
                                 "then Load Therapies into both channels...";
    }
    // No clients are added and nothing is loaded, so every start meets an empty list.
    void startWithAnEmptyListIsTold()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        DeskUnderTest t;
        const QStringList before = t.enabledButtons();
        if (action == "A")
            t.desk.start(Channel::A);
        else if (action == "B")
            t.desk.start(Channel::B);
        else
            t.desk.startBoth();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, text);
        QCOMPARE(boxes.last().textFormat, Qt::PlainText);
        QVERIFY(boxes.last().title.isEmpty());
        // A refused start changes no button.
        QCOMPARE(t.enabledButtons(), before);
        QVERIFY(!t.desk.isRunning(Channel::A) && !t.desk.isRunning(Channel::B));
        // No run thread is made for either channel.
        QVERIFY(!t.controllerA.threadA() && !t.controllerB.threadB());
    }

    // Each row: actions in order, with the channels loaded as told ("AB":
    // both, "B": only B), and the buttons enabled afterwards.
    void buttonStates_data()
    {
        // The enabled list is compared as one joined string, so each row must name its buttons in
        // the order of the list called all.
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("enabled");

        const QString all = "StartA StopA StartB StopB StartBoth StopBoth CloneA CloneB Swap";
        QTest::newRow("as the page opens") << "AB"
                                           << "" << all;
        QTest::newRow("Start A") << "AB"
                                 << "startA"
                                 << "StopA StartB StopB StopBoth";
        QTest::newRow("Start B") << "AB"
                                 << "startB"
                                 << "StartA StopA StopB StopBoth";
        QTest::newRow("Start Both") << "AB"
                                    << "startBoth"
                                    << "StopA StopB StopBoth";
        // A is empty. Start Both starts only B, and A keeps Start A and Clone B open.
        QTest::newRow("Start Both with only B loaded") << "B"
                                                       << "startBoth"
                                                       << "StartA StopA StopB StopBoth CloneB";
        QTest::newRow("Stop A") << "AB"
                                << "startA stopA"
                                << "StartA StartB StopB StartBoth";
        QTest::newRow("Stop B") << "AB"
                                << "startB stopB"
                                << "StartA StopA StartB StartBoth";
        QTest::newRow("Stop Both") << "AB"
                                   << "startBoth stopBoth"
                                   << "StartA StartB StartBoth CloneA CloneB Swap";
        // Only A was running. Stop Both stops it, and B's Stop button stays enabled as it was
        // before.
        QTest::newRow("Stop Both with A alone running")
            << "AB"
            << "startA stopBoth"
            << "StartA StartB StopB StartBoth CloneA CloneB Swap";
        // finishedA emits A's end signal directly, with no real run reaching its end.
        QTest::newRow("end-of-run reset of A") << "AB"
                                               << "startA finishedA"
                                               << "StartA StartB StopB StopBoth";
        QTest::newRow("end-of-run reset of B") << "AB"
                                               << "startBoth finishedB"
                                               << "StopA StartB StopBoth";
        // failedA gives A the state it had before the start, so Start Both opens again.
        QTest::newRow("no sound output for A") << "AB"
                                               << "startA failedA"
                                               << "StartA StartB StopB StartBoth";
        QTest::newRow("no sound output for B") << "AB"
                                               << "startB failedB"
                                               << "StartA StopA StartB StartBoth";
        // Every row with a pause ends in a resume, so pausing leaves the buttons as after the
        // start alone.
        QTest::newRow("Pause and Resume change nothing")
            << "AB"
            << "startA pauseA resumeA pauseBoth resumeBoth"
            << "StopA StartB StopB StopBoth";
        QTest::newRow("Clear A while both play") << "AB"
                                                 << "startBoth clearA"
                                                 << "StartA StopB StartBoth CloneA CloneB Swap";
        QTest::newRow("Clear Both") << "AB"
                                    << "startBoth clearBoth"
                                    << "StartA StartB StartBoth CloneA CloneB Swap";
    }
    // Loads Ann into A and Bob into B as the loaded column says, then plays the actions in order.
    void buttonStates()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, actions);
        QFETCH(QString, enabled);
        DeskUnderTest t;
        addClients(t);
        if (loaded.contains('A'))
            t.load(Channel::A, Ann);
        if (loaded.contains('B'))
            t.load(Channel::B, Bob);

        // SkipEmptyParts turns the empty actions of the first row into no actions at all.
        for (const QString &action : actions.split(' ', Qt::SkipEmptyParts)) {
            if (action == "startA")
                t.desk.start(Channel::A);
            else if (action == "startB")
                t.desk.start(Channel::B);
            else if (action == "startBoth")
                t.desk.startBoth();
            else if (action == "stopA")
                t.desk.stop(Channel::A);
            else if (action == "stopB")
                t.desk.stop(Channel::B);
            else if (action == "stopBoth")
                t.desk.stopBoth();
            else if (action == "pauseA")
                t.desk.pause(Channel::A);
            else if (action == "resumeA")
                t.desk.resume(Channel::A);
            else if (action == "pauseBoth")
                t.desk.pauseBoth();
            else if (action == "resumeBoth")
                t.desk.resumeBoth();
            else if (action == "clearA")
                t.desk.clear(Channel::A);
            else if (action == "clearBoth")
                t.desk.clearBoth();
            else if (action == "finishedA")
                emit t.controllerA.ControllerSideAFinished();
            else if (action == "finishedB")
                emit t.controllerB.ControllerSideBFinished();
            else if (action == "failedA")
                emit t.controllerA.ControllerSideAFailed("no sound output device was found");
            else if (action == "failedB")
                emit t.controllerB.ControllerSideBFailed("no sound output device was found");
            else
                QFAIL(qPrintable("unknown action " + action));
        }
        // The buttons enabled afterwards, joined by blanks in the desk's order.
        QCOMPARE(t.enabledButtons().join(' '), enabled);
    }

    // An output that fails while the run plays leaves the panel as before a
    // run, not on the step that was sounding: the list's whole time, no step
    // time, "0 Hz".
    void aFailureWhilePlayingShowsTheListNotPlayed()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        // No sound server here: the first run fails at once and connects the
        // desk to the channel's reports.
        t.desk.start(Channel::A);
        // Waits up to 10 s for the first failure's box, which can arrive after start() has
        // returned.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        // The run thread must be gone before the made-up step is published, so no real report
        // overwrites it.
        QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA(), 10000);
        // As if a run had played into its second step.
        channelState(Channel::A).publishStep(QStringLiteral("660 Hz"), 2000, 3000);
        // 500 ms into that step.
        channelState(Channel::A).publishProgress(2000, 500, 3000);
        // The tick shows the published step, which the next line checks.
        t.desk.countdownTick(Channel::A);
        QCOMPARE(t.ui().label_CurrentFrequency_A->text(), QStringLiteral("660 Hz"));

        // The second failure ends the run. Its box is the second one, after the box of the failed
        // start.
        emit t.controllerA.ControllerSideAFailed(
            QStringLiteral("the sound output \"x\" stopped working"));
        QCOMPARE(boxes.count(), 2);
        // The whole list again, 7000 ms, not the 7000 - 3500 = 3500 left at the made-up point.
        QCOMPARE(t.ui().label_TherapyRunTime_A->text(), QStringLiteral("00:00:07"));
        QCOMPARE(t.ui().label_FrequencyRunTime_A->text(), QStringLiteral("00:00:00"));
        QCOMPARE(t.ui().label_CurrentFrequency_A->text(), QStringLiteral("0 Hz"));
        QVERIFY(!t.desk.isRunning(Channel::A));
    }

    void startSetsUpARunAndTheCountdown()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        // Counts the controller's start signal, which must fire once for one start.
        QSignalSpy started(&t.controllerA, &Controller::startInterpreter_A);
        t.desk.start(Channel::A);
        QVERIFY(t.controllerA.threadA());
        QCOMPARE(started.count(), 1);
        QVERIFY(t.desk.isRunning(Channel::A));
        QVERIFY(!t.desk.isPaused(Channel::A));
        QVERIFY(t.timerA.isActive());
        // The panel ticks each 1000 ms.
        QCOMPARE(t.timerA.interval(), 1000);
        // A precise timer, so the ticks keep to whole seconds.
        QCOMPARE(t.timerA.timerType(), Qt::PreciseTimer);
        // Starting A leaves B's countdown stopped.
        QVERIFY(!t.timerB.isActive());
    }

    void pauseAndResume_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    void pauseAndResume()
    {
        QFETCH(int, channel);
        const Channel c = channelFrom(channel);
        const Channel o = c == Channel::A ? Channel::B : Channel::A;
        // Chooses the channel's pause signal as a pointer to member, so one spy serves A or B.
        const auto pauseSignal = [](Channel x) {
            return x == Channel::A ? &Controller::PauseSound_A : &Controller::PauseSound_B;
        };
        DeskUnderTest t;
        addClients(t);
        t.load(c, Ann);
        QSignalSpy paused(&t.controller(c), pauseSignal(c));
        QSignalSpy resumed(&t.controller(c), c == Channel::A ? &Controller::ResumeSound_A
                                                             : &Controller::ResumeSound_B);

        // Not playing: both calls are ignored, and no signal goes out.
        t.desk.pause(c); // not playing: ignored
        t.desk.resume(c);
        QCOMPARE(paused.count() + resumed.count(), 0);

        t.desk.start(c);
        t.desk.pause(c);
        t.desk.pause(c); // already paused: ignored
        QCOMPARE(paused.count(), 1);
        // A paused channel still counts as running.
        QVERIFY(t.desk.isPaused(c) && t.desk.isRunning(c));
        // The countdown stops while paused.
        QVERIFY(!t.timer(c).isActive());

        t.desk.resume(c);
        QCOMPARE(resumed.count(), 1);
        QVERIFY(!t.desk.isPaused(c));
        QVERIFY(t.timer(c).isActive());

        // Pause Both with only this channel playing leaves the other alone.
        QSignalSpy pausedOther(&t.controller(o), pauseSignal(o));
        // The other channel was never loaded or started, so only this channel's pause signal
        // fires.
        t.desk.pauseBoth();
        QCOMPARE(paused.count(), 2);
        QCOMPARE(pausedOther.count(), 0);

        // Pause, then Stop: idle and not paused; Resume does nothing.
        t.desk.stop(c);
        QVERIFY(!t.desk.isPaused(c) && !t.desk.isRunning(c));
        t.desk.resume(c);
        // The count stays at 1: the resume after the stop sends nothing.
        QCOMPARE(resumed.count(), 1);
        QVERIFY(!t.timer(c).isActive());
    }

    // Each row is an action that ends A's run while it plays, directly or by replacing A's list.
    void stopRaisesTheRequestBeforeTheToneEnds_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Stop A") << "stop";
        QTest::newRow("Stop Both") << "stopBoth";
        QTest::newRow("Clear A") << "clear";
        QTest::newRow("Clear Both") << "clearBoth";
        QTest::newRow("a load into the playing channel") << "load";
        // Clone B writes B's client over A.
        QTest::newRow("Clone B into the playing channel") << "cloneB";
        QTest::newRow("Swap") << "swap";
    }
    void stopRaisesTheRequestBeforeTheToneEnds()
    {
        QFETCH(QString, action);
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.desk.start(Channel::A);
        // Clone B and Swap are reached while A plays once B was cleared.
        t.desk.clear(Channel::B);
        t.load(Channel::B, Bob);
        // Records one entry per stop of A's run, true when the stop request was already raised at
        // that stop.
        StopWatch watch(t.controllerA, Channel::A);
        // The run's thread is held meanwhile: at a step's end it takes the
        // request, and the test would read it gone.
        QTRY_VERIFY_WITH_TIMEOUT(t.controllerA.threadA() && t.controllerA.threadA()->isRunning(),
                                 10000);
        // Holds the interpreter's thread, so the run cannot take the request at a step's end
        // before it is read.
        ThreadHold held(t.controllerA.interpreterA());
        QVERIFY(held.holds());

        // Dispatches the action named in the row. Bob is the client for the load and clone rows.
        t.actOnA(action, Bob);

        // One stop only, and it saw the request raised.
        QCOMPARE(watch.requestAtStop, QList<bool>{true});
        QVERIFY(!t.desk.isRunning(Channel::A));
        QVERIFY(!t.timerA.isActive());
        // Stop reaches the channel's next run: nothing is left that it cannot.
        QVERIFY(t.ui().toolButton_StartTherapyA->isEnabled());
    }

    void aLoadIntoAPlayingChannelShowsTheNewClient()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.desk.start(Channel::A);
        // Loading into the playing channel ends A's run.
        t.load(Channel::A, Bob);
        QCOMPARE(channelState(Channel::A).steps, QStringList{"330:2000"});
        QCOMPARE(t.ui().label_TherapyClientName_A->text(), QStringLiteral("Bob Baker"));
        // Bob's single step of 2000 ms becomes the time left.
        QCOMPARE(t.desk.countdown(Channel::A).TherapyTimeLeft, qint64(2000));
        // The run has ended, so Stop is disabled.
        QVERIFY(!t.ui().toolButton_StopTherapyA->isEnabled());
    }

    void stopWhileIdleRaisesTheRequestForTheNextStart()
    {
        DeskUnderTest t;
        QSignalSpy stopped(&t.controllerA, &Controller::StopSound_A);
        // Idle: stop only raises the shared request flag, and no stop signal goes to the
        // controller.
        t.desk.stop(Channel::A);
        QVERIFY(channelState(Channel::A).stopRequested.load());
        QCOMPARE(stopped.count(), 0);
        // Stop Both raises B's flag the same way.
        t.desk.stopBoth();
        QVERIFY(channelState(Channel::B).stopRequested.load());
    }

    void startBothLeavesAPlayingChannelAlone()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.load(Channel::B, Bob);
        t.desk.start(Channel::A);
        // The thread of A's run. Start Both must leave it in place.
        QThread *runA = t.controllerA.threadA();
        t.desk.stop(Channel::B); // enables Start Both while A plays
        QSignalSpy startedA(&t.controllerA, &Controller::startInterpreter_A);
        t.desk.startBoth();
        // The same thread, so A's run was not replaced.
        QCOMPARE(t.controllerA.threadA(), runA);
        // No second start signal for A.
        QCOMPARE(startedA.count(), 0);
        QVERIFY(t.controllerB.threadB());
        QVERIFY(t.desk.isRunning(Channel::B));
    }

    // ---- Countdown -------------------------------------------------------

    // Each row: the step the engine publishes for Ann's list (7 s: 3 s, 2 s,
    // 1 s, 1 s) and how far it has played; a tick shows that clock, the
    // times rounded up to whole seconds: "<list left> <step left>
    // <frequency> <progress>".
    void theCountdownShowsTheEnginesClock_data()
    {
        // Each row gives the step's frequency and length in ms, the ms of the list done before it,
        // the ms played in it, and the panel's four values joined by blanks.
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<int>("runTime");
        QTest::addColumn<qint64>("doneBefore");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<QString>("shown");

        QTest::newRow("the first step as it begins")
            << "440 Hz" << 3000 << qint64(0) << qint64(0) << "00:00:07 00:00:03 440 Hz 7000";
        // Trace: 7000 - 2300 = 4700 ms left, shown as 5 s and as progress 5000. 3000 - 2300 = 700
        // ms of the step left, shown as 1 s.
        QTest::newRow("2.3 s into the first step")
            << "440 Hz" << 3000 << qint64(0) << qint64(2300) << "00:00:05 00:00:01 440 Hz 5000";
        // 7000 - 3000 = 4000 ms of the list left, and the whole 2000 ms step.
        QTest::newRow("the second step as it begins")
            << "660 Hz" << 2000 << qint64(3000) << qint64(0) << "00:00:04 00:00:02 660 Hz 4000";
        // "Finished" comes with the engine's report alone.
        QTest::newRow("the last step played out, the run not yet reported")
            << "727.5 Hz" << 1000 << qint64(6000) << qint64(1000) << "00:00:00 00:00:00 727.5 Hz 0";
    }
    void theCountdownShowsTheEnginesClock()
    {
        QFETCH(QString, frequency);
        QFETCH(int, runTime);
        QFETCH(qint64, doneBefore);
        QFETCH(qint64, played);
        QFETCH(QString, shown);
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        // Gives the channel's controller signals as pointers to members, so the spies need no
        // per-channel code.
        const Controller::ChannelMembers &members = Controller::membersOf(Channel::A);
        QSignalSpy stops(&t.controllerA, members.stopSound);
        QSignalSpy pauses(&t.controllerA, members.pauseSound);
        QSignalSpy resumes(&t.controllerA, members.resumeSound);
        QSignalSpy volumes(&t.controllerA, members.setVolume);
        QSignalSpy starts(&t.controllerA, members.startInterpreter);
        // Publishes the step as the engine would, without any run.
        channelState(Channel::A).publishStep(frequency, runTime, doneBefore);
        // Publishes how far the step has played, together with the list time done before it.
        channelState(Channel::A).publishProgress(runTime, played, doneBefore);
        const auto panel = [&t] {
            return t.ui().label_TherapyRunTime_A->text() + ' ' +
                   t.ui().label_FrequencyRunTime_A->text() + ' ' +
                   t.ui().label_CurrentFrequency_A->text() + ' ' +
                   QString::number(t.ui().progressBar_A->value());
        };

        // The tick only reads what was published.
        t.desk.countdownTick(Channel::A);
        QCOMPARE(panel(), shown);
        // With the engine no further, the next tick shows the same: a tick
        // counts nothing down itself.
        t.desk.countdownTick(Channel::A);
        QCOMPARE(panel(), shown);
        // A tick only shows: it never stops, ends or steers the run.
        QCOMPARE(
            stops.count() + pauses.count() + resumes.count() + volumes.count() + starts.count(), 0);
        QVERIFY(!channelState(Channel::A).stopRequested.load());
        // Publishing keeps the list time done at the ms before the step plus the ms played, with
        // played capped at the step's length. The 2.3 s row gives 0 + 2300 = 2300.
        QCOMPARE(channelState(Channel::A).listTimeDone.load(),
                 doneBefore + std::min<qint64>(played, runTime));
    }

    // The clock is the engine's and held through a pause, so Resume starts
    // the ticks a whole second later: nothing of the second before the
    // pause is to be made up.
    void aResumeTicksAWholeSecondLater()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.desk.start(Channel::A);
        // 600 ms of A's first second pass before the pause.
        QThread::msleep(600); // no events: the run's report must not reach the desk
        t.desk.pause(Channel::A);
        QVERIFY(!t.timerA.isActive());
        // Paused for 300 ms, with no tick due.
        QThread::msleep(300);
        t.desk.resume(Channel::A);
        QVERIFY(t.timerA.isActive());
        QCOMPARE(t.timerA.interval(), 1000);
        // More than 900 ms to the next tick: the 400 ms left of the interrupted second (1000 -
        // 600) were not carried over.
        QVERIFY2(t.timerA.remainingTime() > 900,
                 qPrintable(QString::number(t.timerA.remainingTime())));

        // A tick keeps the one-second interval.
        t.desk.countdownTick(Channel::A);
        QVERIFY(t.timerA.isActive());
        QCOMPARE(t.timerA.interval(), 1000);

        // A run started after a pause ticks a whole second after its start.
        t.desk.pause(Channel::A);
        t.desk.resume(Channel::A);
        t.desk.stop(Channel::A);
        t.desk.start(Channel::A);
        QCOMPARE(t.timerA.interval(), 1000);
    }

    void theCountdownRunsOnlyWhilePlaying()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::B, Bob);
        t.desk.start(Channel::B);
        QVERIFY(t.timerB.isActive());
        // Paused, the timer is off. It is on again after the resume.
        t.desk.pause(Channel::B);
        QVERIFY(!t.timerB.isActive());
        t.desk.resume(Channel::B);
        QVERIFY(t.timerB.isActive());
        // The end signal stops the countdown and marks the panel Finished with no frequency.
        emit t.controllerB.ControllerSideBFinished();
        QVERIFY(!t.timerB.isActive());
        QCOMPARE(t.ui().label_TherapyRunTime_B->text(), QStringLiteral("Finished"));
        QCOMPARE(t.ui().label_CurrentFrequency_B->text(), QStringLiteral("0 Hz"));
    }

    // ---- No sound output -------------------------------------------------

    // With no sound server every run fails at its first step: the user is
    // told once per run which channel stopped and why, and the channel is
    // left stopped, its panel showing the list's whole time, not "Finished".
    // Each row: the action, and the channels that fail.
    void aChannelWithoutSoundOutputStopsAndSaysWhy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failing");
        // The channels that fail are given as letters, so their count is the number of boxes per
        // run.
        QTest::newRow("Start A") << "startA"
                                 << "A";
        QTest::newRow("Start B") << "startB"
                                 << "B";
        QTest::newRow("Start Both") << "startBoth"
                                    << "AB";
    }
    void aChannelWithoutSoundOutputStopsAndSaysWhy()
    {
        QFETCH(QString, action);
        QFETCH(QString, failing);
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        // Tia's single 3000 ms step makes B's total "00:00:03", different from A's 7000.
        t.load(Channel::B, Tia);
        // The list times each panel must show again after its failure.
        const QMap<Channel, QString> totals{{Channel::A, "00:00:07"}, {Channel::B, "00:00:03"}};
        QSignalSpy failedA(&t.controllerA, &Controller::ControllerSideAFailed);
        QSignalSpy failedB(&t.controllerB, &Controller::ControllerSideBFailed);
        QSignalSpy finishedA(&t.controllerA, &Controller::ControllerSideAFinished);
        QSignalSpy finishedB(&t.controllerB, &Controller::ControllerSideBFinished);
        const auto act = [&t, &action] {
            if (action == "startA")
                t.desk.start(Channel::A);
            else if (action == "startB")
                t.desk.start(Channel::B);
            else
                t.desk.startBoth();
        };

        // Two runs: the second shows that a failed channel can be started again, and that it is
        // told again once per run.
        for (int run = 1; run <= 2; ++run) {
            act();
            // For Start Both, run 2 waits for 2 * 2 = 4 boxes in all.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), run * failing.size(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!t.controllerA.threadA() && !t.controllerB.threadB(), 10000);
            // Gives any further report time to arrive, so the exact count on the next line would
            // catch a duplicate.
            QTest::qWait(100);
            // Once per run and channel.
            QCOMPARE(boxes.count(), run * failing.size());
            QCOMPARE(failedA.count(), failing.contains('A') ? run : 0);
            QCOMPARE(failedB.count(), failing.contains('B') ? run : 0);
            // A failure never counts as an end.
            QCOMPARE(finishedA.count() + finishedB.count(), 0);

            QStringList told;
            // Only the boxes of this run. Earlier runs' boxes come first in the list.
            for (const MessageBoxes::Box &box : boxes.shown().mid((run - 1) * failing.size())) {
                QCOMPARE(box.textFormat, Qt::PlainText);
                told << box.text;
            }
            QStringList expected;
            for (Channel c : {Channel::A, Channel::B}) {
                const QString name = c == Channel::A ? "A" : "B";
                if (!failing.contains(name))
                    continue;
                // The reason given in the channel's last failure signal, which the box must quote.
                const QString reason =
                    (c == Channel::A ? failedA : failedB).last().at(0).toString();
                QVERIFY2(reason.contains("sound output"), qPrintable(reason));
                // Built for A before B, which matches the sorted order of the told texts: they
                // first differ at the channel's letter.
                expected << "Channel " + name + " stopped because " + reason + ".";

                const bool a = c == Channel::A;
                // After a failure, each failing panel shows its list's whole time, not Finished,
                // with no step time and 0 Hz.
                QCOMPARE(
                    (a ? t.ui().label_TherapyRunTime_A : t.ui().label_TherapyRunTime_B)->text(),
                    totals.value(c));
                QCOMPARE(
                    (a ? t.ui().label_FrequencyRunTime_A : t.ui().label_FrequencyRunTime_B)->text(),
                    QStringLiteral("00:00:00"));
                QCOMPARE(
                    (a ? t.ui().label_CurrentFrequency_A : t.ui().label_CurrentFrequency_B)->text(),
                    QStringLiteral("0 Hz"));
                QVERIFY(!t.desk.isRunning(c) && !t.desk.isPaused(c));
                QVERIFY(!t.timer(c).isActive());
                QVERIFY((a ? t.ui().toolButton_StartTherapyA : t.ui().toolButton_StartTherapyB)
                            ->isEnabled());
                QVERIFY(!(a ? t.ui().toolButton_StopTherapyA : t.ui().toolButton_StopTherapyB)
                             ->isEnabled());
            }
            // The two channels' boxes can come in either order, so they are sorted before the
            // comparison.
            told.sort();
            QCOMPARE(told, expected);
            QVERIFY(t.ui().toolButton_Center_StartBoth->isEnabled());
            QVERIFY(!t.ui().toolButton_Center_StopBoth->isEnabled());
        }
        // A channel that did not fail was not started: it stays as loaded.
        if (failing == "A")
            QCOMPARE(t.ui().label_TherapyRunTime_B->text(), totals.value(Channel::B));
    }

    // ---- Volume ----------------------------------------------------------

    void volumeIsStoredAndReachesAPlayingChannel()
    {
        DeskUnderTest t;
        addClients(t);
        QSignalSpy volume(&t.controllerA, &Controller::SetVolume_A);
        // Set while idle, the volume is stored in the channel state, and no signal is sent.
        t.desk.setVolume(Channel::A, 40);
        QCOMPARE(channelState(Channel::A).volume.load(), 40);
        QCOMPARE(volume.count(), 0);

        t.load(Channel::A, Ann);
        t.desk.start(Channel::A);
        // Paused counts as playing, so the next volume goes to the controller.
        t.desk.pause(Channel::A);
        t.desk.setVolume(Channel::A, 70);
        QCOMPARE(volume.count(), 1);
        // The signal carries the value as set, 70.
        QCOMPARE(volume.at(0).at(0).toInt(), 70);
        QCOMPARE(channelState(Channel::A).volume.load(), 70);

        // Asked for 100, the sliders read back 99, so the asked value is not taken as it stands.
        t.desk.setBothVolumes(100);
        QCOMPARE(t.ui().horizontalSlider_Volume_A->value(), 99);
        QCOMPARE(t.ui().horizontalSlider_Volume_B->value(), 99);
    }

    // ---- A long queue title or client name -------------------------------

    void aLongTitleOrNameIsCutAndLeavesThePanelsWidths_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("title"); // else the client's name
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("route");
        // Every row is added once for A and once for B, and the first letter chooses the channel.
        for (const char *name : {"A", "B"}) {
            const int channel = int(*name == 'A' ? Channel::A : Channel::B);
            // Each row lists its name, the client, whether the title or the name is checked,
            // whether a cut is expected, and how the text comes to be shown.
            const struct
            {
                const char *text;
                int client;
                bool title;
                bool cut;
                Route route;
            } rows[] = {
                {"title, 66 characters without blanks", Len, true, true, LoadedOnTheControlPage},
                {"title, 104 characters with blanks", Wes, true, true, LoadedOnTheControlPage},
                {"title, markup", Max, true, false, LoadedOnTheControlPage},
                {"name, 54 characters", Nat, false, true, LoadedOnTheControlPage},
                {"name, short", Ann, false, false, LoadedOnTheControlPage},
                {"title, loaded on the clients page", Len, true, true, LoadedOnTheClientsPage},
                {"name, loaded on the clients page", Nat, false, true, LoadedOnTheClientsPage},
                {"title, window narrowed", Wes, true, true, NarrowedAfterLoading},
                {"title, window widened", Wes, true, true, WidenedAfterLoading},
                {"name, window narrowed", Nat, false, true, NarrowedAfterLoading},
                {"name, window widened", Nat, false, true, WidenedAfterLoading},
            };
            // Row names read as "A, title, window widened" and so on.
            for (const auto &row : rows)
                QTest::addRow("%s, %s", name, row.text)
                    << channel << row.client << row.title << row.cut << int(row.route);
        }
    }
    void aLongTitleOrNameIsCutAndLeavesThePanelsWidths()
    {
        QFETCH(int, channel);
        QFETCH(int, client);
        QFETCH(bool, title);
        QFETCH(bool, cut);
        QFETCH(int, route);
        const Channel c = channelFrom(channel);
        const Channel otherChannel = c == Channel::A ? Channel::B : Channel::A;
        // The text the label should show when nothing is cut: the title as written, or the first
        // and last name joined by a blank.
        const QString whole = title           ? QString::fromLatin1(client == Len   ? UnbrokenTitle
                                                                    : client == Wes ? WordyTitle
                                                                                    : MarkupTitle)
                              : client == Nat ? QString("%1 %2").arg(LongFirstName, LongLastName)
                                              : QString("Ann Archer");
        DeskUnderTest t;
        addClients(t);
        Ui::MainWindow &ui = t.ui();
        // Chooses the label for the title or for the name, on the panel asked for.
        auto textLabel = [&ui, title](Channel of) {
            if (title)
                return of == Channel::A ? ui.label_TherapyName_A : ui.label_TherapyName_B;
            return of == Channel::A ? ui.label_TherapyClientName_A : ui.label_TherapyClientName_B;
        };
        const QSize finalSize(1440, 900);
        // Narrowed loads at 1800 then ends at 1440. Widened loads at 1200 then ends at 1440. The
        // other routes load at 1440.
        const QSize loadedAt = route == NarrowedAfterLoading  ? QSize(1800, 900)
                               : route == WidenedAfterLoading ? QSize(1200, 900)
                                                              : finalSize;
        // The panels' widths in the window's final size, before anything is
        // loaded.
        ui.MainStackWidget->setCurrentIndex(MainPages::ControlPage);
        t.form.host.resize(finalSize);
        t.form.host.show();
        // Waits until the window is mapped, so the layouts size real widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&t.form.host));
        layOutAround(textLabel(c));
        const int widthA = ui.widget_CHA->width();
        const int widthB = ui.widget_CHB->width();
        // The label's height before loading is one line of text: any wrapping would raise it.
        const int lineHeight = textLabel(c)->height();

        t.form.host.resize(loadedAt);
        layOutAround(textLabel(c));
        // Loaded with the clients page shown, so the panel is cut while hidden and must be laid
        // out again when it opens.
        if (route == LoadedOnTheClientsPage)
            ui.MainStackWidget->setCurrentIndex(MainPages::ClientsPage);
        t.load(c, client);
        // What the first cut showed, kept for the widened route.
        const QString shownWhenLoaded = textLabel(c)->text();
        if (route == LoadedOnTheClientsPage)
            ui.MainStackWidget->setCurrentIndex(MainPages::ControlPage);
        // Every route ends at the final size before the checks.
        t.form.host.resize(finalSize);

        // Shown, and passed on whole by a swap into the other panel.
        for (const Channel shownOn : {c, otherChannel}) {
            // On the second pass, a swap moves the text into the other panel, which must cut it
            // from the whole text again.
            if (shownOn != c)
                t.desk.swap();
            layOutAround(textLabel(shownOn));
            // Loading, resizing or swapping a long text must leave both panels at their widths
            // from before the load.
            QCOMPARE(ui.widget_CHA->width(), widthA);
            QCOMPARE(ui.widget_CHB->width(), widthB);
            const QLabel *label = textLabel(shownOn);
            QCOMPARE(label->height(), lineHeight); // one line
            // Empty when the label cuts or keeps the whole text as the row says it should.
            // Otherwise it returns the fault to print.
            const QString fault = ElidedTextChecks::cutFault(label, whole, cut);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            const QString shown = label->text();
            // Cut anew for the wider panel: more of the text shows.
            if (route == WidenedAfterLoading && shownOn == c)
                QVERIFY2(shown.size() > shownWhenLoaded.size(),
                         qPrintable(shown + " / " + shownWhenLoaded));
        }
    }

    // ---- Clear, clone, swap ----------------------------------------------

    void swapTwiceRestoresBothChannels()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.load(Channel::B, Bob);
        const ChannelSnapshot a = snapshot(t, Channel::A);
        const ChannelSnapshot b = snapshot(t, Channel::B);

        // After one swap, A shows what B showed.
        t.desk.swap();
        const ChannelSnapshot swappedA = snapshot(t, Channel::A);
        QCOMPARE(swappedA.steps, b.steps);
        QCOMPARE(swappedA.texts.mid(0, 6), b.texts.mid(0, 6));
        QCOMPARE(swappedA.total, b.total);
        QCOMPARE(swappedA.progressMaximum, b.progressMaximum);
        // Pictures are compared only nearly, since they are drawn again after the move.
        QVERIFY(nearlySame(swappedA.picture, b.picture));
        QCOMPARE(snapshot(t, Channel::B).steps, a.steps);

        t.desk.swap();
        const ChannelSnapshot backA = snapshot(t, Channel::A);
        const ChannelSnapshot backB = snapshot(t, Channel::B);
        // After two swaps, both panels equal their snapshots from before.
        QVERIFY(backA.sameAs(a));
        QVERIFY(backB.sameAs(b));
        QVERIFY(nearlySame(backA.picture, a.picture));
        QVERIFY(nearlySame(backB.picture, b.picture));
        // The skip counters stay with their channel.
        QCOMPARE(t.desk.skipped(Channel::A).duplicates, 1);
        QCOMPARE(t.desk.skipped(Channel::B).duplicates, 0);
    }

    void swapWithAnEmptyChannel()
    {
        DeskUnderTest t;
        addClients(t);
        // B's panel as it is with nothing loaded, whose picture A must take after the swap.
        const ChannelSnapshot emptyB = snapshot(t, Channel::B);
        t.load(Channel::A, Ann);
        const ChannelSnapshot a = snapshot(t, Channel::A);

        t.desk.swap();
        const ChannelSnapshot nowA = snapshot(t, Channel::A);
        const ChannelSnapshot nowB = snapshot(t, Channel::B);
        QCOMPARE(nowB.steps, a.steps);
        QCOMPARE(nowB.texts.mid(0, 6), a.texts.mid(0, 6));
        QCOMPARE(nowB.total, a.total);
        QVERIFY(nowA.steps.isEmpty());
        // A gets the empty panel's placeholders: "Load", "Therapy", a zero time and zero counters.
        QCOMPARE(nowA.texts.mid(0, 6), (QStringList{"Load", "Therapy", "00:00:00", "0", "0", "0"}));
        QVERIFY(nearlySame(nowA.picture, emptyB.picture));
    }

    void cloneLoadsTheClientSelectedNow()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        const ChannelSnapshot a = snapshot(t, Channel::A);
        t.select(Bob);
        // Clone A fills B from the row that is current now, Bob, not from what A shows.
        t.desk.clone(Channel::A);

        const ChannelSnapshot b = snapshot(t, Channel::B);
        QCOMPARE(b.steps, QStringList{"330:2000"});
        // Bob's single 2000 ms step, and no steps skipped.
        QCOMPARE(b.texts.mid(0, 6), (QStringList{"Bob Baker", "Evening", "00:00:02", "Skipped 0",
                                                 "Skipped 0", "Skipped 0"}));
        QVERIFY(nearlySame(b.picture.scaled(64, 48), ChannelTestData::photo(Qt::blue)));
        // The source channel is left as it was.
        QVERIFY(snapshot(t, Channel::A).sameAs(a));
    }

    void cloneWithTheSameRowCarriesTheSameTherapy()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::B, Ann);
        // With Ann's row still current, Clone B loads her again into A, so both lists match.
        t.desk.clone(Channel::B);
        QCOMPARE(channelState(Channel::A).steps, channelState(Channel::B).steps);
        QCOMPARE(t.ui().label_TherapyClientName_A->text(), QStringLiteral("Ann Archer"));
    }

    void cloneWithoutACurrentRowCopiesThePanel()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.selectNone();
        // No row is current: B takes A's name, title and picture only.
        t.desk.clone(Channel::A);
        const ChannelSnapshot b = snapshot(t, Channel::B);
        QVERIFY(b.steps.isEmpty());
        // No steps are copied, so the time and the counters read zero.
        QCOMPARE(b.texts.mid(0, 6),
                 (QStringList{"Ann Archer", "Morning", "00:00:00", "0", "0", "0"}));
        QVERIFY(nearlySame(b.picture.scaled(64, 48), ChannelTestData::photo(Qt::red)));
    }

    void cloneOfAnEmptyChannelDoesNothing()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::B, Bob);
        const ChannelSnapshot b = snapshot(t, Channel::B);
        t.select(Ann);
        // A is empty: cloning it changes nothing in B, even with Ann selected.
        t.desk.clone(Channel::A);
        QVERIFY(snapshot(t, Channel::B).sameAs(b));
    }

    void clearALeavesBPlaying()
    {
        DeskUnderTest t;
        addClients(t);
        t.load(Channel::A, Ann);
        t.load(Channel::B, Bob);
        // Both channels play before one is cleared.
        t.desk.startBoth();
        QSignalSpy stoppedB(&t.controllerB, &Controller::StopSound_B);
        const ChannelSnapshot b = snapshot(t, Channel::B);

        // Clearing A must not reach B's run in any way.
        t.desk.clear(Channel::A);

        QVERIFY(t.desk.isRunning(Channel::B));
        QVERIFY(t.timerB.isActive());
        QCOMPARE(stoppedB.count(), 0);
        // Neither a stop signal nor a raised stop request reaches B.
        QVERIFY(!channelState(Channel::B).stopRequested.load());
        QVERIFY(snapshot(t, Channel::B).sameAs(b));
        // B's buttons still show a run in progress.
        QVERIFY(!t.ui().toolButton_StartTherapyB->isEnabled());
        QVERIFY(t.ui().toolButton_StopTherapyB->isEnabled());
    }
};

ZELVAN_WINDOW_NO_SOUND_SERVER_TEST_MAIN(TestChannelDesk)

#include "test_channeldesk.moc"
