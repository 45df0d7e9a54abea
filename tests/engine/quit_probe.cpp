// A program that plays channel A and quits as the main window does, for a
// test to run as a child process: it must end with status 0 whatever its
// sound server does meanwhile (no abort in the sound library's teardown).
//
//     zelvan_quit_probe starting   runs, says "started" at once, then waits
//     zelvan_quit_probe playing    runs, says "playing" once sound is made, then waits
// and on a line on standard input ends the run (the controller is
// destroyed) and returns from main.
#include "ChannelState.h"
#include "Controller.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool waitForSound = argc > 1 && std::strcmp(argv[1], "playing") == 0;
    auto *controller = new Controller;
    channelState(Channel::A).steps = QStringList{QStringLiteral("441:30000")};
    controller->initChannelA();
    emit controller->startInterpreter_A();
    if (waitForSound) {
        const QDeadlineTimer deadline(20000);
        while (channelState(Channel::A).listTimeDone.load() < 500 && !deadline.hasExpired())
            QThread::msleep(10);
        std::puts(channelState(Channel::A).listTimeDone.load() >= 500 ? "playing" : "silent");
    } else {
        std::puts("started");
    }
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    delete controller;
    return 0;
}
