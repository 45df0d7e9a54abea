// Every form of the program, built as the program builds it and in the fonts it
// uses: each label's and button's text fits the place the form gives it.
#include "About.h"
#include "AddEditClientTherapyQue.h"
#include "AddNewClientDialog.h"
#include "DownloadDBUpdate.h"
#include "ExportToFlashDrive.h"
#include "ExportToWaveFile.h"
#include "FormFonts.h"
#include "MainWindow.h"
#include "RemoveParvexTMX.h"
#include "RestoreFromBackup.h"
#include "Settings.h"
#include "TransferProgress.h"
#include "addEditTherapyList.h"
#include "appointment.h"
#include "feedback.h"

#include "ChildWidget.h"
#include "FakeCameras.h"
#include "FakeFileDialogs.h"
#include "FakeMountedVolumes.h"
#include "WindowEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).size(Qt::TextShowMnemonic, text).width();
}

// The room the style leaves for a button's label, and what its text and icon
// need of it.
bool buttonFits(QAbstractButton *button, int *needed, int *room)
{
    if (auto *push = qobject_cast<QPushButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        *room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
        *needed = textWidth(push->font(), push->text());
        if (!push->icon().isNull())
            *needed += push->iconSize().width() + 4;
        return *needed <= *room;
    }
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto element = qobject_cast<QCheckBox *>(button) ? QStyle::SE_CheckBoxContents
                                                               : QStyle::SE_RadioButtonContents;
        *room = button->style()->subElementRect(element, &option, button).width();
        *needed = textWidth(button->font(), button->text());
        return *needed <= *room;
    }
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return true;
        QStyleOptionToolButton option;
        option.initFrom(tool);
        // What the style puts around the label: borders, padding, margins.
        const QSize probe(100, 20);
        const QSize around =
            tool->style()->sizeFromContents(QStyle::CT_ToolButton, &option, probe, tool) - probe;
        const QSize contents = tool->size() - around;
        *room = contents.width();
        *needed = textWidth(tool->font(), tool->text());
        // The icon is drawn no taller than the room inside the button.
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            *needed += qMin(tool->iconSize().width(), contents.height()) + 4;
        return *needed <= *room;
    }
    return true;
}

bool labelFits(QLabel *label, int *needed, int *room)
{
    if (label->wordWrap()) {
        *room = label->height();
        *needed = label->heightForWidth(label->width());
    } else {
        *room = label->width();
        *needed = label->sizeHint().width();
    }
    return *needed <= *room;
}

// "objectName: text (needs N of M px)" for every text shown now that does
// not fit its place.
void collectClipped(QWidget &form, QStringList *clipped)
{
    auto report = [&](QWidget *w, const QString &text, int needed, int room) {
        const QString line = QStringLiteral("%1: \"%2\" (needs %3 of %4 px)")
                                 .arg(w->objectName(), text)
                                 .arg(needed)
                                 .arg(room);
        if (!clipped->contains(line))
            *clipped << line;
    };
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&form))
            continue;
        int needed = 0;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || label->pixmap(Qt::ReturnByValue).width() > 0)
                continue;
            if (!labelFits(label, &needed, &room))
                report(label, label->text(), needed, room);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            if (!buttonFits(button, &needed, &room))
                report(button, button->text(), needed, room);
        }
    }
}

// Lays out what changed since the last pass, as the event loop would.
void settle(QWidget &form)
{
    QApplication::processEvents();
    for (QLayout *layout : form.findChildren<QLayout *>())
        layout->activate();
    QApplication::processEvents();
}

// The form shown, with every page of its stacks laid out in turn.
QStringList clippedTexts(QWidget &form)
{
    // Shown at the size the form gives, not squeezed onto the small screen
    // of the offscreen platform.
    // A window that opens maximised gets a common small desktop screen.
    const QSize size = form.isMaximized() ? QSize(1366, 768) : form.size();
    form.setWindowState(form.windowState() & ~Qt::WindowMaximized);
    form.show();
    form.resize(size);
    settle(form);
    QStringList clipped;
    collectClipped(form, &clipped);
    for (QStackedWidget *stack : form.findChildren<QStackedWidget *>()) {
        const int shown = stack->currentIndex();
        for (int page = 0; page < stack->count(); ++page) {
            stack->setCurrentIndex(page);
            settle(form);
            collectClipped(form, &clipped);
        }
        stack->setCurrentIndex(shown);
    }
    return clipped;
}

using Maker = std::function<std::unique_ptr<QWidget>()>;
using Filler = std::function<void(QWidget &)>;

template <class T> void setText(QWidget &form, const QString &name, const QString &text)
{
    child<T>(form, name)->setText(text);
}

} // namespace

Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Filler)

