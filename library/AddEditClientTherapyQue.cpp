/*
 * Provides the dialog in which a client's therapy queue is built from the library and saved. The
 * constructor sets up both tables and then loads the stored title and queue and the whole library.
 * Next it reads the filter settings and shows the filtered total. Adding and removing rows keeps
 * the unfiltered total in `timing` by adding or subtracting each row's run time, then recomputes
 * the filtered total from the queue's hidden document ids. Resizing switches both tables between a
 * wide and a narrow column layout. Finish validates the title and queue and saves through
 * ClientQueue, closing only on success.
 */
#include "AddEditClientTherapyQue.h"
#include "ui_AddEditClientTherapyQue.h"

#include "ClientQueue.h"
#include "DesktopOpener.h"
#include "ElidedLabel.h"
#include "MenuHeading.h"
#include "MenuStyle.h"
#include "MessageBoxes.h"
#include "SaveFailure.h"
#include "SettingsFile.h"
#include "TableRows.h"
#include "TimeText.h"
#include "WebLookup.h"

#include <QHeaderView>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSettings>

namespace {

// Drawn widths, in column order, for the five columns; applyLayout widens any column whose header
// needs more room.
const int ColumnWidths[AddEditClientTherapyQue::ColumnCount] = {70, 80, 350, 350, 70};

QStringList cellsOf(const QueueRow &row)
{
    // The order must match the column constants, since cells are read back by those indices.
    return {row.DOCID, row.ItemCode, row.ScientificName, row.CommonName, row.TotalTime};
}

QMenu *newMenu(QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("ResaultMenu"));
    menu->setStyleSheet(QLatin1String(MenuStyleSheet));
    // One menu per right click; it goes when it closes rather than with the dialog.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

} // namespace

AddEditClientTherapyQue::AddEditClientTherapyQue(const QString &clientId, const QString &clientName,
                                                 QWidget *parent)
    : QDialog(parent), ui(new Ui::AddEditClientTherapyQue), clientId(clientId),
      clientName(clientName)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(MessageBoxes::logo()));

    setWindowState(windowState() | Qt::WindowMaximized);
    // A title bar with the maximise button only: Cancel and Finish are the ways out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint);

    // With an empty client id, both headers keep the text from the form.
    if (!clientId.isEmpty()) {
        // The name is stored text, possibly from an imported register: never markup.
        ui->MainHeaderLabel->setTextFormat(Qt::PlainText);
        ui->MainHeaderLabel->setText(tr("Add New Therapy For %1").arg(clientName));
        // On one line, cut where the name is too long for it: a long name
        // never takes the library list's width.
        QLabel *queueHeader = ui->label_ClientQueHeader;
        // Polishing first applies the style sheet, so fontMetrics measures the font that is
        // actually drawn.
        queueHeader->ensurePolished();
        // The label can shrink only to the width of an ellipsis plus "'s Therapy List", so the
        // suffix always shows.
        queueHeader->setMinimumWidth(queueHeader->fontMetrics().horizontalAdvance(
            tr("%1's Therapy List").arg(QChar(0x2026))));
        // Column 0 takes the spare width, so the elided header does not push the other column
        // aside.
        ui->gridLayout_8->setColumnStretch(0, 1);
        ElidedLabel::on(queueHeader)->setText(tr("%1's Therapy List").arg(clientName));
    }

    TableRows::sortOnHeaderClick(ui->tableClientTherapies);
    TableRows::sortOnHeaderClick(ui->tableTherapyList);
    // The columns must exist before any rows are loaded, and the settings must be read before
    // CompileTherapy uses the filter.
    SetupDefaultCleintTherapyTable();
    LoadAvailableClientTherapies();
    LoadAvailableTherapies();
    getSettings();
    CompileTherapy();

    ui->lineEdit_TherapyTitle->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9_\\s]+")), this));
    ui->lineEdit_TherapyTitle->setFocus();
}

