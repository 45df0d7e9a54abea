#pragma once

#include "ElidedLabel.h"

#include <QLabel>
#include <QTextDocument>

// Checks of a label that shows a text on one line, cut with "…" where it is
// too narrow (ElidedLabel), for the tests of the window's long names and titles.
namespace ElidedTextChecks {

// The text a label's tool tip shows: a rich text read as the tool tip reads it.
inline QString shownToolTip(const QLabel *label)
{
    const QString tip = label->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The whole text the label stands for, however much of it it shows.
inline QString wholeText(const QLabel *label)
{
    const auto *elided = label->findChild<ElidedLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return elided ? elided->text() : label->text();
}

// What is wrong with how the label shows `whole`; empty when nothing is: the
// whole text as its tool tip, what it shows within its width, and that either
// cut at its end with "…" (`cut`) or whole.
inline QString cutFault(const QLabel *label, const QString &whole, bool cut)
{
    const QString shown = label->text();
    if (shownToolTip(label) != whole)
        return QStringLiteral("tool tip \"%1\"").arg(label->toolTip());
    if (label->fontMetrics().horizontalAdvance(shown) > label->contentsRect().width())
        return QStringLiteral("\"%1\" wider than %2").arg(shown).arg(label->contentsRect().width());
    if (!cut)
        return shown == whole ? QString() : QStringLiteral("\"%1\" not whole").arg(shown);
    if (!shown.endsWith(QChar(0x2026)) || shown.size() < 2 || !whole.startsWith(shown.chopped(1)))
        return QStringLiteral("\"%1\" not the start of the text and \"…\"").arg(shown);
    return QString();
}

} // namespace ElidedTextChecks
