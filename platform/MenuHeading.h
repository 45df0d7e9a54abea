#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QMenu;

// A heading over a group of entries in a pop-up menu: the icon and the text
// in bold, never an entry to choose. QMenu::addSection draws a blank strip in
// some styles (those of a style sheet among them); this heading is a widget
// of its own and shows in every style. The action's text is the heading's.
namespace MenuHeading {

QAction *add(QMenu *menu, const QIcon &icon, const QString &text);

} // namespace MenuHeading
