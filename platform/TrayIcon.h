#pragma once

#include "Platform.h"

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

// The program's icon in the system tray, its balloon messages and the one
// reaction to a click on a balloon. Where there is no system tray (a bare
// window manager, the offscreen platform) nothing is shown and every call is
// harmless.
class TrayIcon : public PlatformService<TrayIcon>
{
public:
    virtual ~TrayIcon() = default;

    // Puts the icon (a resource path) with its tool tip into the tray.
    virtual void show(const QString &iconPath, const QString &toolTip) = 0;
    // Takes the icon out of the tray.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

    // A balloon message; shown only while the icon is visible.
    virtual void showMessage(const QString &title, const QString &message,
                             QSystemTrayIcon::MessageIcon icon, int milliseconds) = 0;

    // Makes `handler` the only reaction to a balloon click, replacing any
    // earlier one. It is dropped when `context` is destroyed.
    virtual void setClickHandler(QObject *context, std::function<void()> handler) = 0;
    // Leaves a balloon click without any reaction.
    virtual void clearClickHandler() = 0;

private:
    friend class PlatformService<TrayIcon>;
    static TrayIcon &system();
};

// The real tray icon. Its QSystemTrayIcon is made on first use as a child of
// the application object, so it never outlives the application.
class SystemTrayIcon : public TrayIcon
{
public:
    ~SystemTrayIcon() override;

    void show(const QString &iconPath, const QString &toolTip) override;
    void hide() override;
    bool isVisible() const override;
    void showMessage(const QString &title, const QString &message,
                     QSystemTrayIcon::MessageIcon icon, int milliseconds) override;
    void setClickHandler(QObject *context, std::function<void()> handler) override;
    void clearClickHandler() override;

    // The toolkit's icon, null before first use; tests emit its signals.
    QSystemTrayIcon *trayIcon() const { return icon; }

private:
    QSystemTrayIcon *ensureIcon();

    QPointer<QSystemTrayIcon> icon;
};
