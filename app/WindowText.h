#pragma once

#include <QCoreApplication>
#include <QString>

// A text the main window shows, translated in the window's own context
// ("MainWindow"): the window's helper classes put texts on its form and in its
// boxes, and they belong to the window's translation like the form's texts.
inline QString windowText(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}
