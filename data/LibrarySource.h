#pragma once

#include "LibraryDatabase.h"

#include <QString>
#include <QVector>

// The text source of the shipped library (data/library.txt): one therapy per
// block, see the head of that file for the format.
namespace LibrarySource {

// Parses the whole source. On the first fault returns false with
// "line N: what is wrong" in error, and the therapies read so far.
bool parse(const QString &text, QVector<LibraryDatabase::Therapy> &therapies, QString &error);

// Writes the therapies into a new library file at path (schema included), all
// in one transaction. An existing file at path is replaced only once the new
// one is complete.
bool write(const QVector<LibraryDatabase::Therapy> &therapies, const QString &path, QString &error);

} // namespace LibrarySource