AddEditClientTherapyQue::~AddEditClientTherapyQue()
{
    delete ui;
}

void AddEditClientTherapyQue::applyLayout(QTableWidget *table, Layout layout)
{
    QHeaderView *header = table->horizontalHeader();
    table->setColumnCount(ColumnCount);
    // The drawn widths, but never narrower than a title and its sort mark
    // need: "Item Code" and "Run Time" in the header's bold font are wider
    // than their columns were drawn. (The style sheet gives the header the
    // sections' font, so its size hint measures what is drawn.)
    for (int column = 0; column < ColumnCount; ++column)
        table->setColumnWidth(column, qMax(ColumnWidths[column], header->sectionSizeHint(column)));
    // Wide stretches the other-names column; Narrow hides it and stretches the scientific name
    // instead.
    header->setSectionResizeMode(layout == Layout::Wide ? OtherNamesColumn : ScientificNameColumn,
                                 QHeaderView::Stretch);
    header->setSectionResizeMode(RunTimeColumn, QHeaderView::Fixed);
    // The document id column stays hidden but still holds the ids that the save and the filtered
    // total read.
    table->setColumnHidden(DocIdColumn, true);
    table->setColumnHidden(OtherNamesColumn, layout == Layout::Narrow);
}

void AddEditClientTherapyQue::SetupDefaultCleintTherapyTable()
{
    for (QTableWidget *table : {ui->tableClientTherapies, ui->tableTherapyList})
        table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyLayout(ui->tableClientTherapies, Layout::Wide);
    applyLayout(ui->tableTherapyList, Layout::Wide);
}

void AddEditClientTherapyQue::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const Layout layout = width() >= WideLayoutWidth ? Layout::Wide : Layout::Narrow;
    applyLayout(ui->tableClientTherapies, layout);
    applyLayout(ui->tableTherapyList, layout);
    // A taller window gets a deeper bottom margin (20 rather than 8).
    ui->gridLayout_5->setContentsMargins(9, 9, 9, height() >= TallLayoutHeight ? 20 : 8);
}

void AddEditClientTherapyQue::showTotal()
{
    ui->label_TotalRunTime->setText(msToTime(timing.unfilteredTotal()));
}

void AddEditClientTherapyQue::showMessage(const QString &text)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::logo(), 120);
    // Plain text stops a name with markup from being rendered as markup.
    box.textFormat = Qt::PlainText; // the texts carry names typed by users
    MessageBoxes::instance().information(box);
}

void AddEditClientTherapyQue::LoadAvailableClientTherapies()
{
    const ClientQueue::Stored stored = ClientQueue::loadStored(clientId);
    if (!stored.title.isEmpty())
        ui->lineEdit_TherapyTitle->setText(stored.title);

    QVector<QStringList> rows;
    for (const QueueRow &row : ClientQueue::libraryRows(stored.therapyIds)) {
        rows.append(cellsOf(row));
        // Each stored row's run time is added to the unfiltered total as the row is loaded.
        TimeToMS(row.TotalTime, QStringLiteral("add"));
    }
    TableRows::appendAll(ui->tableClientTherapies, rows);
    showTotal();
    ui->tableClientTherapies->setCurrentCell(0, 0);
}

void AddEditClientTherapyQue::LoadAvailableTherapies()
{
    QVector<QStringList> rows;
    const QVector<QueueRow> library = ClientQueue::allTherapies();
    rows.reserve(library.size());
    for (const QueueRow &row : library)
        rows.append(cellsOf(row));
    TableRows::appendAll(ui->tableTherapyList, rows);
    ui->tableTherapyList->setCurrentCell(0, 0);
}

void AddEditClientTherapyQue::getSettings()
{
    filter = QueueTiming::getSettings();
}

void AddEditClientTherapyQue::TimeToMS(const QString &timeText, const QString &operation)
{
    timing.TimeToMS(timeText, operation);
}

