#include "MenuHeading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

namespace MenuHeading {

QAction *add(QMenu *menu, const QIcon &icon, const QString &text)
{
    auto *heading = new QWidget(menu);
    heading->setObjectName(QStringLiteral("menuHeading"));
    auto *layout = new QHBoxLayout(heading);
    // As far in as the entries' own icons and texts.
    layout->setContentsMargins(20, 5, 20, 5);
    auto *picture = new QLabel(heading);
    const int size = menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
    picture->setPixmap(icon.pixmap(size, size));
    auto *label = new QLabel(text, heading);
    label->setTextFormat(Qt::PlainText);
    // Over the menu's own style sheet, which sets the weight of its entries;
    // in the text's colour, not the grey of an entry that cannot be chosen.
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(window-text);"));
    layout->addWidget(picture);
    layout->addWidget(label, 1);

    auto *action = new QWidgetAction(menu);
    action->setText(text);
    action->setDefaultWidget(heading);
    action->setEnabled(false);
    menu->addAction(action);
    return action;
}

} // namespace MenuHeading
