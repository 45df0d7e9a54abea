#pragma once

#include "InstalledFake.h"
#include "TrayIcon.h"

#include <QPointer>
#include <QVector>

// A tray that always exists. Records the balloons that would appear (only
// those shown while the icon is visible, as with the real tray) and lets a
// test click the latest balloon.
class FakeTrayIcon : public InstalledFake<TrayIcon>
{
public:
    struct Balloon
    {
        QString title;
        QString message;
        QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::NoIcon;
        int milliseconds = 0;
    };

    const QVector<Balloon> &balloons() const { return shownBalloons; }
    Balloon lastBalloon() const
    {
        return shownBalloons.isEmpty() ? Balloon() : shownBalloons.last();
    }
    QString iconPath() const { return icon; }
    QString toolTip() const { return tip; }

    // Runs the click handler, as a click on a balloon would; false when no
    // handler is set (or its context object is gone).
    bool clickBalloon();
    bool hasClickHandler() const { return handlerContext && handler; }

    void show(const QString &iconPath, const QString &toolTip) override;
    void hide() override { visible = false; }
    bool isVisible() const override { return visible; }
    void showMessage(const QString &title, const QString &message,
                     QSystemTrayIcon::MessageIcon icon, int milliseconds) override;
    void setClickHandler(QObject *context, std::function<void()> handler) override;
    void clearClickHandler() override;

private:
    bool visible = false;
    QString icon;
    QString tip;
    QVector<Balloon> shownBalloons;
    QPointer<QObject> handlerContext;
    std::function<void()> handler;
};
