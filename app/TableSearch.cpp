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
    const bool updates = table->updatesEnabled();
    table->setUpdatesEnabled(false);
    for (int row = 0; row < table->rowCount(); ++row) {
        const bool hide = !rowMatches(table, row, text, firstColumn, lastColumn);
        if (table->isRowHidden(row) != hide)
            table->setRowHidden(row, hide);
    }
    table->setUpdatesEnabled(updates);
}

} // namespace TableSearch
