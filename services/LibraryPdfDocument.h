#pragma once

#include "Database.h"
#include "ProgramFolder.h"
#include "TherapyList.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

// One therapy as the library PDF prints it: the row of the library list and
// the details (description, frequencies in order).
struct LibraryPdfTherapy
{
    TherapyListRow listed;
    QString description; // as stored: printed as typed, never read as markup
    QStringList frequencies;
};

// The HTML text the library PDF is printed from: the logo and headings, then
// one block per therapy in list order.
//
// Every value is put in as text: a name such as "Alpha < Beta" or "R&D", or a
// description that looks like markup ("<font size=7>RED</font>"), is printed
// as typed, as the library page and the editor show it, instead of being read
// as markup, which would hide text or swallow the therapies after it. Its
// line breaks and runs of spaces are kept too, which rich text would fold.
class LibraryPdfDocument
{
public:
    static QString therapyBlock(const LibraryPdfTherapy &therapy);
    // The whole document around the concatenated blocks.
    static QString wrap(const QString &blocks);

    void append(const LibraryPdfTherapy &therapy)
    {
        blocks += therapyBlock(therapy);
        ++therapies;
    }
    int count() const { return therapies; }
    QString html() const { return wrap(blocks); }

private:
    QString blocks;
    int therapies = 0;
};

// Reads each therapy's description and frequencies straight from the library
// file by DOCID, for the collection that precedes the PDF. The collection
// walks the library list (tableTherapyList) in order and, per row:
//     LibraryPdfTherapy t{row};
//     reader.read(t);            // false: this therapy's details are unreadable
//     document.append(t);
// A therapy whose details cannot be read gets an empty description and no
// frequencies, never those of the therapy before it.
//
// The library stays open on a connection of its own ("LibraryPdfDetails")
// for the reader's lifetime, so other work on the default connection during
// the collection does not close it.
class LibraryDetailReader
{
public:
    explicit LibraryDetailReader(const QString &libraryPath = ProgramFolder::libraryPath());

    // Whether the library could be opened and its statements prepared.
    bool isReady() const { return prepared; }
    // The reason of the failed open or of the latest failed read.
    QString lastError() const { return error; }
    // Fills therapy.description and therapy.frequencies for its DOCID.
    bool read(LibraryPdfTherapy &therapy);

private:
    Database db; // before the queries, so they go first
    QSqlQuery description;
    QSqlQuery frequencies;
    QString error;
    bool prepared = false;
};
