#pragma once

#include <QString>

// The text of a PDF file as pdftotext reads it (poppler-utils), so tests
// check what a reader sees rather than trusting a file's size.
namespace PdfText {

// Empty when the file cannot be read (or pdftotext is missing).
QString of(const QString &path);

// The text line by line as laid out on the page, with its spacing: pdftotext
// gives each word's place, and a gap between words (or before a line's first
// word, from where the leftmost line starts) becomes as many spaces as it is times the
// line's narrowest gap. So a run of spaces shows only on a line that also
// has a single one. Empty when the file cannot be read.
QString laidOut(const QString &path);

} // namespace PdfText
