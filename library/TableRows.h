#pragma once

#include <QStringList>
#include <QVector>

class QTableWidget;

// Filling and sorting the dialogs' tables. Sorting stays off in the view, so
// appending a row never moves it while its cells are set; a click on a column
// header sorts the rows by that column's text instead, a further click on the
// same header reversing the order.
namespace TableRows {

// Appends one row at the bottom with the cells set together, as read-only
// text items. Returns the new row's index.
int append(QTableWidget *table, const QStringList &cells);

// Appends many rows at once, each row's cells set together, in the order
// given; much faster than appending one by one for a whole library.
void appendAll(QTableWidget *table, const QVector<QStringList> &rows);

// The cells of a row as texts (an empty text for a missing item).
QStringList cells(const QTableWidget *table, int row);

// The texts of one column, top to bottom.
QStringList column(const QTableWidget *table, int column);

// Lets a header click sort the table by that column.
void sortOnHeaderClick(QTableWidget *table);

} // namespace TableRows
