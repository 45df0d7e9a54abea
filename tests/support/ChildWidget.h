#pragma once

#include <QObject>
#include <QString>

// The child of parent (a window, a dialog) with this object name and type.
// A missing one ends the test at once with its name: every later step would
// only crash on the null pointer.
template <class T> T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}
