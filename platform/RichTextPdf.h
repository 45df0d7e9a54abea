#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

// Prints rich text (HTML) to a PDF file the way a text document prints
// itself: A4, the document laid out for the printer, a 2 cm margin around the
// text and the page number at the bottom right; but one page at a time, so
// that a long print can report progress and stop between pages.
namespace RichTextPdf {

struct Observer
{
    // Asked before each part is read, each part is laid out and each page is
    // printed; true ends the print there (the file is then incomplete and the
    // print reports failure).
    std::function<bool()> stopRequested;
    // Told after each part is read and after each part is laid out, before
    // the first page: steps done of the steps there are (twice the parts).
    std::function<void(int stepsDone, int stepCount)> prepared;
    // Told after each page.
    std::function<void(int pagesPrinted, int pageCount)> pagePrinted;
};

// Prints html into the PDF file at path with printer (its resolution is the
// caller's choice; format, paper, margins and file are set here). True only
// when the whole document is in the file; the file is left as it is either
// way, a partial one included.
bool print(QPrinter &printer, const QString &html, const QString &path,
           const Observer &observer = Observer());

// The same for a document given in parts, printed as one. Each part is
// complete HTML of its own (no tag or format carries over from the part
// before it) and begins a new paragraph. A long document given in parts can
// stop, and reports progress, between parts while it is read and laid out,
// which for a large document takes longer than printing its pages.
bool print(QPrinter &printer, const QStringList &htmlParts, const QString &path,
           const Observer &observer = Observer());

} // namespace RichTextPdf