QString AddEditClientTherapyQue::msToTime(qint64 msecs)
{
    return ::msToTime(msecs);
}

void AddEditClientTherapyQue::CompileTherapy()
{
    ui->label_TotalRunTimeFiltered->setText(QStringLiteral("00:00:00"));
    // Only the hidden ids are passed, so the filtered total reflects whatever QueueTiming derives
    // from them and filter.
    const QStringList ids = TableRows::column(ui->tableClientTherapies, DocIdColumn);
    ui->label_TotalRunTimeFiltered->setText(msToTime(QueueTiming::filteredTotal(ids, filter)));
}

void AddEditClientTherapyQue::addToTherapyQue()
{
    const int row = ui->tableTherapyList->currentRow();
    // With no library row selected, nothing is added.
    if (row < 0)
        return;
    const QStringList cells = TableRows::cells(ui->tableTherapyList, row);
    TableRows::append(ui->tableClientTherapies, cells);
    // The run time comes from the same copied cells, so the total matches the row just added.
    TimeToMS(cells.at(RunTimeColumn), QStringLiteral("add"));
    showTotal();
    CompileTherapy();
}

void AddEditClientTherapyQue::removeFromQue()
{
    const int row = ui->tableClientTherapies->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *runTime = ui->tableClientTherapies->item(row, RunTimeColumn);
    // The run time is read and subtracted before removeRow, which deletes the row's items; a
    // missing cell passes an empty text.
    TimeToMS(runTime ? runTime->text() : QString(), QStringLiteral("subtract"));
    showTotal();
    ui->tableClientTherapies->removeRow(row);
    CompileTherapy();
}

void AddEditClientTherapyQue::on_tableClientTherapies_cellDoubleClicked()
{
    removeFromQue();
}

void AddEditClientTherapyQue::on_tableTherapyList_cellDoubleClicked()
{
    addToTherapyQue();
}

void AddEditClientTherapyQue::on_Button_Add_clicked()
{
    addToTherapyQue();
}

void AddEditClientTherapyQue::on_pushButton_Clear_clicked()
{
    ui->tableClientTherapies->setRowCount(0);
    // Resetting timing together with the labels keeps later additions counting from zero.
    timing.reset();
    ui->label_TotalRunTime->setText(QStringLiteral("00:00:00"));
    ui->label_TotalRunTimeFiltered->setText(QStringLiteral("00:00:00"));
}

void AddEditClientTherapyQue::on_Button_Cancel_clicked()
{
    close();
}

void AddEditClientTherapyQue::on_Button_Finish_clicked()
{
    SaveLogic();
}

void AddEditClientTherapyQue::on_lineEdit_Search_textChanged()
{
    QTableWidget *table = ui->tableTherapyList;
    const QString text = ui->lineEdit_Search->text();
    int itemCodeMatch = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        int firstMatch = -1;
        // The search covers every column from item code to run time, skipping the hidden id; the
        // first matching column decides whether the row counts as an item-code match.
        for (int column = ItemCodeColumn; column <= RunTimeColumn && firstMatch < 0; ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            if (item && item->text().contains(text, Qt::CaseInsensitive))
                firstMatch = column;
        }
        // For example, with "12", a row with item code "A12" stays shown and becomes the
        // candidate, while a row matching only in its name stays shown but is not selected.
        table->setRowHidden(row, firstMatch < 0);
        if (firstMatch == ItemCodeColumn)
            itemCodeMatch = row;
    }
    // The last row matched by its item code ends up selected; an empty text
    // matches every row there, yet selects the first.
    if (text.isEmpty())
        table->selectRow(0);
    else if (itemCodeMatch >= 0)
        table->selectRow(itemCodeMatch);
}

void AddEditClientTherapyQue::on_toolButton_ClearSearchField_clicked()
{
    ui->lineEdit_Search->clear();
}

