#include "UpdateSource.h"

#include "ProgramFolder.h"
#include "SettingsFile.h"

#include <QFile>
#include <QSettings>

namespace UpdateSource {

const char *const DefaultServer = "https://updates.example.invalid";
const char *const ServerKey = "UpdateServer";
const char *const VersionFilePath = "/Software/Zelvan/update.txt";
const char *const VersionFileName = "update.txt";

QString filePath()
{
    return ProgramFolder::filePath(QStringLiteral("UpdateSource.txt"));
}

bool readLines(QStringList *lines)
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray content = file.readAll();
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    *lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    return true;
}

QString server()
{
    auto ini = SettingsFile::open();
    QString configured = SettingsFile::text(*ini, QString::fromLatin1(ServerKey)).trimmed();
    // The fixed path starts with "/", so a host typed with a final "/" must not double it.
    while (configured.endsWith(QLatin1Char('/')))
        configured.chop(1);
    return configured.isEmpty() ? QString::fromLatin1(DefaultServer) : configured;
}

QUrl versionFileUrl()
{
    QStringList lines;
    if (readLines(&lines))
        return QUrl(lines.value(0) + QLatin1String(VersionFileName));
    return QUrl(server() + QLatin1String(VersionFilePath));
}

} // namespace UpdateSource
