#pragma once

#include "DesktopOpener.h"
#include "InstalledFake.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVector>

// Records every address it is asked to open and opens nothing. After
// failOpens(true) it answers as a desktop with no opener does; after
// failOpensLater(true) as one whose opener starts and then, from the event
// loop, reports that it could not open what it was given.
class FakeDesktopOpener : public InstalledFake<DesktopOpener>
{
public:
    const QVector<QUrl> &opened() const { return urls; }
    void failOpens(bool fail) { failing = fail; }
    void failOpensLater(bool fail) { failingLater = fail; }

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return !failing;
    }

protected:
    bool openWatched(const QUrl &url, QObject *owner, std::function<void()> failed) override
    {
        if (!openUrl(url))
            return false;
        if (failingLater)
            QTimer::singleShot(0, owner ? owner : QCoreApplication::instance(), std::move(failed));
        return true;
    }

private:
    QVector<QUrl> urls;
    bool failing = false;
    bool failingLater = false;
};
