/*
 * Checks SystemMessageBoxes::buildBox, which turns a MessageBoxes::Box description into a
 * QMessageBox, and the real service, which shows such a box modally and turns the clicked button
 * into a result. The built box is checked for title, window icon, text format, the picture's
 * scaled size, its buttons and default button, and for staying on screen with long text. A
 * zero-delay QTimer clicks a button once the modal loop runs. A FakeMessageBoxes is used where
 * only the meaning of an answer matters.
 */
#include "FakeMessageBoxes.h"
#include "MessageBoxes.h"
#include "TempHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The real boxes: built as the program's convention says, and run modally.
class TestMessageBoxes : public QObject
{
    Q_OBJECT
private:
    // Holds the wide picture that widePicture() writes.
    TempHome home;

    // A picture twice as wide as high, to tell the order of the two scalings.
    QString widePicture()
    {
        // Each call writes the same file again; PNG is chosen by the extension.
        const QString path = home.path() + "/wide.png";
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path);
        return path;
    }

private Q_SLOTS:
    void buildsWithoutParentWithTitleAndWindowIcon()
    {
        MessageBoxes::Box box{"Confirm Exit", "<b>Are you sure you want to exit Zelvan now ?<br>",
                              MessageBoxes::logo(), 64};
        box.kind = MessageBoxes::Kind::Question;
        box.defaultButton = QMessageBox::No;
        auto built = SystemMessageBoxes::buildBox(box);
        // No parent was set, and none is added; the returned pointer owns the box.
        QVERIFY(built->parent() == nullptr);
        QCOMPARE(built->windowTitle(), QString("Confirm Exit"));
        // The text goes to the box unchanged, markup included.
        QCOMPARE(built->text(), box.text);
        // No window icon was set separately, so it comes from the picture.
        QVERIFY(!built->windowIcon().isNull());
        const QImage logo(MessageBoxes::logo());
        QVERIFY(!logo.isNull());
        // Compared premultiplied: the icon's pixmap is, and the round trip back
        // to straight alpha may move a half-transparent colour by one.
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        QCOMPARE(built->windowIcon().pixmap(logo.size()).toImage().convertToFormat(premultiplied),
                 logo.convertToFormat(premultiplied));
    }

    void textFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // AutoText holding tags resolves to RichText.
        QTest::newRow("markup") << "<b>Warning</b><br><br>text" << int(Qt::AutoText)
                                << int(Qt::RichText);
        // AutoText with only line breaks resolves to PlainText.
        QTest::newRow("plain with line breaks") << "No therapy sequence found. \n\nSelect a client"
                                                << int(Qt::AutoText) << int(Qt::PlainText);
        // An explicit PlainText stays plain despite the tags, so a user-typed name shows its tags
        // as text.
        QTest::newRow("user name kept plain")
            << "Delete \n\n<b>Smith</b>" << int(Qt::PlainText) << int(Qt::PlainText);
    }

    void textFormat()
    {
        QFETCH(QString, text);
        QFETCH(int, requested);
        QFETCH(int, expected);
        MessageBoxes::Box box{QString(), text};
        box.textFormat = Qt::TextFormat(requested);
        QCOMPARE(int(SystemMessageBoxes::buildBox(box)->textFormat()), expected);
    }

    void pictureScaling_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("expected");
        // The square logo is scaled to the asked size on both sides.
        QTest::newRow("logo at 64") << false << 64 << QSize(64, 64);
        QTest::newRow("logo at 128") << false << 128 << QSize(128, 128);
        // The logo is 512 pixels: at its own size it left the text a narrow column.
        QTest::newRow("logo, no size given") << false << 0 << QSize(128, 128);
        // Height first, then width: a wide picture ends up smaller than asked.
        QTest::newRow("wide at 50") << true << 50 << QSize(50, 25);
    }

    void pictureScaling()
    {
        QFETCH(bool, wide);
        QFETCH(int, size);
        QFETCH(QSize, expected);
        MessageBoxes::Box box{QString(), "text", wide ? widePicture() : MessageBoxes::logo(), size};
        // Traced for the wide case: 200 by 100 scaled to height 50 gives 100 by 50, then to width
        // 50 gives 50 by 25.
        QCOMPARE(SystemMessageBoxes::buildBox(box)->iconPixmap().size(), expected);
    }

    void noPictureNoIcon()
    {
        // With neither picture nor icon there is no pixmap and no standard icon, and the empty
        // title stays empty.
        auto built = SystemMessageBoxes::buildBox({QString(), "A Problem occured"});
        QVERIFY(built->iconPixmap().isNull());
        QCOMPARE(built->icon(), QMessageBox::NoIcon);
        QVERIFY(built->windowTitle().isEmpty());
    }

    void aPictureWithoutASizeIsAnIcon()
    {
        const MessageBoxes::Box box{QString(), "text", MessageBoxes::logo()};
        // A picture given without a size gets DefaultPictureSize on both sides.
        QCOMPARE(SystemMessageBoxes::buildBox(box)->iconPixmap().size(),
                 QSize(MessageBoxes::DefaultPictureSize, MessageBoxes::DefaultPictureSize));
    }

    // A box that belongs to a dialog, with the toolkit's own icon.
    void parentAndToolkitIcon()
    {
        QWidget dialog;
        MessageBoxes::Box box{"Image Viewer", "Cannot load  x."};
        box.parent = &dialog;
        box.icon = QMessageBox::Information;
        auto built = SystemMessageBoxes::buildBox(box);
        QCOMPARE(built->parentWidget(), &dialog);
        QCOMPARE(built->icon(), QMessageBox::Information);
        // The pixmap here comes from the toolkit's Information icon, since no picture was given.
        QVERIFY(!built->iconPixmap().isNull());
        built.reset(); // the box goes before its parent, as when it is shown
    }

    void buttons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expectedDefault");
        // Questions get Yes and No; warnings and information get a single Ok.
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        QTest::newRow("question, No default")
            << int(MessageBoxes::Kind::Question) << int(QMessageBox::No) << yesNo
            << int(QMessageBox::No);
        QTest::newRow("question, Yes default")
            << int(MessageBoxes::Kind::Question) << int(QMessageBox::Yes) << yesNo
            << int(QMessageBox::Yes);
        QTest::newRow("warning") << int(MessageBoxes::Kind::Warning) << int(QMessageBox::Ok)
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("information") << int(MessageBoxes::Kind::Information) << int(QMessageBox::Ok)
                                     << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    }

    void buttons()
    {
        QFETCH(int, kind);
        QFETCH(int, defaultButton);
        QFETCH(int, buttons);
        QFETCH(int, expectedDefault);
        MessageBoxes::Box box{"Title", "text"};
        box.kind = MessageBoxes::Kind(kind);
        box.defaultButton = QMessageBox::StandardButton(defaultButton);
        auto built = SystemMessageBoxes::buildBox(box);
        // The flags must match exactly, so no extra button such as Cancel may be added.
        QCOMPARE(int(built->standardButtons()), buttons);
        // defaultButton() gives a QPushButton; the cast lets both sides compare as QAbstractButton
        // pointers.
        QCOMPARE(static_cast<QAbstractButton *>(built->defaultButton()),
                 built->button(QMessageBox::StandardButton(expectedDefault)));
    }

    // The real box runs modally; the click arrives through its own event loop.
    void runsModallyAndReturnsTheClickedButton_data()
    {
        QTest::addColumn<int>("click");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
    }

    void runsModallyAndReturnsTheClickedButton()
    {
        QFETCH(int, click);
        QFETCH(bool, yes);
        QString seenTitle;
        // The zero-delay timer fires only once question()'s modal loop handles events, so
        // activeModalWidget() is then the box, and the click ends that loop.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            seenTitle = box->windowTitle();
            box->button(QMessageBox::StandardButton(click))->click();
        });
        SystemMessageBoxes boxes;
        // The clicked button decides: Yes gives true and No false, whatever the default.
        QCOMPARE(boxes.question({"Confirm Delete Action", "Are you sure ?"}, QMessageBox::No), yes);
        QCOMPARE(seenTitle, QString("Confirm Delete Action"));
    }

    // A long text, as a server's refusal may bring, keeps the box within the
    // screen: the text wraps, and scrolls where it is taller than the screen
    // allows or has a word wider than the box; none of it is cut off.
    void aLongTextKeepsTheBoxWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        // 512 copies of "refused " less the trailing blank make 4095 characters; unbroken has 3000
        // characters with nowhere to wrap.
        const QString words = QString("refused ").repeated(512).trimmed();
        const QString unbroken = QString("x").repeated(3000);
        const QString heading = "<b>Feedback Server Replied</b><br><br>%1";
        QTest::newRow("4 KB with blanks, rich") << heading.arg(words) << int(Qt::RichText);
        QTest::newRow("3000 characters without blanks, rich")
            << heading.arg(unbroken) << int(Qt::RichText);
        QTest::newRow("4 KB with blanks, plain") << words << int(Qt::PlainText);
        QTest::newRow("3000 characters without blanks, plain") << unbroken << int(Qt::PlainText);
        // Seven letters times 714 make 4998 letters in one word.
        QTest::newRow("5000 letters without a blank, plain")
            << QString("refused").repeated(714) << int(Qt::PlainText);
        // 200 lines, one word each.
        QTest::newRow("200 lines, plain") << QString("line\n").repeated(200) << int(Qt::PlainText);
        QTest::newRow("short") << QString("Nothing Yet") << int(Qt::PlainText);
    }
    void aLongTextKeepsTheBoxWithinTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        MessageBoxes::Box box("Feedback Server", text, MessageBoxes::logo(), 128);
        box.textFormat = Qt::TextFormat(format);
        auto built = SystemMessageBoxes::buildBox(box);
        // The frame is measured only after the window is exposed, so it reflects the box as shown.
        built->show();
        QVERIFY(QTest::qWaitForWindowExposed(built.get()));
        const QRect screen = built->screen()->availableGeometry();
        // The whole frame, not just the inside, must lie within the screen's available area.
        QVERIFY2(screen.contains(built->frameGeometry()),
                 qPrintable(QString("%1x%2 on %3x%4")
                                .arg(built->frameGeometry().width())
                                .arg(built->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));

        // The text is whole: in the box's label, as tall as the text needs
        // at its width, or in a view that wraps it to its width and scrolls.
        QWidget *holder = nullptr;
        // Where the box holds a text view the text is checked there; otherwise in a visible label
        // holding exactly the given text.
        if (auto *view = built->findChild<QTextEdit *>()) {
            QVERIFY(view->isVisible());
            // A fresh document read as plain text or HTML, as the box reads it, gives the text the
            // view should hold, markup removed.
            QTextDocument document;
            if (format == Qt::RichText)
                document.setHtml(text);
            else
                document.setPlainText(text);
            QCOMPARE(view->toPlainText(), document.toPlainText());
            // The ideal width within the viewport means every line wraps inside the view instead
            // of running past it.
            QVERIFY(view->document()->idealWidth() <= view->viewport()->width());
            // Either the view can scroll down or the whole document fits its height.
            QVERIFY(view->verticalScrollBar()->maximum() > 0 ||
                    view->document()->size().height() <= view->viewport()->height());
            holder = view;
        } else {
            // The label is found by its exact text, so a label holding a shortened copy does not
            // count.
            for (QLabel *label : built->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == text)
                    holder = label;
            QVERIFY(holder);
            // No word is wider than the label: none is cut off.
            QVERIFY2(holder->width() >= holder->minimumSizeHint().width(),
                     qPrintable(QString("%1 < %2")
                                    .arg(holder->width())
                                    .arg(holder->minimumSizeHint().width())));
            // heightForWidth is the height the wrapped text needs at the label's actual width; a
            // shorter label would cut off lines.
            QVERIFY2(holder->height() >= holder->heightForWidth(holder->width()),
                     qPrintable(QString("%1 < %2")
                                    .arg(holder->height())
                                    .arg(holder->heightForWidth(holder->width()))));
        }
        // The holder's rectangle, mapped into the box's coordinates, must lie wholly inside the
        // box.
        const QRect inBox(holder->mapTo(built.get(), QPoint(0, 0)), holder->size());
        QVERIFY2(built->rect().contains(inBox), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                               .arg(inBox.x())
                                                               .arg(inBox.y())
                                                               .arg(inBox.width())
                                                               .arg(inBox.height())
                                                               .arg(built->width())
                                                               .arg(built->height())));
    }

    // What callers rely on: only Yes counts as agreement.
    void questionIsTrueOnlyForYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << int(QMessageBox::No) << false;
        // A box closed with Escape answers Cancel, which must count as refusal.
        QTest::newRow("closed with Escape") << int(QMessageBox::Cancel) << false;
    }

    void questionIsTrueOnlyForYes()
    {
        QFETCH(int, answer);
        QFETCH(bool, agreed);
        FakeMessageBoxes boxes;
        boxes.answerNext(QMessageBox::StandardButton(answer));
        // The default is Yes, yet No and Cancel answers still give false.
        QCOMPARE(MessageBoxes::instance().question({"t", "x"}, QMessageBox::Yes), agreed);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_messageboxes.moc"
