/*
 * Shows a plain-text warning: the caller's text, then any database reason after a blank line.
 */
#include "SaveFailure.h"

#include "MessageBoxes.h"

void showSaveFailure(const QString &text, const QString &reason, int pictureSize)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::logo(), pictureSize);
    if (!reason.isEmpty())
        box.text += QStringLiteral("\n\n") + reason;
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
}
