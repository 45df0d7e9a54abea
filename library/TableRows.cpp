/*
 * Fills and reads QTableWidgets as rows of read-only text cells, and ties a header's sort
 * indicator to sorting. Every cell is made by textItem, so none can be edited in place. When
 * reading, a missing item counts as an empty text. Rows keep the order they were appended in,
 * because only a header click calls sortItems.
 */
#include "TableRows.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

QTableWidgetItem *textItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Only the editable flag is cleared, so the item stays selectable and enabled.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

namespace TableRows {

int append(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        table->setItem(row, column, textItem(cells.at(column)));
    }
    return row;
}

void appendAll(QTableWidget *table, const QVector<QStringList> &rows)
{
    // The caller's updates setting is restored afterwards, so a table that was already frozen
    // stays frozen.
    const bool updates = table->updatesEnabled();
    table->setUpdatesEnabled(false);
    const int first = table->rowCount();
    // Setting the row count once creates every new row in one step instead of one insert per row.
    table->setRowCount(first + rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &cells = rows.at(i);
        for (int column = 0; column < cells.size(); ++column) {
            table->setItem(first + i, column, textItem(cells.at(column)));
        }
    }
    table->setUpdatesEnabled(updates);
}

QStringList cells(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

QStringList column(const QTableWidget *table, int column)
{
    QStringList texts;
    texts.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

void sortOnHeaderClick(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    table->setSortingEnabled(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // No indicator until the user asks: the rows keep the order they came in.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, table,
                     [table](int section, Qt::SortOrder order) {
                         // Section -1, the cleared indicator, sorts nothing, so the rows keep the
                         // order they arrived in.
                         if (section >= 0)
                             table->sortItems(section, order);
                     });
}

} // namespace TableRows
