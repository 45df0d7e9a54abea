#include "ChannelDesk.h"

#include "ClientRegister.h"
#include "ClientTable.h"
#include "Controller.h"
#include "Database.h"
#include "Interpreter.h"
#include "JointStart.h"
#include "MainPages.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "QueueCompiler.h"
#include "SettingsFile.h"
#include "SoundSystem.h"
#include "WindowText.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QImage>
#include <QPixmap>
#include <QStackedWidget>
#include <QTimer>
#include <QVector>

#include <memory>
#include <utility>

namespace {

constexpr int CountdownIntervalMs = 1000;
constexpr int BoxPictureSize = 50;

void showBox(const QString &text, Qt::TextFormat format)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::logo(), BoxPictureSize);
    box.textFormat = format;
    MessageBoxes::instance().information(box);
}

} // namespace

ChannelDesk::Side::Side(const ChannelPanel::Widgets &panelWidgets, Channel channel,
                        Controller &controller, QTimer &timer, QAbstractButton *cloneInto)
    : channel(channel), state(channelState(channel)), panel(panelWidgets), countdown(state),
      controller(controller), members(Controller::membersOf(channel)), timer(timer),
      cloneInto(cloneInto)
{
}

ChannelDesk::ChannelDesk(const Widgets &widgets, const ClientTable &clients,
                         Controller &controllerA, Controller &controllerB, QTimer &countdownTimerA,
                         QTimer &countdownTimerB, const AppSettings &settings, QObject *parent)
    : QObject(parent), widgets(widgets), clients(clients), settings(settings),
      // Clone B loads channel B's client into channel A, Clone A into B.
      a(widgets.panelA, Channel::A, controllerA, countdownTimerA, widgets.cloneB),
      b(widgets.panelB, Channel::B, controllerB, countdownTimerB, widgets.cloneA)
{
    for (Side *s : {&a, &b}) {
        // The countdown shows the engine's clock once a second: a coarse
        // timer may drift by up to 5 % a tick, and the seconds shown would
        // stutter.
        s->timer.setTimerType(Qt::PreciseTimer);
        s->timer.setInterval(CountdownIntervalMs);
        s->timer.setSingleShot(false);
        const Channel channel = s->channel;
        connect(&s->timer, &QTimer::timeout, this, [this, channel] { countdownTick(channel); });
    }
}

ChannelDesk::~ChannelDesk() = default;

FilterCounts ChannelDesk::skipped(Channel channel) const
{
    const Side &s = side(channel);
    FilterCounts counts;
    counts.overRange = s.SkippedOverRange;
    counts.underRange = s.SkippedUnderRange;
    counts.duplicates = s.SkippedDuplicates;
    return counts;
}

// ---- Loading ---------------------------------------------------------------

void ChannelDesk::loadSelectedClient(Channel channel)
{
    const std::optional<ClientRecord> client = clients.currentClient();
    if (!client)
        return;
    const QString &title = client->ClientTherapyName;
    if (!title.isEmpty() && title != QLatin1String("None")) {
        CompileTherapy(channel);
        widgets.pages->setCurrentIndex(MainPages::ControlPage);
        return;
    }
    // The name is typed by users; it must not be read as markup.
    showBox(
        windowText("There is no therapy sequence for <b>%1</b> ...<br><br>Please compile a therapy "
                   "sequence for %1 first<br>")
            .arg(client->FirstName.toHtmlEscaped()),
        Qt::RichText);
}

void ChannelDesk::loadFromMenu(Channel channel)
{
    if (widgets.pages->currentIndex() == MainPages::ClientsPage)
        loadSelectedClient(channel);
    else
        widgets.pages->setCurrentIndex(MainPages::ClientsPage);
}

void ChannelDesk::CompileTherapy(Channel channel)
{
    Side &s = side(channel);
    // The run playing now would go on with the list it copied, under a panel
    // and a countdown that describe another list.
    stopBeforeReplacing(s);

    s.state.steps.clear();
    s.SkippedOverRange = 0;
    s.SkippedUnderRange = 0;
    s.SkippedDuplicates = 0;

    const std::optional<ClientRecord> selected = clients.currentClient();
    if (!selected)
        return;
    s.panel.showClientName(selected->FirstName + QLatin1Char(' ') + selected->LastName);

    // The picture, the title and the queue as the register holds them now; the
    // client database is closed again before the library opens.
    QImage picture;
    QString title;
    QStringList therapyIds;
    {
        Database db(ProgramFolder::clientDatabasePath());
        if (selected->ClientID.isEmpty() || !db.isOpen())
            return;
        if (const std::optional<ClientRecord> stored =
                ClientRegister::find(db.handle(), selected->ClientID)) {
            picture = QImage::fromData(stored->Avatar); // the format is recognised from the data
            title = stored->ClientTherapyName;
        }
        therapyIds = readClientQueue(db.handle(), selected->ClientID);
    }
    s.panel.showPicture(QPixmap::fromImage(picture));
    s.panel.showTitle(title);

    const CompiledQueue compiled = compileFromLibrary(therapyIds, FilterSettings::from(settings));
    s.state.steps = compiled.steps;
    // The first step's wave is made now, so that Start sounds at once.
    SoundSystem::loadSampleRate();
    Interpreter::prepareWaves(s.state.steps.mid(0, 1), EngineSampleRate.load());
    s.SkippedOverRange = compiled.counts.overRange;
    s.SkippedUnderRange = compiled.counts.underRange;
    s.SkippedDuplicates = compiled.counts.duplicates;
    // The totals and counts show what the queued therapies gave; a queue
    // without a single library record leaves those of the previous load.
    if (compiled.libraryOpened && compiled.therapiesFound > 0) {
        s.countdown.setTotal(compiled.totalMs);
        s.panel.showTotals(compiled.totalMs, compiled.counts);
    }
}

