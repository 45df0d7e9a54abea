/*
 * Builds each tool dialog with no user action and checks it against data rows that name the form,
 * its window title and its widgets. make turns a form name into a dialog owned by a unique_ptr, so
 * each form is destroyed when its row ends. Separate tests load the resource pictures by path,
 * read the feedback form's choices and tab order, and inspect the download form's tabs and change
 * log. A temporary home, a fake system drive and fake message boxes are held by the test object
 * across every test.
 */
#include "About.h"
#include "DownloadDBUpdate.h"
#include "RemoveParvexTMX.h"
#include "feedback.h"

#include "FakeMessageBoxes.h"
#include "FakeSystemDrive.h"
#include "TempHome.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

// The four tool forms: their fixed size, titles, the widgets the code and the
// user rely on, and every picture they name.
class TestToolForms : public QObject
{
    Q_OBJECT

    TempHome home;
    // Initialised from home.path(), which works because home is declared above it and members are
    // built in declaration order.
    FakeSystemDrive drive{home.path() + "/drive/"};
    FakeMessageBoxes boxes;

    // Any name other than the first three yields RemoveParvexTMX. A misspelt form name would
    // therefore build that dialog, and the objectName comparison in forms would fail.
    static std::unique_ptr<QDialog> make(const QString &form)
    {
        if (form == "DownloadDBUpdate")
            return std::make_unique<DownloadDBUpdate>();
        if (form == "About")
            return std::make_unique<About>();
        if (form == "feedback")
            return std::make_unique<feedback>();
        return std::make_unique<RemoveParvexTMX>();
    }

private Q_SLOTS:
    void forms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("widgets"); // "Class name"
        // Each entry is a class name and an object name separated by a single space. forms splits
        // on that space, so object names must contain none.
        QTest::newRow("download") << "DownloadDBUpdate"
                                  << "Downloading Zelvan Update"
                                  << QStringList{"QLabel label_9",
                                                 "QLabel MainHeaderLabel",
                                                 "QLabel label",
                                                 "QTabWidget tabWidget",
                                                 "QWidget tab_1",
                                                 "QWidget tab_2",
                                                 "QProgressBar progressBar_Downloaded",
                                                 "QLabel statusLabel",
                                                 "QLabel Label_Percentage",
                                                 "QLabel statusLabel_Speed",
                                                 "QLabel statusLabel_TimeLeft",
                                                 "QLabel statusLabel_TimeUp",
                                                 "QLabel statusLabel_Bytes",
                                                 "QTextEdit textEdit",
                                                 "QLabel label_11",
                                                 "QPushButton button_Cancel",
                                                 "QPushButton pushButton_warning",
                                                 "QPushButton downloadButton",
                                                 "QPushButton button_Done"};
        QTest::newRow("about") << "About"
                               << "About Zelvan"
                               << QStringList{"QLabel label_9",
                                              "QLabel label_11",
                                              "QPushButton button_Done",
                                              "QLabel MainHeaderLabel",
                                              "QWidget widget_User",
                                              "QLabel label_AppVersion",
                                              "QLabel Label_ClientRifeFileSize",
                                              "QLabel Label_ClientDbFileSize",
                                              "QLabel Label_WorkingDirSize",
                                              "QLabel label_3",
                                              "QLabel label",
                                              "QLabel label_2"};
        QTest::newRow("feedback") << "feedback"
                                  << "Send Feedback"
                                  << QStringList{"QLabel label_9",
                                                 "QLabel MainHeaderLabel",
                                                 "QLabel label_11",
                                                 "QPushButton button_Done",
                                                 "QLabel label",
                                                 "QPlainTextEdit textEdit_Message",
                                                 "QComboBox comboBox_FeedbackType",
                                                 "QPushButton button_Close",
                                                 "QLabel label_10",
                                                 "QLabel label_Status"};
        QTest::newRow("removal") << "RemoveParvexTMX"
                                 << "Remove Parvex-TMX"
                                 << QStringList{"QLabel label_9",
                                                "QLabel label_10",
                                                "QLabel label_11",
                                                "QPushButton button_Close",
                                                "QPushButton button_Done",
                                                "QLabel MainHeaderLabel",
                                                "QLabel label",
                                                "QLabel label_Phase0",
                                                "QLabel label_Phase1",
                                                "QLabel label_Phase2",
                                                "QLabel label_Phase3",
                                                "QLabel label_Phase4",
                                                "QPushButton button_DoCleanup",
                                                "QLabel label_Status",
                                                "QLabel label_SpaceUsed"};
    }
    void forms()
    {
        QFETCH(QString, form);
        QFETCH(QString, title);
        QFETCH(QStringList, widgets);
        const auto dialog = make(form);
        QCOMPARE(dialog->objectName(), form);
        QCOMPARE(dialog->windowTitle(), title);
        // Equal minimum and maximum sizes keep the window fixed at 900 by 600.
        QCOMPARE(dialog->minimumSize(), QSize(900, 600));
        QCOMPARE(dialog->maximumSize(), QSize(900, 600));
        QVERIFY(!dialog->windowIcon().isNull());
        for (const QString &entry : widgets) {
            const QStringList parts = entry.split(' ');
            // findChild searches all descendants, so widgets placed inside tabs or layouts are
            // found too.
            QWidget *widget = dialog->findChild<QWidget *>(parts.at(1));
            QVERIFY2(widget, qPrintable(parts.at(1)));
            // inherits walks the meta-object chain, so a subclass of the listed class also passes.
            QVERIFY2(widget->inherits(qPrintable(parts.at(0))), qPrintable(entry));
        }
        // Every picture a label of the form shows exists.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->hasScaledContents() && label->text().isEmpty() &&
                label->objectName() != "label_9")
                QVERIFY2(!label->pixmap(Qt::ReturnByValue).isNull(),
                         qPrintable(label->objectName()));
    }

    void picturesTheCodeNames_data()
    {
        QTest::addColumn<QString>("path");
        // Row names are the bare file names, and each path points into the :/assets resource
        // folder.
        for (const char *name :
             {"update.png", "Warning.png", "success.png", "OSD.png", "Zelvan.png", "arrowdown.gif",
              "Icon_Transparent_Clear.png", "Icon_Transparent_Red.png",
              "Icon_Transparent_Green.png", "Icon_Transparent_Yellow.png"})
            QTest::newRow(name) << QStringLiteral(":/assets/%1").arg(QLatin1String(name));
    }
    void picturesTheCodeNames()
    {
        QFETCH(QString, path);
        // A null pixmap means the resource is missing or could not be decoded.
        QVERIFY(!QPixmap(path).isNull());
    }

    void theFeedbackChoicesAndTheirOrder()
    {
        feedback dialog;
        auto *type = dialog.findChild<QComboBox *>("comboBox_FeedbackType");
        QStringList items;
        for (int i = 0; i < type->count(); ++i)
            items << type->itemText(i);
        // The three choices must appear in this order, with the first one selected.
        QCOMPARE(items, (QStringList{"General Feedback", "Feature Suggestion", "Report a bug"}));
        QCOMPARE(type->currentIndex(), 0);
        // The tab order, as the focus chain meets the four from the list on.
        const QStringList wanted{"comboBox_FeedbackType", "textEdit_Message", "button_Done",
                                 "button_Close"};
        QStringList met;
        // Walks nextInFocusChain from the combo box around the circular chain back to it. Each
        // wanted name is recorded the first time it is met, so met lists the names in focus order.
        QWidget *w = type;
        // A do-while, so the starting combo box is recorded before the walk moves on, and the loop
        // stops on its return.
        do {
            if (wanted.contains(w->objectName()) && !met.contains(w->objectName()))
                met << w->objectName();
            w = w->nextInFocusChain();
        } while (w != type);
        QCOMPARE(met, wanted);
    }

    void theDownloadTabs()
    {
        DownloadDBUpdate dialog;
        auto *tabs = dialog.findChild<QTabWidget *>("tabWidget");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QString("Update"));
        QCOMPARE(tabs->tabText(1), QString("Change Log"));
        QCOMPARE(tabs->currentIndex(), 0);
        auto *log = dialog.findChild<QTextEdit *>("textEdit");
        QVERIFY(log->isReadOnly());
        // The change log can be neither edited nor selected, and the window's flags must not
        // include a close button.
        QCOMPARE(log->textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    }
};

// QTEST_MAIN creates the application object the forms need.
QTEST_MAIN(TestToolForms)
#include "test_toolforms.moc"
