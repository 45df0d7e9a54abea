#include "ElidedLabel.h"

#include <QEvent>
#include <QLabel>
#include <QTextDocument>

ElidedLabel *ElidedLabel::on(QLabel *label)
{
    // A second one would show its own text whenever the label is resized.
    if (auto *existing = label->findChild<ElidedLabel *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ElidedLabel(label);
}

ElidedLabel::ElidedLabel(QLabel *label) : QObject(label), label(label), whole(label->text())
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    label->installEventFilter(this);
    setText(whole);
}

void ElidedLabel::setText(const QString &text)
{
    whole = text;
    label->setToolTip(toolTipFor(text));
    fit();
}

QString ElidedLabel::toolTipFor(const QString &text)
{
    return Qt::mightBeRichText(text)
               ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped())
               : text;
}

bool ElidedLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::ContentsRectChange:
            fit();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ElidedLabel::fit()
{
    if (!label->isVisible()) {
        label->setText(whole);
        return;
    }
    // The room the label draws its text in: inside its margin and, on the
    // side it aligns to, its indent (which a framed label has of its own).
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, indent);
    label->setText(label->fontMetrics().elidedText(whole, Qt::ElideRight, qMax(0, room)));
}
