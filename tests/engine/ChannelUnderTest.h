#pragma once

#include "AudioRecorder.h"
#include "ChannelState.h"
#include "Controller.h"
#include "Interpreter.h"

#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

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

    // Sets up a run of these steps on the controller and starts it.
    void start(Controller &controller, const QStringList &steps) const
    {
        state().steps = steps;
        (controller.*init)();
        emit(controller.*startInterpreter)();
    }

    // The user's Stop: the request raised, then the command sent.
    void stop(Controller &controller) const
    {
        state().stopRequested = true;
        emit(controller.*stopSound)();
    }

    // Starts a run of these steps and waits, handling no events, until its
    // interpreter has reported, so the report waits in this thread's queue.
    // False if it did not report within timeoutMs.
    bool startAndHoldItsReport(Controller &controller, const QStringList &steps,
                               int timeoutMs) const
    {
        state().steps = steps;
        (controller.*init)();
        // Shared with the connection, which may outlive this call.
        auto reported = std::make_shared<std::atomic<bool>>(false);
        Interpreter *first = (controller.*interpreter)();
        QObject::connect(
            first, resultReady, first, [reported] { *reported = true; }, Qt::DirectConnection);
        emit(controller.*startInterpreter)();
        QDeadlineTimer deadline(timeoutMs);
        while (!*reported && !deadline.hasExpired())
            QThread::msleep(5);
        return *reported;
    }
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
