/*
 * Drives the therapy page's widgets: the list table, its search field, the description and the
 * frequency table. fill appends to the table and to the rows vector in the same order, so
 * currentTherapy can use the current shown row's index directly into rows; clear empties both
 * together. Details are not read here. searchFor emits detailsWanted, the window reads the library
 * and hands the result to showDetails, which appends to the frequency table, so clearSteps has to
 * come before it. The context menu emits editRequested or exportRequested, or opens a web lookup
 * for the current row's names.
 */
#include "LibraryView.h"

#include "DesktopOpener.h"
#include "MenuHeading.h"
#include "MenuStyle.h"
#include "StepColour.h"
#include "TableSearch.h"
#include "TimeText.h"
#include "WebLookup.h"
#include "WindowText.h"

#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextEdit>

namespace {

const QString Logo = QStringLiteral(":/assets/Zelvan.png");

// A therapy's name in a menu entry: "&" would otherwise mark a shortcut.
QString menuText(const char *text, const QString &name)
{
    // The name is copied before the replacement, so the record is untouched. "Salt & Pepper"
    // becomes "Salt && Pepper", which the menu shows as "Salt & Pepper" without underlining the P.
    return windowText(text).arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

struct ColumnLayout
{
    int width;
    QHeaderView::ResizeMode mode;
};
// One entry per Column value in enum order, which gives five entries because the array is sized by
// ColumnCount. They are: the hidden id at 10, item code at 90, scientific name at 350, other names
// stretching, and total time fixed at 90. A new column needs an entry here.
const ColumnLayout ListColumns[LibraryView::ColumnCount] = {{10, QHeaderView::Interactive},
                                                            {90, QHeaderView::Interactive},
                                                            {350, QHeaderView::Interactive},
                                                            {350, QHeaderView::Stretch},
                                                            {90, QHeaderView::Fixed}};

} // namespace

// Pure green with black text for a step inside the limits; pure red with white text for one
// outside them.
const QColor LibraryView::PassBackground(0x00, 0xFF, 0x00);
const QColor LibraryView::PassText(Qt::black);
const QColor LibraryView::DropBackground(0xFF, 0x00, 0x00);
const QColor LibraryView::DropText(Qt::white);

LibraryView::LibraryView(const Widgets &widgets, QObject *parent)
    : QObject(parent), widgets(widgets)
{
}

void LibraryView::fill(const QVector<TherapyListRow> &therapies)
{
    QTableWidget *list = widgets.list;
    setColumnWidths();
    QHeaderView *header = list->horizontalHeader();
    for (int column = 0; column < ColumnCount; ++column)
        header->setSectionResizeMode(column, ListColumns[column].mode);

    // Painting is turned off while rows are added. At the end it is restored to its earlier state
    // rather than forced on, so a caller that had it off keeps it off.
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    // Appended rows keep the order given and their cells together.
    list->setSortingEnabled(false);
    // New rows go after the existing ones. rows and the table grow by the same count, so index i
    // of one stays row i of the other, as long as both held equal counts before.
    const int first = list->rowCount();
    rows += therapies;
    list->setRowCount(first + therapies.size());
    for (int i = 0; i < therapies.size(); ++i) {
        const TherapyListRow &r = therapies.at(i);
        const QString cells[ColumnCount] = {r.DOCID, r.ItemCode, r.ScientificName, r.CommonName,
                                            r.TotalTime};
        for (int column = 0; column < ColumnCount; ++column)
            list->setItem(first + i, column, new QTableWidgetItem(cells[column]));
    }
    // The DOCID cells are filled on every call but their column stays hidden.
    list->setColumnHidden(IdColumn, true);
    // Rows hidden by an earlier search may now hold other therapies.
    filter(widgets.search->text());
    list->setUpdatesEnabled(updates);
}

// Also sets the column count to five, so an empty table gets its columns here. resizeEvent calls
// this on every resize, which puts back widths the user had dragged.
void LibraryView::setColumnWidths()
{
    QTableWidget *list = widgets.list;
    list->setColumnCount(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        list->setColumnWidth(column, ListColumns[column].width);
}

// When the search hides every row, or the list is empty, the row is negative. It still goes
// through makeCurrent, and the steps and description are emptied here so the last therapy's
// details do not stay on show.
void LibraryView::makeFirstRowCurrent()
{
    QTableWidget *list = widgets.list;
    const int row = TableSearch::firstShownRow(list);
    TableSearch::makeCurrent(list, row);
    if (row < 0) {
        // No therapy is current, so none is described.
        clearSteps();
        widgets.description->clear();
    }
}

void LibraryView::clear()
{
    {
        // Removing the rows must not show each next row's details on the way.
        const QSignalBlocker blocker(widgets.list);
        widgets.list->clearContents();
        widgets.list->setRowCount(0);
        rows.clear();
    }
    clearSteps();
    widgets.description->clear();
}

// The index works only because fill and clear keep rows in step with the table. The bounds check
// turns any mismatch into no therapy rather than an out-of-range read.
std::optional<TherapyListRow> LibraryView::currentTherapy() const
{
    const int row = TableSearch::currentShownRow(widgets.list);
    if (row < 0 || row >= rows.size())
        return std::nullopt;
    return rows.at(row);
}

// Blocked so that emptying the frequency table sends no signals of its own.
void LibraryView::clearSteps()
{
    const QSignalBlocker blocker(widgets.steps);
    widgets.steps->setRowCount(0);
}

void LibraryView::showDetails(const TherapyDetails &details, const AppSettings &settings)
{
    // Stored text, possibly from another library: never markup.
    if (details.found)
        widgets.description->setPlainText(details.Description);

    QTableWidget *steps = widgets.steps;
    const FilterSettings limits = FilterSettings::from(settings);
    // Steps are appended after any rows already there, and each number cell is its row plus one.
    // After clearSteps the first step reads 1; with two rows left over, the next step would read
    // 3. A therapy not found leaves the previous description in place.
    const int first = steps->rowCount();
    steps->setRowCount(first + details.steps.size());
    for (int i = 0; i < details.steps.size(); ++i) {
        const LibraryDatabase::Step &step = details.steps.at(i);
        const int row = first + i;
        QTableWidgetItem *cells[] = {new QTableWidgetItem(QString::number(row + 1)),
                                     new QTableWidgetItem(step.Frequancy),
                                     new QTableWidgetItem(msToTime(step.RunTime))};
        if (settings.UsingVisualFilters) {
            // Only Green counts as passing; any other colour stepColour returns paints the row as
            // dropped.
            const bool passes = stepColour(step.Frequancy, limits) == StepColour::Green;
            for (QTableWidgetItem *cell : cells) {
                cell->setBackground(passes ? PassBackground : DropBackground);
                cell->setForeground(passes ? PassText : DropText);
            }
        }
        // cells holds three items in column order: number, frequency, run time.
        for (int column = 0; column < 3; ++column)
            steps->setItem(row, column, cells[column]);
    }

    // The widths and resize modes are set on every call, even when no step was added.
    QHeaderView *header = steps->horizontalHeader();
    steps->setColumnWidth(0, 100);
    steps->setColumnWidth(2, 80);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
}

void LibraryView::filter(const QString &text)
{
    // The search covers the item code through the last column, columns 1 to 4 with five columns,
    // so the hidden DOCID at column 0 never matches.
    TableSearch::apply(widgets.list, text, ItemCodeColumn, widgets.list->columnCount() - 1);
}

void LibraryView::searchFor(const QString &text)
{
    clearSteps();
    filter(text);
    // With search text nothing is selected here, and the frequency rows stay empty until a
    // selection change asks for them.
    if (text.isEmpty() && widgets.list->rowCount() > 0) {
        // Row 0's details are shown even when row 0 was selected already
        // (the search emptied its frequency rows).
        {
            const QSignalBlocker blocker(widgets.list);
            widgets.list->selectRow(0);
        }
        // selectRow ran under a blocker and sent no selection signal, so detailsWanted is emitted
        // once by hand.
        emit detailsWanted();
    }
}

void LibraryView::jumpToSelected()
{
    QTableWidget *list = widgets.list;
    // Through a shown column: the view does not scroll to a cell of a hidden one.
    const QModelIndex current = list->currentIndex();
    const int column = TableSearch::firstShownColumn(list);
    // Without a current row, or with every column hidden, nothing scrolls, but the list still
    // takes the focus.
    if (current.isValid() && column >= 0)
        list->scrollTo(current.siblingAtColumn(column), QAbstractItemView::EnsureVisible);
    list->setFocus();
}

void LibraryView::showContextMenu(const QPoint &pos)
{
    const std::optional<TherapyListRow> therapy = currentTherapy();
    if (!therapy) {
        qDebug() << "No Item in Menu";
        return;
    }

    auto *menu = new QMenu(widgets.list->window());
    menu->setObjectName(QStringLiteral("ResaultMenu"));
    menu->setStyleSheet(QLatin1String(MenuStyleSheet));
    // One menu per request, released when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);

    MenuHeading::add(menu, QIcon(Logo), windowText("Actions"));
    QAction *edit = menu->addAction(QIcon(QStringLiteral(":/assets/edit.png")),
                                    menuText("Edit %1", therapy->ScientificName));
    menu->addSeparator();
    QAction *exportTherapy = menu->addAction(QIcon(QStringLiteral(":/assets/flat-Export.png")),
                                             menuText("Export %1", therapy->ScientificName));
    menu->addSeparator();
    MenuHeading::add(menu, QIcon(Logo), windowText("Search"));
    const QIcon search(QStringLiteral(":/assets/search.png"));
    QAction *lookUpScientific =
        menu->addAction(search, menuText("Lookup %1 in Google", therapy->ScientificName));
    connect(lookUpScientific, &QAction::triggered, this, &LibraryView::SearchScifiNameWithGoogle);
    // The other-names lookup is offered only when that name differs from the scientific one, so
    // identical names give a single search entry.
    if (therapy->CommonName != therapy->ScientificName) {
        QAction *lookUpCommon =
            menu->addAction(search, menuText("Lookup %1 in Google", therapy->CommonName));
        connect(lookUpCommon, &QAction::triggered, this, &LibraryView::SearchCommonNameWithGoogle);
    }
    // Edit and Export only re-emit. The window reads the current therapy again when it handles
    // them.
    connect(edit, &QAction::triggered, this, &LibraryView::editRequested);
    connect(exportTherapy, &QAction::triggered, this, &LibraryView::exportRequested);

    // pos is in viewport coordinates and is mapped to the screen. popup returns at once, so the
    // actions fire after this method has ended.
    menu->popup(widgets.list->viewport()->mapToGlobal(pos));
}

void LibraryView::lookUp(int column)
{
    const std::optional<TherapyListRow> therapy = currentTherapy();
    if (!therapy)
        return;
    // Any column other than ScientificNameColumn searches the other names. The current row is read
    // when the lookup runs, not when the menu opened.
    const QUrl url = webLookupUrl(webSearchBaseAddress(), column == ScientificNameColumn
                                                              ? therapy->ScientificName
                                                              : therapy->CommonName);
    // An address that is not a web search (a bad setting) is never opened.
    if (url.isValid())
        DesktopOpener::instance().openUrl(url);
}

void LibraryView::SearchScifiNameWithGoogle()
{
    lookUp(ScientificNameColumn);
}

void LibraryView::SearchCommonNameWithGoogle()
{
    lookUp(CommonNameColumn);
}
