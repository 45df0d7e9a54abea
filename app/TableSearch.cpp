/*
 * Hides the rows of a QTableWidget whose searched columns lack a text, and keeps the current row
 * among the visible ones. apply tests each row with rowMatches and then drops a hidden current row
 * through makeCurrent, which places the current cell on firstShownColumn.
 */
#include "TableSearch.h"

#include <QTableWidget>

namespace TableSearch {

bool rowMatches(const QTableWidget *table, int row, const QString &text, int firstColumn,
                int lastColumn)
{
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        if (item && item->text().contains(text, Qt::CaseInsensitive))
            return true;
    }
    // A row without items (an empty cell) still holds the empty text.
    return text.isEmpty();
}

void apply(QTableWidget *table, const QString &text, int firstColumn, int lastColumn)
{
    // The caller's update state is put back at the end rather than forced on, so an apply inside a
    // caller's own batch of changes does not repaint early.
    const bool updates = table->updatesEnabled();
    table->setUpdatesEnabled(false);
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool hide = !rowMatches(table, row, text, firstColumn, lastColumn);
        if (table->isRowHidden(row) != hide)
            table->setRowHidden(row, hide);
    }
    // Checked after the loop: if row 4 is current and "x" does not occur in it, row 4 becomes
    // hidden and the table is left with no current row.
    const int current = table->currentRow();
    if (current >= 0 && table->isRowHidden(current))
        makeCurrent(table, -1);
    table->setUpdatesEnabled(updates);
}

int currentShownRow(const QTableWidget *table)
{
    const QModelIndex current = table->currentIndex();
    if (!current.isValid() || table->isRowHidden(current.row()))
        return -1;
    return current.row();
}

QString itemText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

int firstShownRow(const QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            return row;
    }
    return -1;
}

int firstShownColumn(const QTableWidget *table)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            return column;
    }
    return -1;
}

void makeCurrent(QTableWidget *table, int row)
{
    const int column = firstShownColumn(table);
    // A row outside the table, and a table whose every column is hidden, both clear the current
    // index and the selection instead of setting a cell.
    if (row < 0 || row >= table->rowCount() || column < 0) {
        table->setCurrentIndex(QModelIndex());
        table->clearSelection();
        return;
    }
    table->setCurrentCell(row, column);
}

} // namespace TableSearch
