#include "DesktopOpener.h"

#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

DesktopOpener &DesktopOpener::system()
{
    static SystemDesktopOpener opener;
    return opener;
}

bool DesktopOpener::openForUser(const QString &path, const QString &what)
{
    if (openPath(path))
        return true;
    MessageBoxes::Box box(
        QCoreApplication::translate("DesktopOpener", "Could Not Open"),
        QCoreApplication::translate("DesktopOpener",
                                    "%1 could not be opened: no program on this computer was "
                                    "found to show it.\n\nYou find it here:\n%2")
            .arg(what, QDir::toNativeSeparators(path)),
        MessageBoxes::warningPicture());
    box.windowIcon = MessageBoxes::warningPicture();
    // Paths carry names typed by users.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
    return false;
}

bool SystemDesktopOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
