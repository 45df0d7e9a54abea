#pragma once

#include <QString>

class QTableWidget;

// The search of the main window's tables: a row stays shown when the text
// occurs, ignoring case, in at least one of the text items of the searched
// columns, and is hidden otherwise. An empty text occurs in every cell, so it
// shows every row. Columns outside the range (ids, cell widgets) never match.
//
// The actions of both tables work on the current row, so the current row is
// always one the user can see, or none.
namespace TableSearch {

bool rowMatches(const QTableWidget *table, int row, const QString &text, int firstColumn,
                int lastColumn);

// Shows or hides every row. Only rows whose state changes are touched, and
// the table repaints once at the end, so a keystroke over thousands of rows
// stays quick. A current row that the search hides is no longer current.
void apply(QTableWidget *table, const QString &text, int firstColumn, int lastColumn);

// The current row when the user can see it; -1 when no row is current or
// the search hides it. The actions of both tables act on this row only.
int currentShownRow(const QTableWidget *table);

// The text of a cell; empty when the cell has no item.
QString itemText(const QTableWidget *table, int row, int column);

// The first row (or column) the user can see; -1 when there is none.
int firstShownRow(const QTableWidget *table);
int firstShownColumn(const QTableWidget *table);

// Makes row current through the first shown column; -1 leaves no row
// current. Both tables hide their id column 0, and a current cell in a hidden
// column can neither be scrolled to nor left with the arrow keys.
void makeCurrent(QTableWidget *table, int row);

} // namespace TableSearch
