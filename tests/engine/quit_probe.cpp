// A program that plays channel A and quits as the main window does, for a
// test to run as a child process: it must end with status 0 whatever its
// sound server does meanwhile (no abort in the sound library's teardown).
//
// It plays a short run first, so the sound library is in use, says "ready"
// and waits for a line on standard input. Then it starts a long run and
//     zelvan_quit_probe starting   says "started" at once,
//     zelvan_quit_probe playing    says "playing" once sound is made,
// waits for another line, ends the run (the controller is destroyed) and
// returns from main.
#include "ChannelState.h"
#include "Controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

bool nextLine()
{
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

void say(const char *text)
{
    std::puts(text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool waitForSound = argc > 1 && std::strcmp(argv[1], "playing") == 0;
    ChannelState &channel = channelState(Channel::A);
    auto *controller = new Controller;

    channel.steps = QStringList{QStringLiteral("441:200")};
    controller->initChannelA();
    emit controller->startInterpreter_A();
    const QDeadlineTimer warmUp(20000);
    while (controller->threadA() && !warmUp.hasExpired()) {
        app.processEvents();
        QThread::msleep(10);
    }
    say(controller->threadA() ? "stuck" : "ready");
    if (!nextLine())
        return 2;

    channel.steps = QStringList{QStringLiteral("441:30000")};
    controller->initChannelA();
    emit controller->startInterpreter_A();
    if (waitForSound) {
        const QDeadlineTimer deadline(20000);
        while (channel.listTimeDone.load() < 500 && !deadline.hasExpired())
            QThread::msleep(10);
        say(channel.listTimeDone.load() >= 500 ? "playing" : "silent");
    } else {
        say("started");
    }
    if (!nextLine())
        return 2;
    delete controller;
    return 0;
}
