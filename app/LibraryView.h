#pragma once

#include "SettingsFile.h"
#include "TherapyList.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>

#include <optional>

class QLineEdit;
class QTableWidget;
class QTextEdit;

// The therapy library page: the list tableTherapyList (column 0 the hidden
// DOCID, then item code, scientific name, other names, total run time), the
// selected therapy's description and frequency rows, the search and the
// list's context menu. The current therapy is read from the records the rows
// were filled from.
class LibraryView : public QObject
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn = 0,
        ItemCodeColumn = 1,
        ScientificNameColumn = 2,
        CommonNameColumn = 3,
        TotalTimeColumn = 4,
        ColumnCount = 5
    };

    // The widgets it drives, all on the therapy page.
    struct Widgets
    {
        QTableWidget *list;     // tableTherapyList
        QLineEdit *search;      // lineEdit_SearchQueryClient_2
        QTextEdit *description; // Therapy_Description
        QTableWidget *steps;    // tableWidget_RifeCodes
    };

    // How a frequency row is painted when visual filters are on.
    static const QColor PassBackground;
    static const QColor PassText;
    static const QColor DropBackground;
    static const QColor DropText;

    explicit LibraryView(const Widgets &widgets, QObject *parent = nullptr);

    // Sets the list's columns and appends the rows in the order given; the
    // search in the field is applied to them. Makes no row current.
    void fill(const QVector<TherapyListRow> &rows);
    // The list's five columns at their starting widths.
    void setColumnWidths();
    // Makes the first row the search shows current, which shows its details;
    // with every row hidden no row is current and no details are shown.
    void makeFirstRowCurrent();
    // Empties the list, the frequency rows and the description, without a
    // selection change per removed row.
    void clear();

    // The therapy of the current row; nothing when no row is current or the
    // search hides it.
    std::optional<TherapyListRow> currentTherapy() const;
    // Every row's therapy in list order, rows the search hides included.
    const QVector<TherapyListRow> &therapies() const { return rows; }

    void clearSteps();
    // Shows the description (when the therapy was found) and the steps,
    // coloured by the limits when visual filters are on.
    void showDetails(const TherapyDetails &details, const AppSettings &settings);

    // Hides the rows that do not contain text (never the hidden id).
    void filter(const QString &text);
    // The search field's text changed: empties the frequency rows, filters,
    // and selects row 0 and shows its details when the text is empty.
    void searchFor(const QString &text);

    // Scrolls the current row into view and gives the list the focus.
    void jumpToSelected();

    // Pops up the list's menu at pos (viewport coordinates) for the current
    // row; without a current row it only logs.
    void showContextMenu(const QPoint &pos);

public slots:
    // Open a web search for the current row's scientific or other names.
    void SearchScifiNameWithGoogle();
    void SearchCommonNameWithGoogle();

signals:
    // The current row's details are wanted (a selection shows them).
    void detailsWanted();
    // The menu's "Edit" and "Export" entries.
    void editRequested();
    void exportRequested();

private:
    void lookUp(int column);

    const Widgets widgets;
    QVector<TherapyListRow> rows; // the therapies of the rows, in row order
};
