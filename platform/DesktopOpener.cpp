#include "DesktopOpener.h"

#include <QDesktopServices>

DesktopOpener &DesktopOpener::system()
{
    static SystemDesktopOpener opener;
    return opener;
}

bool SystemDesktopOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
