#pragma once

#include "Platform.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// Opens folders in the file browser, files (PDF documents) in their default
// viewer and web pages in the default browser.
class DesktopOpener : public PlatformService<DesktopOpener>
{
public:
    virtual ~DesktopOpener() = default;

    // False when no program could be asked to open it.
    virtual bool openUrl(const QUrl &url) = 0;
    // A local folder or file, given as a path.
    bool openPath(const QString &path) { return openUrl(QUrl::fromLocalFile(path)); }

    // Opens a local folder or file the user asked to see from `owner` (the
    // window asking). When no program opens it, a warning box says what could
    // not be opened (`what`, translated, e.g. "The user guide") and where it
    // lies, so the user can go there another way. That is at once when no
    // program can be started, or later, from the event loop, when the program
    // started ends reporting that it could not show it (the window keeps
    // working meanwhile); what it reports after `owner` is gone is dropped.
    // Returns false when no program could be started.
    bool openForUser(const QString &path, const QString &what, QObject *owner);

protected:
    // Asks a program to open `url`, watching it: when it ends reporting a
    // failure, `failed` runs from the event loop, unless `owner` is gone by
    // then; the program is stopped when `owner` goes before it ends. False
    // when no program could be started.
    virtual bool openWatched(const QUrl &url, QObject *owner, std::function<void()> failed) = 0;

private:
    friend class PlatformService<DesktopOpener>;
    static DesktopOpener &system();
    static void showNotOpened(const QString &path, const QString &what);
};

class SystemDesktopOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl &url) override;

protected:
    bool openWatched(const QUrl &url, QObject *owner, std::function<void()> failed) override;
};
