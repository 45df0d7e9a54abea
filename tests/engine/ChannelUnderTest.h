#pragma once

#include "ChannelState.h"
#include "Controller.h"

#include <QString>

// The members of one channel of a Controller, so a test can run the same
// checks on channel A and on channel B.
struct ChannelUnderTest
{
    Channel channel;
    QString finishedLog;
    void (Controller::*init)();
    void (Controller::*startInterpreter)();
    void (Controller::*pauseSound)();
    void (Controller::*resumeSound)();
    void (Controller::*stopSound)();
    void (Controller::*setVolume)(int);
    void (Controller::*stopStep)(quint64);
    void (Controller::*finished)();
    QThread *(Controller::*thread)() const;
    Interpreter *(Controller::*interpreter)() const;

    ChannelState &state() const { return channelState(channel); }

    static const ChannelUnderTest &of(Channel channel)
    {
        static const ChannelUnderTest channels[2] = {
            {Channel::A, QStringLiteral("A Finished"), &Controller::initChannelA,
             &Controller::startInterpreter_A, &Controller::PauseSound_A, &Controller::ResumeSound_A,
             &Controller::StopSound_A, &Controller::SetVolume_A, &Controller::StopStep_A,
             &Controller::ControllerSideAFinished, &Controller::threadA, &Controller::interpreterA},
            {Channel::B, QStringLiteral("B Finished"), &Controller::initChannelB,
             &Controller::startInterpreter_B, &Controller::PauseSound_B, &Controller::ResumeSound_B,
             &Controller::StopSound_B, &Controller::SetVolume_B, &Controller::StopStep_B,
             &Controller::ControllerSideBFinished, &Controller::threadB, &Controller::interpreterB},
        };
        return channels[static_cast<int>(channel)];
    }
};
