#pragma once

#include <QObject>
#include <QString>

class QLabel;

// Shows a text on one line of a label, cut at its end with "…" where the
// label is too narrow for it, and the whole text as the label's tool tip. The
// label takes the width its layout gives it and asks for none of its own, so
// a long text never widens what holds it. The label keeps the whole text while
// it is hidden: its width is known only once it is shown.
class ElidedLabel : public QObject
{
    Q_OBJECT
public:
    // The label's own, made the first time: a child of the label that lives
    // as long as it.
    static ElidedLabel *on(QLabel *label);

    void setText(const QString &text);
    // A tool tip that shows text as typed: one that looks like markup is
    // escaped, since a tool tip reads markup.
    static QString toolTipFor(const QString &text);
    // The whole text, however much of it is shown.
    QString text() const { return whole; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ElidedLabel(QLabel *label);
    void fit();

    QLabel *label;
    QString whole;
};
