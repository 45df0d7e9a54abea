#pragma once

#include "Platform.h"

#include <QMessageBox>
#include <QString>

#include <memory>

// Modal message boxes, built one way throughout the program: no parent unless
// the caller names one, texts translated by the caller, rich text when the text
// carries markup, a window icon (the product logo unless the caller names a
// warning picture), a picture from the resource bundle scaled to an icon's
// size, and a title when one is given. Questions offer Yes and No; every other
// box has the single OK button. A box stays within its screen: a text too long
// for it wraps and scrolls.
//
// Usage:
//   MessageBoxes::Box box{tr("Confirm Exit"), tr("<b>Are you sure ...<br>"),
//                         MessageBoxes::logo(), 64};
//   if (MessageBoxes::instance().question(box, QMessageBox::No)) ...
class MessageBoxes : public PlatformService<MessageBoxes>
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Critical,
        Question
    };

    // The size of a box's picture where the caller names none: the pictures
    // of the bundle are far larger than an icon and would squeeze the text.
    static constexpr int DefaultPictureSize = 128;

    struct Box
    {
        Box() = default;
        Box(const QString &title, const QString &text, const QString &picture = QString(),
            int pictureSize = DefaultPictureSize)
            : title(title), text(text), picture(picture), pictureSize(pictureSize)
        {
        }

        QString title;   // empty: no title
        QString text;    // already translated where the caller wants it
        QString picture; // resource path of the picture in the box; empty: none
        // The picture is scaled to this height, then this width (keeping
        // proportions); 0 or less: DefaultPictureSize.
        int pictureSize = DefaultPictureSize;
        // The toolkit's own icon, shown where the box has no picture.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The window the box belongs to, centred over it; null: none.
        QWidget *parent = nullptr;
        QString windowIcon = logo();
        // AutoText: rich text when the text looks like markup, else plain.
        // Pass Qt::PlainText for texts that carry names typed by users.
        Qt::TextFormat textFormat = Qt::AutoText;
        // Filled in by the calls below.
        Kind kind = Kind::Information;
        QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    };

    virtual ~MessageBoxes() = default;

    static QString logo() { return QStringLiteral(":/assets/Zelvan.png"); }
    // The picture of warnings and destructive confirmations.
    static QString warningPicture() { return QStringLiteral(":/assets/Warning.png"); }

    void information(Box box);
    void warning(Box box);
    void critical(Box box);
    // Yes and No with `defaultButton` (Yes or No) as the default; true only
    // when the user answered Yes.
    bool question(Box box, QMessageBox::StandardButton defaultButton);

    // Shows the box modally and returns the button that closed it.
    virtual QMessageBox::StandardButton show(const Box &box) = 0;

private:
    friend class PlatformService<MessageBoxes>;
    static MessageBoxes &system();
};

// The real boxes. buildBox is public so that tests can inspect a box without
// running it.
class SystemMessageBoxes : public MessageBoxes
{
public:
    static std::unique_ptr<QMessageBox> buildBox(const Box &box);
    QMessageBox::StandardButton show(const Box &box) override;
};
