#pragma once

#include "Platform.h"

#include <QString>
#include <QUrl>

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

    // Opens a local folder or file the user asked to see. When no program
    // opens it (a desktop without an opener), a warning box says what could
    // not be opened (`what`, translated, e.g. "The user guide") and where it
    // lies, so the user can go there another way. Returns whether it opened.
    bool openForUser(const QString &path, const QString &what);

private:
    friend class PlatformService<DesktopOpener>;
    static DesktopOpener &system();
};

class SystemDesktopOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
