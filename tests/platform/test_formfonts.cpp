// The families the forms name, where this machine lacks them: the stand-in
// draws every weight the forms mean, so texts styled "semibold" look bold
// wherever they are, as on the desktop the forms were drawn on.
#include "FormFonts.h"
#include "RenamedFace.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString Text = QStringLiteral("Frequency Runtime 00:12:59");

// The widget of the given kind with the text, the style sheet and a fixed
// size, drawn.
QImage drawn(const QString &kind, const QString &styleSheet)
{
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("label"))
        widget = std::make_unique<QLabel>(Text);
    else if (kind == QLatin1String("push button"))
        widget = std::make_unique<QPushButton>(Text);
    else {
        auto tool = std::make_unique<QToolButton>();
        tool->setText(Text);
        widget = std::move(tool);
    }
    widget->setStyleSheet(styleSheet);
    widget->resize(320, 44);
    return widget->grab().toImage();
}

} // namespace

class TestFormFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FormFonts::install(); }

    // The bold face under another name: the same glyphs and widths.
    void renamedFaceKeepsTheFace()
    {
        QFont bold(FormFonts::replacement());
        bold.setWeight(QFont::Bold);
        bold.setPixelSize(18);
        const QRawFont face = QRawFont::fromFont(bold);
        QCOMPARE(face.familyName(), FormFonts::replacement());

        const QRawFont renamed(RenamedFace::fontFile(face, QStringLiteral("Test Alias")), 18);
        QVERIFY(renamed.isValid());
        QCOMPARE(renamed.familyName(), QStringLiteral("Test Alias"));
        QCOMPARE(renamed.styleName(), face.styleName());
        QCOMPARE(renamed.weight(), face.weight());
        const QVector<quint32> glyphs = face.glyphIndexesForString(Text);
        QCOMPARE(renamed.glyphIndexesForString(Text), glyphs);
        QCOMPARE(renamed.advancesForGlyphIndexes(glyphs), face.advancesForGlyphIndexes(glyphs));
        QCOMPARE(renamed.pathForGlyph(glyphs.first()), face.pathForGlyph(glyphs.first()));
    }

    // What the two channel panels and the buttons name: a semibold family at
    // normal weight, in any spelling, draws as the bold family with "bold".
    void semiboldDrawsAsBold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("semibold");
        QTest::addColumn<QString>("bold");
        QTest::newRow("label") << "label"
                               << "color: black; font: 18px \"Segoe UI semibold\";"
                               << "color: black; font: bold 18px \"Segoe UI bold\";";
        QTest::newRow("label, other spelling")
            << "label"
            << "color: black; font: 18px \"Segoe UI SemiBold\";"
            << "color: black; font: bold 18px \"Segoe UI bold\";";
        QTest::newRow("push button")
            << "push button"
            << "QPushButton { padding: 10px; font: 13px 'Segoe UI semibold'; }"
            << "QPushButton { padding: 10px; font: bold 13px 'Segoe UI bold'; }";
        QTest::newRow("tool button")
            << "tool button"
            << "QToolButton { padding: 10px; font: 12px \"Segoe UI semibold\"; }"
            << "QToolButton { padding: 10px; font: bold 12px \"Segoe UI\"; }";
    }

    void semiboldDrawsAsBold()
    {
        if (QFontDatabase().hasFamily(QStringLiteral("Segoe UI")))
            QSKIP("the forms' own fonts are installed here");
        QFETCH(QString, kind);
        QFETCH(QString, semibold);
        QFETCH(QString, bold);
        QCOMPARE(drawn(kind, semibold), drawn(kind, bold));
        // Not everything draws alike: the regular face differs.
        QString regular = semibold;
        regular.replace(QStringLiteral(" semibold"), QString(), Qt::CaseInsensitive);
        QVERIFY(drawn(kind, regular) != drawn(kind, bold));
    }
};

QTEST_MAIN(TestFormFonts)
#include "test_formfonts.moc"
