#pragma once

#include <QString>

// The text of a PDF file as pdftotext reads it (poppler-utils), so tests
// check what a reader sees rather than trusting a file's size.
namespace PdfText {

// Empty when the file cannot be read (or pdftotext is missing).
QString of(const QString &path);

} // namespace PdfText
