/*
 * Wraps one QSystemTrayIcon made on first need: show and setClickHandler create it, the other
 * calls act only once it exists. The QPointer turns null if the application object deletes the
 * icon first.
 */
#include "TrayIcon.h"

#include <QCoreApplication>
#include <QIcon>

TrayIcon &TrayIcon::system()
{
    static SystemTrayIcon tray;
    return tray;
}

SystemTrayIcon::~SystemTrayIcon()
{
    // Once the application has deleted the icon the pointer is null, and deleting null does
    // nothing.
    delete icon.data();
}

QSystemTrayIcon *SystemTrayIcon::ensureIcon()
{
    if (!icon)
        icon = new QSystemTrayIcon(QCoreApplication::instance());
    return icon;
}

void SystemTrayIcon::show(const QString &iconPath, const QString &toolTip)
{
    QSystemTrayIcon *tray = ensureIcon();
    tray->setIcon(QIcon(iconPath));
    tray->setToolTip(toolTip);
    // Asking for a tray that does not exist only earns a warning on the log.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray->show();
}

void SystemTrayIcon::hide()
{
    if (icon)
        icon->hide();
}

bool SystemTrayIcon::isVisible() const
{
    return icon && icon->isVisible();
}

void SystemTrayIcon::showMessage(const QString &title, const QString &message,
                                 QSystemTrayIcon::MessageIcon messageIcon, int milliseconds)
{
    // Before the first show there is no icon, so isVisible also guards the pointer.
    if (isVisible())
        icon->showMessage(title, message, messageIcon, milliseconds);
}

void SystemTrayIcon::setClickHandler(QObject *context, std::function<void()> handler)
{
    // Removing every earlier receiver first leaves one handler at a time; connecting through
    // context drops it when context is destroyed.
    clearClickHandler();
    QObject::connect(ensureIcon(), &QSystemTrayIcon::messageClicked, context, std::move(handler));
}

void SystemTrayIcon::clearClickHandler()
{
    if (icon)
        QObject::disconnect(icon, &QSystemTrayIcon::messageClicked, nullptr, nullptr);
}
