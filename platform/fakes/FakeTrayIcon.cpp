/*
 * Keeps the icon's path, tooltip and visibility, and ignores balloons while hidden. It also holds
 * a click handler that clickBalloon() runs only while hasClickHandler() finds both the handler and
 * its context object.
 */
#include "FakeTrayIcon.h"

bool FakeTrayIcon::clickBalloon()
{
    if (!hasClickHandler())
        return false;
    // A copy: the handler may replace itself while it runs.
    std::function<void()> run = handler;
    run();
    return true;
}

void FakeTrayIcon::show(const QString &iconPath, const QString &toolTip)
{
    icon = iconPath;
    tip = toolTip;
    visible = true;
}

void FakeTrayIcon::showMessage(const QString &title, const QString &message,
                               QSystemTrayIcon::MessageIcon messageIcon, int milliseconds)
{
    if (visible)
        shownBalloons.append({title, message, messageIcon, milliseconds});
}

void FakeTrayIcon::setClickHandler(QObject *context, std::function<void()> newHandler)
{
    // The context is held in a QPointer, so deleting that object disables the handler without
    // clearing it.
    handlerContext = context;
    handler = std::move(newHandler);
}

void FakeTrayIcon::clearClickHandler()
{
    handlerContext = nullptr;
    handler = nullptr;
}
