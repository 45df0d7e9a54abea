#pragma once

#include "AudioRecorder.h"
#include "ChannelState.h"
#include "Controller.h"
#include "Interpreter.h"

#include <QString>
#include <QtTest>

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
    void (Controller::*finished)();
    void (Controller::*failed)(const QString &);
    QThread *(Controller::*thread)() const;
    Interpreter *(Controller::*interpreter)() const;
    // The interpreter's slot that the controller's pause reaches.
    void (Interpreter::*interpreterPause)();
    // The interpreter's end-of-run report, emitted on the worker thread.
    void (Interpreter::*resultReady)(bool);

    ChannelState &state() const { return channelState(channel); }
    // What a recording holds of this channel's side, and of the other side.
    const QVector<qint16> &heard(const AudioRecorder &recorder) const
    {
        return channel == Channel::A ? recorder.left() : recorder.right();
    }
    const QVector<qint16> &otherSide(const AudioRecorder &recorder) const
    {
        return channel == Channel::A ? recorder.right() : recorder.left();
    }

    // A test's rows, one per channel, and the channel of the row running.
    static void addChannelColumn()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("A") << int(Channel::A);
        QTest::newRow("B") << int(Channel::B);
    }
    static const ChannelUnderTest &fetch()
    {
        QFETCH(int, channel);
        return of(static_cast<Channel>(channel));
    }

    static const ChannelUnderTest &of(Channel channel)
    {
        static const ChannelUnderTest channels[2] = {
            {Channel::A, QStringLiteral("A Finished"), &Controller::initChannelA,
             &Controller::startInterpreter_A, &Controller::PauseSound_A, &Controller::ResumeSound_A,
             &Controller::StopSound_A, &Controller::SetVolume_A,
             &Controller::ControllerSideAFinished, &Controller::ControllerSideAFailed,
             &Controller::threadA, &Controller::interpreterA, &Interpreter::PauseSound_A,
             &Interpreter::resultReady_A},
            {Channel::B, QStringLiteral("B Finished"), &Controller::initChannelB,
             &Controller::startInterpreter_B, &Controller::PauseSound_B, &Controller::ResumeSound_B,
             &Controller::StopSound_B, &Controller::SetVolume_B,
             &Controller::ControllerSideBFinished, &Controller::ControllerSideBFailed,
             &Controller::threadB, &Controller::interpreterB, &Interpreter::PauseSound_B,
             &Interpreter::resultReady_B},
        };
        return channels[static_cast<int>(channel)];
    }
};
