#pragma once

#include "DesktopOpener.h"
#include "InstalledFake.h"

#include <QVector>

// Records every address it is asked to open and opens nothing. After
// failOpens(true) it answers as a desktop with no opener does.
class FakeDesktopOpener : public InstalledFake<DesktopOpener>
{
public:
    const QVector<QUrl> &opened() const { return urls; }
    void failOpens(bool fail) { failing = fail; }

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return !failing;
    }

private:
    QVector<QUrl> urls;
    bool failing = false;
};
