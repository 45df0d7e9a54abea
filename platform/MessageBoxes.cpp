#include "MessageBoxes.h"

#include <QIcon>
#include <QPixmap>
#include <QTextDocument>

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
    auto messageBox = std::make_unique<QMessageBox>(box.parent);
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