void AddEditClientTherapyQue::on_tableTherapyList_customContextMenuRequested(const QPoint &pos)
{
    // The menu acts on the current row, not on the row under the click.
    const int row = ui->tableTherapyList->currentRow();
    if (row < 0)
        return;
    const QStringList cells = TableRows::cells(ui->tableTherapyList, row);
    const QString scientificName = cells.at(ScientificNameColumn);
    const QString otherNames = cells.at(OtherNamesColumn);

    QMenu *menu = newMenu(this);
    MenuHeading::add(menu, QIcon(MessageBoxes::logo()), QStringLiteral("Actions"));
    menu->addAction(QIcon(QStringLiteral(":/assets/add.png")), tr("Add Item To Therapy List"), this,
                    &AddEditClientTherapyQue::addToTherapyQue);
    menu->addSeparator();
    MenuHeading::add(menu, QIcon(MessageBoxes::logo()), tr("Search"));
    const QIcon search(QStringLiteral(":/assets/search.png"));
    menu->addAction(search, tr("Lookup %1 in Google").arg(scientificName), this,
                    &AddEditClientTherapyQue::SearchScifiNameWithGoogle);
    // When both names are equal, only one lookup entry is offered.
    if (otherNames != scientificName)
        menu->addAction(search, tr("Lookup %1 in Google").arg(otherNames), this,
                        &AddEditClientTherapyQue::SearchCommonNameWithGoogle);
    // popup does not block, and the menu deletes itself when closed.
    menu->popup(ui->tableTherapyList->viewport()->mapToGlobal(pos));
}

void AddEditClientTherapyQue::on_tableClientTherapies_customContextMenuRequested(const QPoint &pos)
{
    if (ui->tableClientTherapies->currentRow() < 0)
        return;
    QMenu *menu = newMenu(this);
    menu->addAction(QIcon(QStringLiteral(":/assets/remove.png")),
                    tr("Remove Item From Therapy List"), this,
                    &AddEditClientTherapyQue::removeFromQue);
    menu->popup(ui->tableClientTherapies->viewport()->mapToGlobal(pos));
}

void AddEditClientTherapyQue::searchWeb(int column)
{
    const int row = ui->tableTherapyList->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *item = ui->tableTherapyList->item(row, column);
    // A missing cell searches for an empty text, and an invalid address opens nothing.
    const QUrl url = webLookupUrl(webSearchBaseAddress(), item ? item->text() : QString());
    if (url.isValid())
        DesktopOpener::instance().openUrl(url);
}

void AddEditClientTherapyQue::SearchScifiNameWithGoogle()
{
    searchWeb(ScientificNameColumn);
}

void AddEditClientTherapyQue::SearchCommonNameWithGoogle()
{
    searchWeb(OtherNamesColumn);
}

void AddEditClientTherapyQue::SaveLogic()
{
    const QString title = ui->lineEdit_TherapyTitle->text();
    // Both refusals return with the dialog open and nothing saved.
    if (!QueueTitle::isAcceptable(title)) {
        showMessage(tr("Invalid Or No Therapy Description Set...\n\nA valid therapy description "
                       "must be set before saving."));
        ui->lineEdit_TherapyTitle->setFocus();
        return;
    }
    if (ui->tableClientTherapies->rowCount() == 0) {
        showMessage(tr("No Therapy Sequences found for %1\n\nAdd therapies form the list on the "
                       "left.")
                        .arg(clientName));
        return;
    }
    const QStringList ids = TableRows::column(ui->tableClientTherapies, DocIdColumn);
    // A failed save leaves the stored title and queue as they were, and the
    // dialog open with what the user entered, so nothing is lost.
    QString reason;
    // save fills reason on failure, and the error message shows it after the client id and name.
    if (ClientQueue::save(clientId, title, ids, &reason) != ClientQueue::Outcome::Saved) {
        showSaveFailure(QStringLiteral("Failed to update record for ") + clientId +
                            QLatin1Char(' ') + clientName,
                        reason, 120);
        return;
    }
    // The dialog closes only after a successful save.
    close();
}