// ---- Start, pause, resume, stop --------------------------------------------

void ChannelDesk::launch(Side &s)
{
    s.ChannelRunning = true;
    // The set-up ends an earlier run without a report.
    (s.controller.*s.members.init)();
    s.replacedRunEnding = false;
    if (!s.reportsConnected) {
        const Channel channel = s.channel;
        connect(&s.controller, s.members.finished, this, [this, channel] {
            if (!std::exchange(side(channel).replacedRunEnding, false))
                resetAfterRun(channel);
        });
        connect(&s.controller, s.members.failed, this, [this, channel](const QString &reason) {
            // A replaced run's failure is the new run's business only when it
            // fails too.
            if (!std::exchange(side(channel).replacedRunEnding, false))
                outputFailed(channel, reason);
        });
        s.reportsConnected = true;
    }
    emit(s.controller.*s.members.startInterpreter)();
    s.timer.start(CountdownIntervalMs);
}

void ChannelDesk::start(Channel channel)
{
    Side &s = side(channel);
    if (s.state.steps.isEmpty()) {
        showBox(channel == Channel::A
                    ? windowText(
                          "No therapy sequence found. \n\nSelect a client from the list then Load "
                          "Therapy into Channel A...")
                    : windowText(
                          "No therapy sequence found. \n\nSelect a client from the list then Load "
                          "Therapy into Channel B..."),
                Qt::PlainText);
        return;
    }
    // Its button is disabled while the channel runs; a second start would
    // replace the run under a countdown that goes on counting the first.
    if (s.ChannelRunning)
        return;
    launch(s);
    s.ChannelPaused = false;
    showCentreIdle(false);
    s.panel.showRunning(true);
}

void ChannelDesk::startBoth()
{
    if (a.state.steps.isEmpty() && b.state.steps.isEmpty()) {
        showBox(windowText("No therapy sequence found. \n\nSelect a client from the list then Load "
                           "Therapies into both channels..."),
                Qt::PlainText);
        return;
    }
    widgets.swap->setEnabled(false);
    widgets.startBoth->setEnabled(false);
    widgets.stopBoth->setEnabled(true);
    // A channel that already plays keeps its run and its countdown.
    QVector<Side *> starting;
    for (Side *s : {&a, &b}) {
        if (!s->state.steps.isEmpty() && !s->ChannelRunning)
            starting.append(s);
    }
    // Begun by one command, the channels are heard from the same moment.
    if (starting.size() > 1) {
        const auto joint = std::make_shared<JointStart>(starting.size());
        for (Side *s : starting)
            s->state.startNextRunWith(joint);
    }
    for (Side *s : starting) {
        launch(*s);
        s->cloneInto->setEnabled(false);
        s->panel.showRunning(true);
    }
}

void ChannelDesk::pause(Channel channel)
{
    Side &s = side(channel);
    if (!s.ChannelRunning || s.ChannelPaused)
        return;
    s.ChannelPaused = true;
    emit(s.controller.*s.members.pauseSound)();
    s.timer.stop();
}

void ChannelDesk::pauseBoth()
{
    pause(Channel::A);
    pause(Channel::B);
}

void ChannelDesk::resume(Channel channel)
{
    Side &s = side(channel);
    if (!s.ChannelPaused)
        return;
    s.ChannelPaused = false;
    emit(s.controller.*s.members.resumeSound)();
    s.timer.start(CountdownIntervalMs);
}

void ChannelDesk::resumeBoth()
{
    resume(Channel::A);
    resume(Channel::B);
}

// The stop request first, so that the worker starts no further step once the
// tone has ended.
void ChannelDesk::endTone(Side &s)
{
    s.state.stopRequested.store(true);
    emit(s.controller.*s.members.stopSound)();
}

void ChannelDesk::stop(Channel channel)
{
    Side &s = side(channel);
    if (s.ChannelRunning) {
        endTone(s);
        s.countdown.rewind();
    } else {
        // Raised whatever the state; the next run's set-up lowers it again.
        s.state.stopRequested.store(true);
    }
    settleStopped(s);
}

