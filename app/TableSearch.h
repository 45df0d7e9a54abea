#pragma once

#include <QString>

class QTableWidget;

// The search of the main window's tables: a row stays shown when the text
// occurs, ignoring case, in at least one of the text items of the searched
// columns, and is hidden otherwise. An empty text occurs in every cell, so it
// shows every row. Columns outside the range (ids, cell widgets) never match.
namespace TableSearch {

bool rowMatches(const QTableWidget *table, int row, const QString &text, int firstColumn,
                int lastColumn);

// Shows or hides every row. Only rows whose state changes are touched, and
// the table repaints once at the end, so a keystroke over thousands of rows
// stays quick.
void apply(QTableWidget *table, const QString &text, int firstColumn, int lastColumn);

} // namespace TableSearch
