#include "PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {
constexpr int StartLimitMs = 20000;
// A Unix socket's path: 108 bytes with the closing NUL.
constexpr int SocketPathLimit = 107;
// The server started last and still running, for freeze().
PrivateSoundServer *current = nullptr;
} // namespace

bool PrivateSoundServer::freeze(bool frozen)
{
    if (!current || current->server.state() != QProcess::Running)
        return false;
    return ::kill(pid_t(current->server.processId()), frozen ? SIGSTOP : SIGCONT) == 0;
}

QString PrivateSoundServer::folderTemplate()
{
    QString folder = qEnvironmentVariable("ZELVAN_SOCKET_FOLDER");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    return folder + QStringLiteral("/zelvan-sound-XXXXXX");
}

PrivateSoundServer::~PrivateSoundServer()
{
    stop();
    if (current == this)
        current = nullptr;
}

bool PrivateSoundServer::answers(const QString &address) const
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + address, QStringLiteral("info")});
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

bool PrivateSoundServer::launch(const QString &socket, const QString &address)
{
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    server.setProcessEnvironment(environment);
    server.setStandardOutputFile(dir.filePath(QStringLiteral("pulse.log")));
    server.setStandardErrorFile(dir.filePath(QStringLiteral("pulse.log")), QIODevice::Append);
    // Only these modules: no suspension on idle. The default sink has no
    // rewinds, or the start of a tone would be lost in its recording; the
    // second rewinds as a sound card's sink does, and what it plays shows
    // whether the end of a sound is heard whole. The server ends with the
    // test, also when the test dies (setpriv's parent-death signal): KILL, as
    // a server the test holds stopped (freeze) would never act on TERM.
    server.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"),
         QStringLiteral("pulseaudio"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
         QStringLiteral("-n"), QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
         QStringLiteral("-L"),
         QStringLiteral("module-null-sink sink_name=ci_sink rate=44100 channels=2 norewinds=1"),
         QStringLiteral("-L"),
         QStringLiteral("module-null-sink sink_name=ci_rewinding_sink rate=44100 channels=2")});
    if (!server.waitForStarted(StartLimitMs)) {
        error = QStringLiteral("the test's sound server did not start: ") + server.errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartLimitMs);
    while (!answers(address)) {
        if (deadline.hasExpired() || server.state() == QProcess::NotRunning) {
            QFile log(dir.filePath(QStringLiteral("pulse.log")));
            log.open(QIODevice::ReadOnly);
            error = QStringLiteral("the test's sound server does not answer: ") +
                    QString::fromLocal8Bit(log.readAll());
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool PrivateSoundServer::kill()
{
    if (!current || current->server.state() != QProcess::Running)
        return false;
    current->server.kill();
    return current->server.waitForFinished(StartLimitMs);
}

bool PrivateSoundServer::startAgain()
{
    if (!current || current->server.state() != QProcess::NotRunning)
        return false;
    const QString socket = current->dir.filePath(QStringLiteral("pulse.sock"));
    // The address a client connects to is free again.
    QFile::remove(socket);
    if (!current->launch(socket, QStringLiteral("unix:") + socket))
        return false;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("set-default-sink"), QStringLiteral("ci_sink")});
    return pactl.waitForFinished(StartLimitMs) && pactl.exitCode() == 0;
}

bool PrivateSoundServer::start()
{
    if (!dir.isValid()) {
        error = QStringLiteral("no folder for the test's sound server (%1): %2")
                    .arg(folderTemplate(), dir.errorString());
        return false;
    }
    const QString socket = dir.filePath(QStringLiteral("pulse.sock"));
    if (const int length = QFile::encodeName(socket).size(); length > SocketPathLimit) {
        error = QStringLiteral("the test's sound server cannot listen at %1: its path has %2 "
                               "bytes, and a Unix socket's path holds at most %3; give "
                               "ZELVAN_SOCKET_FOLDER a shorter folder")
                    .arg(socket)
                    .arg(length)
                    .arg(SocketPathLimit);
        return false;
    }
    const QString address = QStringLiteral("unix:") + socket;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (!launch(socket, address))
        return false;
    qputenv("PULSE_SERVER", address.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("set-default-sink"), QStringLiteral("ci_sink")});
    if (!pactl.waitForFinished(StartLimitMs) || pactl.exitCode() != 0) {
        error = QStringLiteral("the test's sound server has no sink ci_sink");
        return false;
    }
    current = this;
    return true;
}

void PrivateSoundServer::stop()
{
    if (server.state() == QProcess::NotRunning) {
        // It ended before the test did: what it said is the only clue.
        if (current == this) {
            QFile log(dir.filePath(QStringLiteral("pulse.log")));
            log.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "The test's sound server ended early (exit %d, %s):\n%s\n",
                         server.exitCode(),
                         server.exitStatus() == QProcess::CrashExit ? "crashed" : "exited",
                         log.readAll().right(8000).constData());
            current = nullptr;
        }
    } else {
        ::kill(pid_t(server.processId()), SIGCONT); // a frozen server could not end
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    // Now, not in the destructor: audio tests leave with _exit, which runs none.
    dir.remove();
}