void ChannelDesk::settleStopped(Side &s)
{
    s.ChannelRunning = false;
    s.ChannelPaused = false;
    widgets.startBoth->setEnabled(true);
    widgets.stopBoth->setEnabled(false);
    s.panel.showRunning(false);
    s.timer.stop();
}

void ChannelDesk::outputFailed(Channel channel, const QString &reason)
{
    Side &s = side(channel);
    settleStopped(s);
    s.countdown.rewind();
    s.panel.showNotPlayed(s.countdown.TherapyTotalTime);
    showBox(windowText("Channel %1 stopped because %2.")
                .arg(channel == Channel::A ? QStringLiteral("A") : QStringLiteral("B"), reason),
            Qt::PlainText);
}

void ChannelDesk::stopBoth()
{
    for (Side *s : {&a, &b}) {
        if (s->ChannelRunning) {
            endTone(*s);
            resetAfterRun(s->channel);
        } else {
            s->state.stopRequested.store(true);
        }
        s->ChannelRunning = false;
        s->ChannelPaused = false;
    }
    showCentreIdle(true);
}

void ChannelDesk::showCentreIdle(bool idle)
{
    widgets.cloneA->setEnabled(idle);
    widgets.cloneB->setEnabled(idle);
    widgets.swap->setEnabled(idle);
    widgets.startBoth->setEnabled(idle);
    widgets.stopBoth->setEnabled(!idle);
}

void ChannelDesk::stopBeforeReplacing(Side &s)
{
    if (s.ChannelRunning)
        stop(s.channel);
    if ((s.controller.*s.members.thread)())
        s.replacedRunEnding = true;
}

void ChannelDesk::resetAfterRun(Channel channel)
{
    Side &s = side(channel);
    s.timer.stop();
    s.panel.showFinished();
    s.panel.showRunning(false);
    s.ChannelRunning = false;
    s.ChannelPaused = false;
    s.countdown.rewind();
}

void ChannelDesk::countdownTick(Channel channel)
{
    Side &s = side(channel);
    const ChannelCountdown::Tick tick = s.countdown.tick();
    s.panel.showTimeLeft(tick.therapyTimeLeft, tick.frequency);
    s.panel.showStepTime(tick.stepTimeText);
}

// ---- Volume ----------------------------------------------------------------

void ChannelDesk::setVolume(Channel channel, int value)
{
    Side &s = side(channel);
    s.state.volume.store(value);
    if (s.ChannelRunning)
        emit(s.controller.*s.members.setVolume)(value);
}

void ChannelDesk::setBothVolumes(int value)
{
    widgets.volumeA->setValue(value);
    widgets.volumeB->setValue(value);
}

// ---- Clear, clone, swap ----------------------------------------------------

void ChannelDesk::clear(Channel channel)
{
    Side &s = side(channel);
    if (s.ChannelRunning)
        endTone(s);
    empty(s);
    showCentreIdle(true);
}

void ChannelDesk::clearBoth()
{
    for (Side *s : {&a, &b}) {
        if (s->ChannelRunning)
            endTone(*s);
    }
    empty(a);
    empty(b);
    showCentreIdle(true);
}

void ChannelDesk::empty(Side &s)
{
    s.state.steps.clear();
    s.panel.showEmpty();
    s.ChannelRunning = false;
    s.ChannelPaused = false;
    s.timer.stop();
    s.panel.showRunning(false);
}

void ChannelDesk::clone(Channel from)
{
    Side &source = side(from);
    Side &target = other(from);
    if (source.state.steps.isEmpty())
        return;
    stopBeforeReplacing(target);

    target.state.steps.clear();
    target.panel.showNoTotals();
    target.ChannelPaused = false;
    target.ChannelRunning = false;
    target.panel.showPicture(ChannelPanel::reencoded(source.panel.picture()));
    target.panel.showClientName(source.panel.clientName());
    target.panel.showTitle(source.panel.title());
    // The compilation starts the target's list afresh from the client of the
    // current row; without one the list stays empty under the copied texts.
    CompileTherapy(target.channel);
}

void ChannelDesk::swap()
{
    stopBeforeReplacing(a);
    stopBeforeReplacing(b);

    const QPixmap pictureA = ChannelPanel::reencoded(a.panel.picture());
    const QPixmap pictureB = ChannelPanel::reencoded(b.panel.picture());
    a.panel.showPicture(pictureB);
    b.panel.showPicture(pictureA);

    a.panel.copyTextsToScratch();
    b.panel.copyTextsToScratch();
    a.panel.takeTextsFromScratchOf(b.panel);
    b.panel.takeTextsFromScratchOf(a.panel);

    std::swap(a.state.steps, b.state.steps);
    std::swap(a.countdown.TherapyTotalTime, b.countdown.TherapyTotalTime);
    std::swap(a.countdown.TherapyTimeLeft, b.countdown.TherapyTimeLeft);
    const int maximumA = a.panel.progressMaximum();
    a.panel.setProgressMaximum(b.panel.progressMaximum());
    b.panel.setProgressMaximum(maximumA);
}
