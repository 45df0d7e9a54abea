/*
 * Queues a channel's commands until its run begins, then delivers each one straight away; all
 * under one mutex.
 */
#include "RunCommands.h"

#include <QMutexLocker>

#include <utility>

void RunCommands::startSent()
{
    QMutexLocker lock(&mutex);
    started = true;
}

void RunCommands::send(const Command &command)
{
    QMutexLocker lock(&mutex);
    // Before startSent() no run is meant, so commands are dropped and not even counted in
    // pauseSent() or stopSent().
    if (!started)
        return;
    if (command.kind == Kind::Pause || command.kind == Kind::Resume)
        paused = command.kind == Kind::Pause;
    else if (command.kind == Kind::Stop)
        stopped = true;
    // Delivered under the lock, so nothing sent later overtakes it.
    if (begun)
        deliver(command);
    else
        waiting.push_back(command);
}

std::vector<RunCommands::Command> RunCommands::takeAsTheRunBegins()
{
    QMutexLocker lock(&mutex);
    begun = true;
    return std::exchange(waiting, {});
}
