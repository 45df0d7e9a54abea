#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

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

// The resolution a printer set to screen resolution prints at (the screen's
// logical dots per inch), and the one it prints at when set to high
// resolution. GUI thread.
int screenResolution();
constexpr int HighResolution = 1200;

// Prints html as a PDF into out, which must be open for writing, at the given
// resolution (dots per inch, the caller's choice; paper and margins are set
// here). Nothing is opened by name: out is where the bytes go, and whether
// each write reached its file is for out to tell. True only when the whole
// document was handed to out.
bool print(QIODevice &out, int resolution, const QString &html,
           const Observer &observer = Observer());

// The same for a document given in parts, printed as one. Each part is
// complete HTML of its own (no tag or format carries over from the part
// before it) and begins a new paragraph. A long document given in parts can
// stop, and reports progress, between parts while it is read and laid out,
// which for a large document takes longer than printing its pages.
bool print(QIODevice &out, int resolution, const QStringList &htmlParts,
           const Observer &observer = Observer());

} // namespace RichTextPdf
