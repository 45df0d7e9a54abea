/*
 * Sets up and tears down a window's surroundings on disk. The constructor saves the working
 * directory, creates the fake drive's root under the temporary home and switches into the install
 * folder; the destructor switches back. Settings files are written as plain "key=value" lines
 * under one group, with the defaults merged with a test's changes.
 */
#include "WindowEnvironment.h"

#include "ProgramFolder.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

WindowEnvironment::WindowEnvironment()
    : previousWorkingDirectory(QDir::currentPath()), drive(home.path() + QStringLiteral("/drive/"))
{
    QDir().mkpath(drive.rootPath());
    QDir::setCurrent(install.path());
}

WindowEnvironment::~WindowEnvironment()
{
    QDir::setCurrent(previousWorkingDirectory);
}

void WindowEnvironment::writeSettings(const QList<QPair<QString, QString>> &keys) const
{
    QByteArray content = "[Settings]\n";
    for (const auto &key : keys)
        content += key.first.toUtf8() + '=' + key.second.toUtf8() + '\n';
    QDir().mkpath(ProgramFolder::path());
    writeFile(ProgramFolder::settingsPath(), content);
}

void WindowEnvironment::writeDefaultSettingsWith(
    const QList<QPair<QString, QString>> &changes) const
{
    QList<QPair<QString, QString>> keys = SettingsFile::defaults();
    auto set = [&keys](const QString &name, const QString &value) {
        for (auto &key : keys) {
            if (key.first == name) {
                key.second = value;
                return;
            }
        }
        keys.append({name, value});
    };
    set(QStringLiteral("startFullScreen"), QStringLiteral("false"));
    for (const auto &change : changes)
        set(change.first, change.second);
    writeSettings(keys);
}

QString WindowEnvironment::installFile(const QString &name) const
{
    return install.filePath(name);
}

void WindowEnvironment::putInstallFile(const QString &name, const QByteArray &content) const
{
    writeFile(installFile(name), content);
}

QByteArray WindowEnvironment::readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void WindowEnvironment::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}
