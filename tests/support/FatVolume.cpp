/*
 * Makes a FAT volume for tests without root rights: it checks that /dev/fuse opens and the three
 * tools exist, formats an image file in a temporary folder, then starts fusefat under setpriv as a
 * child process and polls until the mount point is the root of a fusefat file system. Each failing
 * step sets failure and returns, leaving mounted false. unmount retries fusermount while the
 * volume is busy; the destructor unmounts, then waits for fusefat to end by itself before
 * terminating and killing it.
 */
#include "FatVolume.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// mkfs.vfat lives in the system folders, which a user's search path may lack.
QString tool(const QString &name)
{
    // The search path is tried first; the system folders only when it finds nothing.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

bool run(const QString &program, const QStringList &arguments, QString *failure)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool still running after 30 s counts as failed; its merged output goes into the failure
    // text.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *failure = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                   QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool isFuseFat(const QString &path)
{
    const QStorageInfo info(path);
    // True only when the path is itself the root of a fusefat mount, not a folder on some other
    // file system.
    return info.isValid() && info.rootPath() == path && info.fileSystemType() == "fuse.fusefat";
}

} // namespace

QString FatVolume::fuseUnavailable(const QString &devicePath)
{
    // Its existence is not enough: the device is often there but open to root
    // only, and then every mount fails.
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return QString();
    }
    // errno is saved before any other call can change it; a missing device and a refused open get
    // different texts.
    const int error = errno;
    if (error == ENOENT)
        return QStringLiteral("no %1 here: a FAT volume cannot be mounted in user space")
            .arg(devicePath);
    return QStringLiteral("%1 cannot be opened (%2): a FAT volume cannot be mounted in user space")
        .arg(devicePath, QString::fromLocal8Bit(std::strerror(error)));
}

QString FatVolume::unavailable()
{
    if (const QString why = fuseUnavailable(QStringLiteral("/dev/fuse")); !why.isEmpty())
        return why;
    // Checked in this order; the first missing tool is named.
    for (const char *name : {"mkfs.vfat", "fusefat", "fusermount"}) {
        if (tool(QLatin1String(name)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                .arg(QLatin1String(name));
    }
    return QString();
}

FatVolume::FatVolume(int megabytes)
{
    // A reason from unavailable() becomes the error, and nothing is made.
    failure = unavailable();
    if (!failure.isEmpty())
        return;
    const QString image = dir.filePath(QStringLiteral("fat.img"));
    mountPoint = dir.filePath(QStringLiteral("drive"));
    QDir().mkpath(mountPoint);
    {
        QFile file(image);
        // resize grows the empty file to the full size, e.g. 16 MB gives 16777216 bytes; qint64
        // keeps large sizes from overflowing int.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024)) {
            failure = QStringLiteral("cannot make the image file ") + image;
            return;
        }
    }
    // Formats the image in place; on failure the tool's output is the error.
    if (!run(tool(QStringLiteral("mkfs.vfat")), {image}, &failure))
        return;
    // In the foreground, as this process's child: it is sent SIGTERM when the
    // process dies (setpriv) and then unmounts; auto_unmount unmounts when
    // fusefat itself is killed. Either way no dead mount stays behind.
    const QString log = dir.filePath(QStringLiteral("fusefat.log"));
    // fusefat's output goes to a log in the temporary folder, read back only when the mount does
    // not appear.
    fusefat.setProcessChannelMode(QProcess::MergedChannels);
    fusefat.setStandardOutputFile(log);
    fusefat.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("--"),
                   tool(QStringLiteral("fusefat")), QStringLiteral("-f"), QStringLiteral("-o"),
                   QStringLiteral("rw+,auto_unmount"), image, mountPoint});
    if (!fusefat.waitForStarted(30000)) {
        failure = QStringLiteral("fusefat did not start: ") + fusefat.errorString();
        return;
    }
    // Polls every 10 ms for up to 30 s and stops early if fusefat exits; waitForFinished serves as
    // the pause and also notices that exit.
    const QDeadlineTimer deadline(30000);
    while (!isFuseFat(mountPoint) && fusefat.state() == QProcess::Running && !deadline.hasExpired())
        fusefat.waitForFinished(10);
    mounted = isFuseFat(mountPoint);
    if (!mounted) {
        // The log explains the failure; if it cannot be read, the text just ends after the colon.
        QFile said(log);
        said.open(QIODevice::ReadOnly);
        failure = QStringLiteral("fusefat did not mount ") + mountPoint + QStringLiteral(": ") +
                  QString::fromLocal8Bit(said.readAll());
    }
}

bool FatVolume::unmount()
{
    // Nothing mounted counts as done.
    if (!mounted)
        return true;
    QString ignored;
    // A file still open on the volume makes the first attempt fail.
    for (int i = 0; i < 50 && !run(tool(QStringLiteral("fusermount")),
                                   {QStringLiteral("-u"), mountPoint}, &ignored);
         ++i)
        QThread::msleep(100);
    // Judged by what the mount point is now, not by fusermount's exit code: after 50 failed tries,
    // about 5 s of pauses, it may still be mounted.
    mounted = isFuseFat(mountPoint);
    return !mounted;
}

FatVolume::~FatVolume()
{
    unmount();
    // Unmounted, fusefat ends by itself.
    if (fusefat.state() != QProcess::NotRunning && !fusefat.waitForFinished(10000)) {
        // Still running 10 s after the unmount: asked to end, then killed, each step with another
        // 10 s wait.
        fusefat.terminate();
        if (!fusefat.waitForFinished(10000))
            fusefat.kill();
        fusefat.waitForFinished(10000);
    }
}
