// Every form of the program, built as the program builds it and in the fonts it
// uses: each text (labels, buttons, table headers, text views, the widgets the
// client table puts in its rows) fits the place the form gives it, lies inside
// the widgets that hold it and is not covered by another widget.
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
#include "HttpServer.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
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

// A paint device that draws nothing and keeps the font of the text drawn on it.
class TextFontRecorder : public QPaintDevice
{
public:
    explicit TextFontRecorder(const QWidget *like) : like(like) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    QFont font() const { return engine.font; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // The widget's resolution, so point sizes turn into the same pixels.
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 10000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 10000 * 254 / (10 * like->logicalDpiX());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
            return like->logicalDpiX();
        case PdmDpiY:
            return like->logicalDpiY();
        case PdmPhysicalDpiX:
            return like->physicalDpiX();
        case PdmPhysicalDpiY:
            return like->physicalDpiY();
        case PdmDevicePixelRatio:
            return like->devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            return int(like->devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine
    {
        // Every feature, so the painter hands text over as text, not paths.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // Shapes are left undrawn (the defaults turn each kind into another).
        void drawRects(const QRect *, int) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawEllipse(const QRect &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPoints(const QPoint *, int) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &,
                       Qt::ImageConversionFlags) override
        {
        }
        void drawTextItem(const QPointF &, const QTextItem &item) override { font = item.font(); }
        Type type() const override { return User; }
        QFont font;
    };
    const QWidget *like;
    mutable Engine engine;
};

// Whether a column's title fits its section: in the font the style draws it
// with (a style sheet's section font is not the header's own), in the room
// the section leaves beside the sort mark where the header can show one.
bool headerFits(QHeaderView *header, int section, int *needed, int *room)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.rect = QRect(0, 0, header->sectionSize(section), header->height());
    option.section = section;
    option.text = header->model()->headerData(section, Qt::Horizontal).toString();
    option.textAlignment = header->defaultAlignment();
    if (header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;

    TextFontRecorder recorder(header);
    {
        QPainter painter(&recorder);
        painter.setFont(header->font());
        header->style()->drawControl(QStyle::CE_Header, &option, &painter, header);
    }
    QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        const QRect arrow =
            header->style()->subElementRect(QStyle::SE_HeaderArrow, &option, header);
        if (arrow.intersects(label))
            label.setRight(arrow.left() - 1);
    }
    *needed = QFontMetrics(recorder.font()).horizontalAdvance(option.text);
    *room = label.width();
    return *needed <= *room;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The text a widget shows, or nothing when it shows none: labels, buttons
// and the text views (whose content comes later, e.g. a change log, so their
// whole view counts).
QString shownText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->pixmap(Qt::ReturnByValue).width() > 0 ? QString() : label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *edit = qobject_cast<QTextEdit *>(w))
        return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
    return QString();
}

// Where the text is drawn, in the widget's own coordinates: a label's text
// where its alignment puts it, a button whole (its frame is part of it), a
// text view's whole view.
QRect textArea(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QRect contents = label->contentsRect();
        const QSize around = label->size() - contents.size();
        QSize text = label->sizeHint() - around;
        if (label->wordWrap())
            text.setHeight(label->heightForWidth(label->width()) - around.height());
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                   text.boundedTo(contents.size()), contents);
    }
    if (auto *view = qobject_cast<QAbstractScrollArea *>(w))
        return view->viewport()->geometry();
    return w->rect();
}

// The part of rect (in w's coordinates) that w's ancestors up to form leave
// visible, in form's coordinates.
QRect visiblePart(QWidget *w, QRect rect, QWidget *form)
{
    for (; w && w != form; w = w->parentWidget()) {
        rect = rect.translated(w->pos()) & w->parentWidget()->rect();
    }
    return rect;
}

// Whether a widget draws something over what lies below it.
bool paints(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return !label->text().isEmpty() || label->pixmap(Qt::ReturnByValue).width() > 0 ||
               !label->styleSheet().isEmpty();
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractScrollArea *>(w) ||
           qobject_cast<QLineEdit *>(w) || qobject_cast<QProgressBar *>(w) ||
           qobject_cast<QAbstractSlider *>(w) || qobject_cast<QComboBox *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTabBar *>(w);
}

// Whether upper is drawn after lower (both visible, neither holding the
// other): below their nearest common ancestor, the branch of upper comes
// later in the stacking order of its siblings.
bool drawnAbove(QWidget *upper, QWidget *lower)
{
    QVector<QWidget *> upperChain;
    for (QWidget *w = upper; w; w = w->parentWidget())
        upperChain.prepend(w);
    QVector<QWidget *> lowerChain;
    for (QWidget *w = lower; w; w = w->parentWidget())
        lowerChain.prepend(w);
    int depth = 0;
    while (depth < upperChain.size() && depth < lowerChain.size() &&
           upperChain.at(depth) == lowerChain.at(depth))
        ++depth;
    if (depth == 0 || depth == upperChain.size() || depth == lowerChain.size())
        return false; // one holds the other
    const QObjectList &siblings = upperChain.at(depth - 1)->children();
    return siblings.indexOf(upperChain.at(depth)) > siblings.indexOf(lowerChain.at(depth));
}