class TestFormTexts : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowEnvironment> environment;
    std::unique_ptr<FakeCameras> cameras;
    std::unique_ptr<FakeFileDialogs> fileDialogs;
    std::unique_ptr<FakeMountedVolumes> volumes;

private Q_SLOTS:
    void initTestCase()
    {
        FormFonts::install();
        environment = std::make_unique<WindowEnvironment>();
        environment->writeDefaultSettingsWith({});
        cameras = std::make_unique<FakeCameras>();
        fileDialogs = std::make_unique<FakeFileDialogs>();
        volumes = std::make_unique<FakeMountedVolumes>();
    }

    void cleanupTestCase()
    {
        volumes.reset();
        fileDialogs.reset();
        cameras.reset();
        environment.reset();
    }

    // The forms name families this machine does not have; what stands in for
    // them is installed with the rest.
    void replacementIsInstalled()
    {
        QFont font(QStringLiteral("Segoe UI"));
        font.setPixelSize(12);
        const QString used = QFontInfo(font).family();
        if (used != QStringLiteral("Segoe UI"))
            QCOMPARE(used, FormFonts::replacement());
    }

    void textsFitTheirPlaces_data()
    {
        QTest::addColumn<Maker>("make");
        // Texts the code puts in after construction, the longest it uses.
        QTest::addColumn<Filler>("fill");
        const Filler nothing = [](QWidget &) {};

        QTest::newRow("main window")
            << Maker([] { return std::make_unique<MainWindow>(); }) << nothing;
        QTest::newRow("client dialog, add")
            << Maker([] { return std::make_unique<AddNewClientDialog>(QString()); }) << nothing;
        QTest::newRow("client dialog, edit")
            << Maker([] { return std::make_unique<AddNewClientDialog>(QString()); })
            << Filler([](QWidget &form) {
                   setText<QPushButton>(form, "pushButton_2", "Update Client");
                   setText<QLabel>(form, "MainHeaderLabel", "Edit Client Profile");
               });
        QTest::newRow("appointments")
            << Maker([] { return std::make_unique<appointment>(); }) << nothing;
        QTest::newRow("snapshot restore")
            << Maker([] { return std::make_unique<RestoreFromBackup>(); }) << nothing;
        QTest::newRow("therapy editor, add")
            << Maker([] { return std::make_unique<addEditTherapyList>(QString()); }) << nothing;
        QTest::newRow("therapy editor, edit")
            << Maker([] { return std::make_unique<addEditTherapyList>(QString()); })
            << Filler([](QWidget &form) {
                   setText<QLabel>(form, "MainHeaderLabel", "Edit Current Therapy");
               });
        QTest::newRow("client queue")
            << Maker([] { return std::make_unique<AddEditClientTherapyQue>("1", "Ann Lee"); })
            << nothing;
        QTest::newRow("export, client") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "", "Ann Lee", "",
                                                      WaveExportMode::ClientQueue, 0, 0);
        }) << nothing;
        QTest::newRow("export, therapy") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "C0001", "Test Tone", "",
                                                      WaveExportMode::LibraryTherapy, 0, 0);
        }) << nothing;
        // The red notice that a batch export stops after the current client.
        QTest::newRow("export, batch cancelled") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "", "Ann Lee", "",
                                                      WaveExportMode::BatchClient, 20, 9);
        }) << Filler([](QWidget &form) {
            static_cast<ExportToWaveFile &>(form).on_button_Cancel_clicked();
        });
        QTest::newRow("flash storage") << Maker([] {
            return std::make_unique<ExportToFlashDrive>("Ann Lee", FlashDriveMode::ClientFiles);
        }) << nothing;
        QTest::newRow("settings") << Maker([] { return std::make_unique<Settings>(); }) << nothing;
        QTest::newRow("about") << Maker([] { return std::make_unique<About>(); }) << nothing;
        QTest::newRow("installer download") << Maker([] {
            return std::make_unique<DownloadDBUpdate>();
        }) << Filler([](QWidget &form) {
            setText<QLabel>(form, "Label_Percentage", TransferProgress::percentText(100, 100));
        });
        QTest::newRow("feedback") << Maker([] { return std::make_unique<feedback>(); }) << nothing;
        QTest::newRow("removal tool")
            << Maker([] { return std::make_unique<RemoveParvexTMX>(); }) << nothing;
    }

    void textsFitTheirPlaces()
    {
        QFETCH(Maker, make);
        QFETCH(Filler, fill);
        std::unique_ptr<QWidget> form = make();
        fill(*form);
        const QStringList clipped = clippedTexts(*form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestFormTexts)
#include "test_formtexts.moc"
