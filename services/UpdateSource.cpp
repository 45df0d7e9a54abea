/*
 * Works out update addresses from three sources in order: UpdateSource.txt in the program folder,
 * the settings read through SettingsFile, then the built-in constants. versionFileUrl and
 * installerSource use the text file whenever it opens, even when the line they need is missing;
 * changeLogUrl reads only the settings.
 */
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
const char *const ProductFolderPath = "/Software/zelvan/";
const char *const InstallerFileName = "Zelvan-Installer.exe";
const char *const InstallerBaseKey = "InstallerBase";
const char *const ChangeLogKey = "ChangeLogAddress";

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
    // Bytes after a NUL are dropped before decoding, so "a\nb\0x" gives the lines "a" and "b".
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    *lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    return true;
}

namespace {

QString setting(const char *key)
{
    auto ini = SettingsFile::open();
    return SettingsFile::text(*ini, QString::fromLatin1(key)).trimmed();
}

} // namespace

QString server()
{
    QString configured = setting(ServerKey);
    // The fixed path starts with "/", so a host typed with a final "/" must not double it.
    while (configured.endsWith(QLatin1Char('/')))
        configured.chop(1);
    return configured.isEmpty() ? QString::fromLatin1(DefaultServer) : configured;
}

QUrl versionFileUrl()
{
    QStringList lines;
    // An empty file splits into one empty line, giving an address of the bare file name.
    if (readLines(&lines))
        return QUrl(lines.value(0) + QLatin1String(VersionFileName));
    return QUrl(server() + QLatin1String(VersionFilePath));
}

Installer installerSource()
{
    Installer installer;
    QStringList lines;
    if (readLines(&lines)) {
        installer.overridden = true;
        // A one-line file gives an empty base here, so the address is the bare installer name
        // while overridden is still true.
        installer.overrideBase = lines.value(1);
        installer.url = QUrl(installer.overrideBase + QLatin1String(InstallerFileName));
        return installer;
    }
    // Only trimmed, so the setting must end with "/" itself.
    QString base = setting(InstallerBaseKey);
    if (base.isEmpty())
        base = server() + QLatin1String(ProductFolderPath) + QLatin1String("current/");
    installer.url = QUrl(base + QLatin1String(InstallerFileName));
    return installer;
}

QUrl changeLogUrl()
{
    const QString configured = setting(ChangeLogKey);
    if (!configured.isEmpty())
        return QUrl(configured);
    return QUrl(server() + QLatin1String(ProductFolderPath) + QLatin1String("changelog.html"));
}

} // namespace UpdateSource
