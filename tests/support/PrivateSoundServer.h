#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of the test's own, with a null sink "ci_sink", the
// default, whose monitor AudioRecorder records, and a second that rewinds
// (SoundServerControl), so tests that play and record sound run at
// the same time as each other without hearing each other. start() points
// this process, and the programs it starts (parecord), at it.
//
// Made after the application object, before any audio is touched: the sound
// client library reads the server's address when it first connects.
//
// Its socket lies in a short folder, not in TMPDIR, which may lie deep enough
// to leave no room for a socket's name: a Unix socket's path holds at most 107
// bytes. The folder is the run's ZELVAN_SOCKET_FOLDER (test-folder.sh makes
// it), or /tmp; where the path would still be too long, start() says so.
class PrivateSoundServer
{
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Returns once the server answers, or false (see errorText()).
    bool start();
    // Ends the server and removes its folder (socket, runtime folder, log).
    void stop();
    QString errorText() const { return error; }

    // Stops the running server's process (SIGSTOP), as a sound server that
    // hangs does, or lets it go on (SIGCONT). False when none runs.
    static bool freeze(bool frozen);
    // Ends the running server at once (SIGKILL), as a server that crashed,
    // or starts it again, at the same address with its sinks of the start,
    // and returns once it answers. False when that fails.
    static bool kill();
    static bool startAgain();

private:
    bool answers(const QString &address) const;
    // Starts the server's process and waits until it answers at `address`.
    bool launch(const QString &socket, const QString &address);
    static QString folderTemplate();

    QTemporaryDir dir{folderTemplate()};
    QProcess server;
    QString error;
};
