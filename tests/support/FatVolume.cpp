#include "FatVolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>

namespace {

// mkfs.vfat lives in the system folders, which a user's search path may lack.
QString tool(const QString &name)
{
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
    return info.isValid() && info.rootPath() == path && info.fileSystemType() == "fuse.fusefat";
}

} // namespace

QString FatVolume::unavailable()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse here: a FAT volume cannot be mounted in user space");
    for (const char *name : {"mkfs.vfat", "fusefat", "fusermount"}) {
        if (tool(QLatin1String(name)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)")
                .arg(QLatin1String(name));
    }
    return QString();
}

FatVolume::FatVolume(int megabytes)
{
    failure = unavailable();
    if (!failure.isEmpty())
        return;
    const QString image = dir.filePath(QStringLiteral("fat.img"));
    mountPoint = dir.filePath(QStringLiteral("drive"));
    QDir().mkpath(mountPoint);
    {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024)) {
            failure = QStringLiteral("cannot make the image file ") + image;
            return;
        }
    }
    if (!run(tool(QStringLiteral("mkfs.vfat")), {image}, &failure) ||
        !run(tool(QStringLiteral("fusefat")),
             {QStringLiteral("-o"), QStringLiteral("rw+"), image, mountPoint}, &failure))
        return;
    // fusefat answers before the mount may be visible.
    for (int i = 0; i < 200 && !isFuseFat(mountPoint); ++i)
        QThread::msleep(10);
    mounted = isFuseFat(mountPoint);
    if (!mounted)
        failure = QStringLiteral("fusefat did not mount ") + mountPoint;
}

bool FatVolume::unmount()
{
    if (!mounted)
        return true;
    QString ignored;
    // A file still open on the volume makes the first attempt fail.
    for (int i = 0; i < 50 && !run(tool(QStringLiteral("fusermount")),
                                   {QStringLiteral("-u"), mountPoint}, &ignored);
         ++i)
        QThread::msleep(100);
    mounted = isFuseFat(mountPoint);
    return !mounted;
}

FatVolume::~FatVolume()
{
    unmount();
}
