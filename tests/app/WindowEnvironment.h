#pragma once

#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "FakeSleepInhibitor.h"
#include "FakeSystemDrive.h"
#include "FakeTrayIcon.h"
#include "TempHome.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// What a main window meets when it starts, under the test's control: an empty
// temporary home folder, an install folder of its own as the working
// directory, and recording platform services. Create it before the window.
class WindowEnvironment
{
public:
    WindowEnvironment();
    ~WindowEnvironment();
    WindowEnvironment(const WindowEnvironment &) = delete;
    WindowEnvironment &operator=(const WindowEnvironment &) = delete;

    // Writes Settings.ini with exactly these keys (group "Settings").
    void writeSettings(const QList<QPair<QString, QString>> &keys) const;
    // The defaults with some values replaced; a window that starts normal
    // sized unless the test asks otherwise, so it can be resized freely.
    void writeDefaultSettingsWith(const QList<QPair<QString, QString>> &changes) const;

    // A file in the install folder (the working directory).
    QString installFile(const QString &name) const;
    void putInstallFile(const QString &name, const QByteArray &content) const;

    static QByteArray readFile(const QString &path);
    static void writeFile(const QString &path, const QByteArray &content);

    TempHome home;
    QTemporaryDir install;
    QString previousWorkingDirectory;
    FakeTrayIcon tray;
    FakeDesktopOpener desktop;
    FakeSleepInhibitor sleep;
    FakeMessageBoxes boxes;
    FakeSystemDrive drive;
};
