/*
 * Builds the helper programs' platform file names and looks for them. The encoder is looked for
 * first relative to the working directory, then on the search path.
 */
#include "HelperPrograms.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace HelperPrograms {

namespace {

QString executable(const char *base)
{
#ifdef Q_OS_WIN
    return QLatin1String(base) + QLatin1String(".exe");
#else
    return QLatin1String(base);
#endif
}

} // namespace

QString soundHelper()
{
    return executable("sndhpr");
}

QString mp3Encoder()
{
    return executable("lame");
}

QString locateMp3Encoder()
{
    // A relative QFileInfo resolves against the working directory; absoluteFilePath turns a match
    // there into a full path.
    const QFileInfo installed(mp3Encoder());
    if (installed.isFile() && installed.isExecutable())
        return installed.absoluteFilePath();
    return QStandardPaths::findExecutable(mp3Encoder());
}

bool HelperExecutableExists()
{
    // A relative name: resolved against the working directory.
    return QFileInfo::exists(soundHelper());
}

} // namespace HelperPrograms
