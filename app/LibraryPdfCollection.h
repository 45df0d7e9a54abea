#pragma once

#include "TherapyList.h"

#include <QString>
#include <QVector>

#include <optional>

class QWidget;

// The first half of "Export DOZU to PDF": walks every therapy of the list
// (rows a search hides included) in list order and gathers each into
// the HTML the PDF is printed from, on the GUI thread, behind a window-modal
// progress dialog whose button cancels the collection.
//
// Each therapy's description and frequencies are read from the library by
// its DOCID, so a block can never carry the details the library page happened
// to show for another row.
class LibraryPdfCollection
{
public:
    // The whole document, or nothing when the user cancelled.
    static std::optional<QString> collect(const QVector<TherapyListRow> &list, QWidget *window);
};