// Each text shown now that does not fit its place, one line each:
//   "objectName: text (needs N of M px)"             its widget is too small
//   "objectName: text (cut by P by N px)"            it sticks out of a widget holding it
//   "objectName: text (under P)"                     a widget drawn later covers it
//   "objectName: header text (needs N of M px)"      a table's column is too narrow
void collectClipped(QWidget &form, QStringList *clipped)
{
    auto report = [&](QWidget *w, const QString &text, const QString &why) {
        const QString line = QStringLiteral("%1: \"%2\" (%3)").arg(nameOf(w), text, why);
        if (!clipped->contains(line))
            *clipped << line;
    };
    auto needs = [](int needed, int room) {
        return QStringLiteral("needs %1 of %2 px").arg(needed).arg(room);
    };

    QVector<QWidget *> shown;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (w->isVisibleTo(&form) && !visiblePart(w, w->rect(), &form).isEmpty())
            shown << w;
    }

    for (QWidget *w : shown) {
        // Table headers: each column wide enough for its title and the sort mark.
        if (auto *header = qobject_cast<QHeaderView *>(w)) {
            if (header->orientation() != Qt::Horizontal)
                continue;
            for (int section = 0; section < header->count(); ++section) {
                const QString title =
                    header->model()->headerData(section, Qt::Horizontal).toString();
                if (header->isSectionHidden(section) || title.isEmpty())
                    continue;
                int needed = 0;
                int room = 0;
                if (!headerFits(header, section, &needed, &room))
                    report(header->parentWidget(), title, needs(needed, room));
            }
            continue;
        }

        const QString text = shownText(w);
        if (text.isEmpty())
            continue;
        int needed = 0;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!labelFits(label, &needed, &room))
                report(w, text, needs(needed, room));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!buttonFits(button, &needed, &room))
                report(w, text, needs(needed, room));
        }

        // Inside every widget that holds it, up to the form or to the view of
        // a scrolled table (whose rows scroll out of sight by design).
        QRect area = textArea(w);
        for (QWidget *inner = w; inner != &form; inner = inner->parentWidget()) {
            QWidget *outer = inner->parentWidget();
            if (auto *view = qobject_cast<QAbstractScrollArea *>(outer->parentWidget())) {
                if (view->viewport() == outer)
                    break;
            }
            area.translate(inner->pos());
            if (!outer->rect().contains(area)) {
                const QRect out = area.united(outer->rect());
                const int past = qMax(out.width() - outer->width(), out.height() - outer->height());
                report(w, text, QStringLiteral("cut by %1 by %2 px").arg(nameOf(outer)).arg(past));
                break;
            }
        }

        const QRect drawn = visiblePart(w, textArea(w), &form);
        for (QWidget *other : shown) {
            if (other == w || !paints(other) || !drawnAbove(other, w))
                continue;
            if (visiblePart(other, other->rect(), &form).intersects(drawn))
                report(w, text, QStringLiteral("under %1").arg(nameOf(other)));
        }
    }
}

// Lays out what changed since the last pass, as the event loop would. Nothing
// runs between this and the measuring, so a text that arrived meanwhile is
// measured in the place its layout gives it.
void settle(QWidget &form)
{
    for (int pass = 0; pass < 2; ++pass) {
        QApplication::processEvents();
        for (QLayout *layout : form.findChildren<QLayout *>())
            layout->activate();
    }
}

