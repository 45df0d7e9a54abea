#pragma once

#include "ChannelDesk.h"
#include "ChannelDeskForm.h"
#include "ui_MainWindow.h"

#include "ChannelState.h"
#include "ClientRegister.h"
#include "ClientTable.h"
#include "Controller.h"
#include "SettingsFile.h"

#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The playback channels' desk on the main window's form, without the rest of
// the window, for the tests that drive it. Header only: each test compiles
// the form's generated header of its own.
namespace ChannelDeskFixture {

// The main window's form on a window of its own, so the channels can be
// driven without the rest of the window's start-up.
struct Form
{
    Form() { ui.setupUi(&host); }
    QMainWindow host;
    Ui::MainWindow ui;
};

// The desk with its own controllers and timers. Runs that Start sets up play
// on the real engine; their reports wait in the event queue until a test lets
// events through.
struct DeskUnderTest
{
    DeskUnderTest()
        : clients(ClientTable::Widgets{form.ui.tableClients, form.ui.lineEdit_SearchQueryClient,
                                       form.ui.label_NoClients, form.ui.pushButton_DeleteClient,
                                       form.ui.pushButton_EditClient, form.ui.Button_Appointments}),
          desk(channelDeskWidgets(form.ui), clients, controllerA, controllerB, timerA, timerB,
               settings)
    {
        settings.UseHPF = true;
        settings.HPFValue = 20000;
        settings.UseLPF = true;
        settings.LPFValue = 20;
        settings.UseSHS = true;
    }

    Form form;
    ClientTable clients;
    QVector<ClientRecord> rows; // what the table was filled with
    Controller controllerA;
    Controller controllerB;
    QTimer timerA;
    QTimer timerB;
    AppSettings settings;
    ChannelDesk desk;

    Ui::MainWindow &ui() { return form.ui; }
    Controller &controller(Channel c) { return c == Channel::A ? controllerA : controllerB; }
    QTimer &timer(Channel c) { return c == Channel::A ? timerA : timerB; }

    // A client in the client table, as the register's list gives it.
    int addClientRow(qint64 id, const QString &first, const QString &last, const QString &title)
    {
        ClientRecord client = ClientRecord::named(QString::number(id), first, last);
        client.ClientTherapyName = title;
        rows.append(client);
        clients.fill(rows);
        return rows.size() - 1;
    }
    void select(int row) { form.ui.tableClients->setCurrentCell(row, 0); }
    void selectNone() { form.ui.tableClients->setCurrentCell(-1, -1); }

    void load(Channel c, int row)
    {
        select(row);
        desk.CompileTherapy(c);
    }

    // What a test row names, done to channel A while it plays: "stop",
    // "stopBoth", "clear", "clearBoth", "load" (the client in `row`), "cloneB"
    // or "swap".
    void actOnA(const QString &action, int row)
    {
        if (action == "stop")
            desk.stop(Channel::A);
        else if (action == "stopBoth")
            desk.stopBoth();
        else if (action == "clear")
            desk.clear(Channel::A);
        else if (action == "clearBoth")
            desk.clearBoth();
        else if (action == "load")
            load(Channel::A, row);
        else if (action == "cloneB")
            desk.clone(Channel::B);
        else if (action == "swap")
            desk.swap();
    }

    // The nine buttons whose state the channels' actions change, by name,
    // those enabled.
    QStringList enabledButtons()
    {
        const std::pair<const char *, QAbstractButton *> buttons[] = {
            {"StartA", form.ui.toolButton_StartTherapyA},
            {"StopA", form.ui.toolButton_StopTherapyA},
            {"StartB", form.ui.toolButton_StartTherapyB},
            {"StopB", form.ui.toolButton_StopTherapyB},
            {"StartBoth", form.ui.toolButton_Center_StartBoth},
            {"StopBoth", form.ui.toolButton_Center_StopBoth},
            {"CloneA", form.ui.toolButton_Center_Clone_A},
            {"CloneB", form.ui.toolButton_Center_Clone_B},
            {"Swap", form.ui.toolButton_Center_SwapChannels},
        };
        QStringList enabled;
        for (const auto &[name, button] : buttons) {
            if (button->isEnabled())
                enabled << QString::fromLatin1(name);
        }
        return enabled;
    }
};

// What a channel shows and holds, to compare before and after.
struct ChannelSnapshot
{
    QStringList steps;
    qint64 total = 0;
    qint64 left = 0;
    QStringList texts;
    int progressMaximum = 0;
    QImage picture;

    bool sameAs(const ChannelSnapshot &other) const
    {
        return steps == other.steps && total == other.total && left == other.left &&
               texts == other.texts && progressMaximum == other.progressMaximum;
    }
};

inline ChannelSnapshot snapshot(DeskUnderTest &t, Channel c)
{
    Ui::MainWindow &ui = t.ui();
    const bool a = c == Channel::A;
    ChannelSnapshot s;
    s.steps = channelState(c).steps;
    s.total = t.desk.countdown(c).TherapyTotalTime;
    s.left = t.desk.countdown(c).TherapyTimeLeft;
    for (QLabel *label : {a ? ui.label_TherapyClientName_A : ui.label_TherapyClientName_B,
                          a ? ui.label_TherapyName_A : ui.label_TherapyName_B,
                          a ? ui.label_TherapyRunTime_A : ui.label_TherapyRunTime_B,
                          a ? ui.label_HPF_A_Count : ui.label_HPF_B_Count,
                          a ? ui.label_LPF_A_Count : ui.label_LPF_B_Count,
                          a ? ui.label_DUP_A_Count : ui.label_DUP_B_Count,
                          a ? ui.label_FrequencyRunTime_A : ui.label_FrequencyRunTime_B,
                          a ? ui.label_CurrentFrequency_A : ui.label_CurrentFrequency_B})
        s.texts << label->text();
    s.progressMaximum = (a ? ui.progressBar_A : ui.progressBar_B)->maximum();
    s.picture = (a ? ui.UserAvatarChannel_A : ui.UserAvatarChannel_B)
                    ->pixmap(Qt::ReturnByValue)
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
    return s;
}

// Pictures that went through JPEG coding: the same size and nearly the same
// colours.
inline bool nearlySame(const QImage &a, const QImage &b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 difference = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q));
        }
    }
    return difference <= qint64(x.width()) * x.height() * 3 * 4;
}

// Records the stop request as it stands at each StopSound of a channel: every
// stop must raise it before the tone ends.
class StopWatch
{
public:
    StopWatch(Controller &controller, Channel channel)
    {
        auto record = [this, channel] {
            requestAtStop << channelState(channel).stopRequested.load();
        };
        if (channel == Channel::A)
            connection = QObject::connect(&controller, &Controller::StopSound_A, record);
        else
            connection = QObject::connect(&controller, &Controller::StopSound_B, record);
    }
    ~StopWatch() { QObject::disconnect(connection); }
    QList<bool> requestAtStop;

private:
    QMetaObject::Connection connection;
};

// The channels' shared state as a test begins: no list, no stop request,
// full volume.
inline void resetChannels()
{
    for (Channel c : {Channel::A, Channel::B}) {
        channelState(c).steps.clear();
        channelState(c).stopRequested.store(false);
        channelState(c).volume.store(100);
    }
}

inline Channel channelFrom(int value)
{
    return static_cast<Channel>(value);
}

} // namespace ChannelDeskFixture
