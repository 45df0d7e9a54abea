#pragma once

#include "DesktopOpener.h"
#include "InstalledFake.h"

#include <QVector>

// Records every address it is asked to open and opens nothing.
class FakeDesktopOpener : public InstalledFake<DesktopOpener>
{
public:
    const QVector<QUrl> &opened() const { return urls; }

    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return true;
    }

private:
    QVector<QUrl> urls;
};