// The form shown, with every page of its stacks laid out in turn. A window
// that opens maximised is shown at the size of a common desktop screen;
// others at the size their form gives.
QStringList clippedTexts(QWidget &form, const QSize &screen)
{
    // Shown at the given size, not squeezed onto the small screen of the
    // offscreen platform.
    const QSize size = screen.isValid() ? screen : form.size();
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
    std::unique_ptr<HttpServer> server;
    std::unique_ptr<FakeCameras> cameras;
    std::unique_ptr<FakeFileDialogs> fileDialogs;
    std::unique_ptr<FakeMountedVolumes> volumes;

private Q_SLOTS:
    void initTestCase()
    {
        FormFonts::install();
        environment = std::make_unique<WindowEnvironment>();
        // The version check finds a newer version: the longest text of the
        // welcome page's update area, with the update button beside it.
        server = std::make_unique<HttpServer>();
        QVERIFY(server->listen());
        server->answer(QStringLiteral("/Software/Zelvan/update.txt"), "2.1");
        environment->writeDefaultSettingsWith({{"UpdateServer", server->address("")}});
        // Clients, so the client table has rows with their widgets.
        QVERIFY(ViewData::createClientDatabase());
        ViewData::Client first = ViewData::named("Alexandra", "Richardson");
        first.ContactNo = "+44 20 7946 0958";
        first.CurrentCity = "Wolverhampton";
        first.Rating = "3";
        first.Avatar = ViewData::photo(Qt::darkCyan, 160, 120);
        QVERIFY(ViewData::addClient(1, first));
        QVERIFY(ViewData::addClient(2, ViewData::named("Ann", "Lee")));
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
        server.reset();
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
        // The screen a window that opens maximised fills; invalid: the
        // form's own size.
        QTest::addColumn<QSize>("screen");
        const Filler nothing = [](QWidget &) {};
        const QSize formSize;
        const QSize small(1366, 768);
        const QSize wide(1440, 900);

        const Maker mainWindow = [] { return std::make_unique<MainWindow>(); };
        // The version check has answered: its text is in, laid out or not.
        const Filler updateFound = [](QWidget &form) {
            QTRY_VERIFY_WITH_TIMEOUT(
                child<QLabel>(form, "label_updateStatus")->text().startsWith("An update"), 30000);
        };
        QTest::newRow("main window") << mainWindow << updateFound << formSize;
        QTest::newRow("main window, 1366x768") << mainWindow << updateFound << small;
        QTest::newRow("main window, 1440x900") << mainWindow << updateFound << wide;
        QTest::newRow("client dialog, add")
            << Maker([] { return std::make_unique<AddNewClientDialog>(QString()); }) << nothing
            << formSize;
        QTest::newRow("client dialog, edit") << Maker([] {
            return std::make_unique<AddNewClientDialog>(QString());
        }) << Filler([](QWidget &form) {
            setText<QPushButton>(form, "pushButton_2", "Update Client");
            setText<QLabel>(form, "MainHeaderLabel", "Edit Client Profile");
        }) << formSize;
        QTest::newRow("appointments")
            << Maker([] { return std::make_unique<appointment>(); }) << nothing << formSize;
        QTest::newRow("snapshot restore")
            << Maker([] { return std::make_unique<RestoreFromBackup>(); }) << nothing << formSize;
        QTest::newRow("therapy editor, add")
            << Maker([] { return std::make_unique<addEditTherapyList>(QString()); }) << nothing
            << formSize;
        QTest::newRow("therapy editor, edit") << Maker([] {
            return std::make_unique<addEditTherapyList>(QString());
        }) << Filler([](QWidget &form) {
            setText<QLabel>(form, "MainHeaderLabel", "Edit Current Therapy");
        }) << formSize;
        // Opens maximised: narrow layout below 1400 px, wide from there.
        const Maker clientQueue = [] {
            return std::make_unique<AddEditClientTherapyQue>("1", "Ann Lee");
        };
        QTest::newRow("client queue, 1366x768") << clientQueue << nothing << small;
        QTest::newRow("client queue, 1440x900") << clientQueue << nothing << wide;
        QTest::newRow("export, client") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "", "Ann Lee", "",
                                                      WaveExportMode::ClientQueue, 0, 0);
        }) << nothing << formSize;
        QTest::newRow("export, therapy") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "C0001", "Test Tone", "",
                                                      WaveExportMode::LibraryTherapy, 0, 0);
        }) << nothing << formSize;
        // The red notice that a batch export stops after the current client.
        QTest::newRow("export, batch cancelled") << Maker([] {
            return std::make_unique<ExportToWaveFile>("1", "", "Ann Lee", "",
                                                      WaveExportMode::BatchClient, 20, 9);
        }) << Filler([](QWidget &form) {
            static_cast<ExportToWaveFile &>(form).on_button_Cancel_clicked();
        }) << formSize;
        QTest::newRow("flash storage") << Maker([] {
            return std::make_unique<ExportToFlashDrive>("Ann Lee", FlashDriveMode::ClientFiles);
        }) << nothing << formSize;
        QTest::newRow("settings") << Maker([] { return std::make_unique<Settings>(); }) << nothing
                                  << formSize;
        QTest::newRow("about") << Maker([] { return std::make_unique<About>(); }) << nothing
                               << formSize;
        QTest::newRow("installer download") << Maker([] {
            return std::make_unique<DownloadDBUpdate>();
        }) << Filler([](QWidget &form) {
            setText<QLabel>(form, "Label_Percentage", TransferProgress::percentText(100, 100));
        }) << formSize;
        QTest::newRow("feedback") << Maker([] { return std::make_unique<feedback>(); }) << nothing
                                  << formSize;
        QTest::newRow("removal tool")
            << Maker([] { return std::make_unique<RemoveParvexTMX>(); }) << nothing << formSize;
    }

    void textsFitTheirPlaces()
    {
        QFETCH(Maker, make);
        QFETCH(Filler, fill);
        QFETCH(QSize, screen);
        std::unique_ptr<QWidget> form = make();
        fill(*form);
        if (QTest::currentTestFailed())
            return;
        const QStringList clipped = clippedTexts(*form, screen);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestFormTexts)
#include "test_formtexts.moc"
