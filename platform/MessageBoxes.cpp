#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <cmath>

namespace {

// A message box that never outgrows its screen. The toolkit's box grows with
// its text: a long text makes it taller than the screen (its button out of
// reach), and a long word wider, or, where the toolkit's cap on the width
// holds it, cut off. Such a text is shown instead in a read-only text view
// that wraps it, anywhere within a word where it must, and scrolls; short
// texts keep the toolkit's own label.
class ScreenBoundMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        keepWithinScreen();
    }

    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        // The toolkit sizes the box anew on every layout request.
        if (event->type() == QEvent::LayoutRequest && isVisible())
            keepWithinScreen();
        return handled;
    }

private:
    void keepWithinScreen()
    {
        if (scrolling)
            return;
        const QScreen *shownOn = screen();
        if (!shownOn)
            return;
        // Room for the window's frame, which the window system may not have
        // told yet: a tenth of the screen.
        const QRect available = shownOn->availableGeometry();
        const int maxWidth = available.width() * 9 / 10;
        const int maxHeight = available.height() * 9 / 10;
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // The toolkit also caps the box's width by itself: a word longer
        // than that width is then cut off within a box that fits.
        const bool wordCutOff =
            label && label->isVisible() && label->minimumSizeHint().width() > label->width();
        if (width() <= maxWidth && height() <= maxHeight && !wordCutOff)
            return;
        auto *grid = qobject_cast<QGridLayout *>(layout());
        const int index = grid && label ? grid->indexOf(label) : -1;
        if (index < 0)
            return;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);

        scrolling = new QTextEdit(this);
        scrolling->setObjectName(QStringLiteral("scrollingText"));
        scrolling->setReadOnly(true);
        scrolling->setFrameShape(QFrame::NoFrame);
        scrolling->viewport()->setAutoFillBackground(false);
        scrolling->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrolling->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        scrolling->setFont(label->font());
        if (label->textFormat() == Qt::RichText)
            scrolling->setHtml(label->text());
        else
            scrolling->setPlainText(label->text());
        // As wide as the label, and a scroll bar more where the screen has
        // room for it; as tall as the text needs there, as far as the box
        // stays within the screen.
        const int scrollBar = scrolling->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Where the toolkit's cap holds the box, the scroll bar goes within it.
        const int textWidth =
            label->width() +
            (wordCutOff && width() <= maxWidth ? 0 : qMin(scrollBar, maxWidth - width()));
        scrolling->document()->setTextWidth(qMax(1, textWidth - scrollBar));
        const int needed = int(std::ceil(scrolling->document()->size().height()));
        const int room = label->height() + maxHeight - height();
        const int textHeight = qMin(room, qMax(label->height(), needed));
        scrolling->setFixedSize(qMax(textWidth, 1), qMax(textHeight, 1));
        label->hide();
        grid->addWidget(scrolling, row, column, rowSpan, columnSpan);
        scrolling->show();
        // The box is sized anew for the view (through the layout request),
        // then placed again as a new box would be.
        grid->activate();
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
        adjustPosition(parentWidget());
    }

    QTextEdit *scrolling = nullptr;
};

} // namespace

void MessageBoxes::information(Box box)
{
    box.kind = Kind::Information;
    box.defaultButton = QMessageBox::Ok;
    show(box);
}

void MessageBoxes::warning(Box box)
{
    box.kind = Kind::Warning;
    box.defaultButton = QMessageBox::Ok;
    show(box);
}

void MessageBoxes::critical(Box box)
{
    box.kind = Kind::Critical;
    box.defaultButton = QMessageBox::Ok;
    show(box);
}

bool MessageBoxes::question(Box box, QMessageBox::StandardButton defaultButton)
{
    box.kind = Kind::Question;
    box.defaultButton = defaultButton;
    return show(box) == QMessageBox::Yes;
}

MessageBoxes &MessageBoxes::system()
{
    static SystemMessageBoxes boxes;
    return boxes;
}

std::unique_ptr<QMessageBox> SystemMessageBoxes::buildBox(const Box &box)
{
    // Without a parent the box is application-modal and centred on the screen.
    auto messageBox = std::make_unique<ScreenBoundMessageBox>(box.parent);
    messageBox->setWindowTitle(box.title);
    Qt::TextFormat format = box.textFormat;
    if (format == Qt::AutoText)
        format = Qt::mightBeRichText(box.text) ? Qt::RichText : Qt::PlainText;
    messageBox->setTextFormat(format);
    messageBox->setText(box.text);
    if (!box.windowIcon.isEmpty())
        messageBox->setWindowIcon(QIcon(box.windowIcon));
    if (!box.picture.isEmpty()) {
        const int size = box.pictureSize > 0 ? box.pictureSize : DefaultPictureSize;
        messageBox->setIconPixmap(QPixmap(box.picture)
                                      .scaledToHeight(size, Qt::FastTransformation)
                                      .scaledToWidth(size, Qt::FastTransformation));
    } else {
        messageBox->setIcon(box.icon);
    }
    if (box.kind == Kind::Question) {
        messageBox->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        messageBox->setDefaultButton(box.defaultButton == QMessageBox::Yes ? QMessageBox::Yes
                                                                           : QMessageBox::No);
    } else {
        messageBox->setStandardButtons(QMessageBox::Ok);
        messageBox->setDefaultButton(QMessageBox::Ok);
    }
    return messageBox;
}

QMessageBox::StandardButton SystemMessageBoxes::show(const Box &box)
{
    auto messageBox = buildBox(box);
    return static_cast<QMessageBox::StandardButton>(messageBox->exec());
}
