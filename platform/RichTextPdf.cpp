#include "RichTextPdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QVector>

namespace {

// Margin around the text on every page and the place of the page number, as
// rich text is usually printed: 2 cm, the number at the bottom right.
constexpr qreal TextMarginCm = 2.0;
// Lengths in a text document's formats are in units of 1/96 inch; the layout
// scales them to the device it lays out for.
constexpr qreal DocumentDpi = 96.0;

// A text document that finds the program's own pictures ("qrc:/assets/...")
// in the resource bundle. A plain document looks for them on disk only and
// draws a broken-file mark in their place.
class BundledPicturesDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("qrc")) {
            const QImage picture(QLatin1Char(':') + name.path());
            if (!picture.isNull())
                return picture;
        }
        return QTextDocument::loadResource(type, name);
    }
};

void drawPage(QPainter &painter, QTextDocument &doc, int index, const QRectF &body)
{
    painter.save();
    painter.translate(0, -index * body.height());
    const QRectF view(0, index * body.height(), body.width(), body.height());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();

    const QFont font(doc.defaultFont(), painter.device());
    const QFontMetricsF metrics(font, painter.device());
    const qreal dpiX = painter.device()->logicalDpiX();
    const qreal dpiY = painter.device()->logicalDpiY();
    const QString number = QString::number(index + 1);
    const QPointF at(body.width() - TextMarginCm / 2.54 * dpiX - metrics.horizontalAdvance(number),
                     body.height() - TextMarginCm / 2.54 * dpiY + metrics.ascent() +
                         5 * dpiY / 72.0);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(at, number);
}

} // namespace

namespace RichTextPdf {

int screenResolution()
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    return printer.resolution();
}

bool print(QIODevice &out, int resolution, const QString &html, const Observer &observer)
{
    return print(out, resolution, QStringList{html}, observer);
}

bool print(QIODevice &out, int resolution, const QStringList &htmlParts, const Observer &observer)
{
    const auto stopping = [&observer] {
        return observer.stopRequested && observer.stopRequested();
    };

    QPdfWriter printer(&out);
    printer.setResolution(resolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Point);

    const int partCount = htmlParts.size();
    const int stepCount = 2 * partCount;
    const auto prepared = [&observer, stepCount](int stepsDone) {
        if (observer.prepared)
            observer.prepared(stepsDone, stepCount);
    };

    BundledPicturesDocument doc;
    // Letter by letter: the PDF keeps a ligature (the "ti" or "fi" many fonts
    // draw as one glyph) as that glyph alone, and readers then find, copy and
    // search the word without those letters ("Calibra on"). Every text's
    // font takes this from the document's unless it sets its own.
    QFont lettered = doc.defaultFont();
    lettered.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(lettered);
    // Lay the text out for the printer, so fonts and page breaks match it.
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setHtml(htmlParts.value(0));
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setMargin(TextMarginCm / 2.54 * DocumentDpi);
    doc.rootFrame()->setFrameFormat(frame);
    const QRectF body(0, 0, printer.width(), printer.height());
    doc.setPageSize(body.size());
    prepared(1);

    // Where each part ends, to lay the document out part by part below.
    QVector<int> partEnds{doc.characterCount()};
    QTextCursor end(&doc);
    for (int i = 1; i < partCount; ++i) {
        if (stopping())
            return false;
        // Read on its own, then appended as a paragraph that keeps the
        // part's first paragraph format (a fragment would merge it into the
        // document's last paragraph).
        BundledPicturesDocument part;
        part.setHtml(htmlParts.at(i));
        end.movePosition(QTextCursor::End);
        end.insertBlock(part.begin().blockFormat(), part.begin().charFormat());
        end.insertFragment(QTextDocumentFragment(&part));
        partEnds.append(doc.characterCount());
        prepared(i + 1);
    }
    // The layout follows the text lazily; asking for a part's last paragraph
    // lays the document out up to there.
    for (int i = 0; i < partCount; ++i) {
        if (stopping())
            return false;
        doc.documentLayout()->blockBoundingRect(doc.findBlock(partEnds.at(i) - 1));
        prepared(partCount + i + 1);
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return false; // out is not open for writing
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (stopping() || (i > 0 && !printer.newPage())) {
            painter.end();
            return false;
        }
        drawPage(painter, doc, i, body);
        if (observer.pagePrinted)
            observer.pagePrinted(i + 1, pages);
    }
    // The engine writes the rest of the document as it ends.
    return painter.end();
}

} // namespace RichTextPdf
