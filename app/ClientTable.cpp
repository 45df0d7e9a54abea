#include "ClientTable.h"

#include "ElidedLabel.h"
#include "TableSearch.h"
#include "WindowText.h"

#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char *const ButtonStyle =
    "#TableButton:enabled{background-color: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, "
    "stop:0 rgba(221, 221, 221, 255), stop:1 rgba(255, 255, 255, 255));border: 2px "
    "solid;border-radius: 10px;border-color: rgb(208, 208, 208);padding: 10px;color: rgb(0, 0, "
    "0);outline: none;font: 13px 'Segoe UI semibold';}#TableButton:hover{background-color: "
    "qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 rgba(0, 153, 255, 255), stop:1 "
    "rgba(0, 223, 255, 255));border: 2px solid;border-color: #0099ff;color: "
    "#FFFFFF;}#TableButton:pressed{outline: none;background-color: qlineargradient(spread:pad, "
    "x1:0, y1:0, x2:0, y2:1, stop:0 rgba(0, 153, 255, 255), stop:1 rgba(0, 223, 255, 255));}";
const char *const LabelStyle = "font: 16px 'Segoe UI Semibold';";

// The four row buttons, in the order of their cells.
struct RowButton
{
    const char *text; // not translated
    const char *icon;
    void (ClientTable::*action)();
};
const RowButton RowButtons[] = {
    {"Edit Therapy", ":/assets/add.png", &ClientTable::editTherapyRequested},
    {"Clear Therapy", ":/assets/subtract.png", &ClientTable::clearTherapyRequested},
    {"Send Therapy To A", ":/assets/ASide.png", &ClientTable::loadIntoChannelARequested},
    {"Send Therapy To B", ":/assets/BSide.png", &ClientTable::loadIntoChannelBRequested},
};

// Widths of columns 0 to 13; column 14 keeps its own.
constexpr int ColumnWidths[] = {0, 52, 163, 250, 190, 180, 180, 100, 100, 100, 100, 100, 100, 100};
constexpr int ButtonWidth = 170;
constexpr int ButtonHeight = 40;

QTableWidgetItem *textItem(const QString &text)
{
    return new QTableWidgetItem(text);
}

} // namespace

ClientTable::ClientTable(const Widgets &widgets, QObject *parent)
    : QObject(parent), widgets(widgets)
{
    connect(widgets.table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ClientTable::buildRowsInView);
    widgets.table->viewport()->installEventFilter(this);
    for (int rating = 0; rating < 6; ++rating)
        groupIcons[rating] = QPixmap(GetGoupIDName(rating));
    for (int i = 0; i < 4; ++i)
        buttonIcons[i] = QIcon(QLatin1String(RowButtons[i].icon));
}

QString ClientTable::GetGoupIDName(int DBVAL)
{
    switch (DBVAL) {
    case 1:
        return QStringLiteral(":/assets/Icon_Transparent_Green.png");
    case 2:
        return QStringLiteral(":/assets/Icon_Transparent_Yellow.png");
    case 3:
        return QStringLiteral(":/assets/Icon_Transparent_Red.png");
    case 4:
        return QStringLiteral(":/assets/Icon_Transparent_Blue.png");
    case 5:
        return QStringLiteral(":/assets/Icon_Transparent_Purple.png");
    default:
        return QStringLiteral(":/assets/Icon_Transparent_Clear.png");
    }
}

void ClientTable::showRegisterState(bool filled)
{
    for (QWidget *control : {widgets.deleteButton, widgets.editButton,
                             static_cast<QWidget *>(widgets.search), widgets.appointmentsButton})
        control->setEnabled(filled);
    widgets.table->setVisible(filled);
    widgets.welcome->setVisible(!filled);
    if (!filled) {
        widgets.welcome->setTextFormat(Qt::RichText);
        widgets.welcome->setText(windowText(
            "<b><font color='#55AA00'>Welcome to Zelvan</font></b><br/><br/>It seems like you are "
            "new around here...<br/>Lets start by adding a new client<br><br>If you need "
            "assistance please refer to the provided documentation located under the "
            "<b>Help</b> menu"));
    }
}

void ClientTable::fill(const QVector<ClientRecord> &clients)
{
    showRegisterState(!clients.isEmpty());

    QTableWidget *table = widgets.table;
    const int previousRow = table->currentRow();
    const bool updates = table->updatesEnabled();
    table->setUpdatesEnabled(false);
    // The rows' widgets are replaced; deleting them here, before the row
    // count changes, leaves nothing for the view to release one by one.
    dropAllRowWidgets();
    records = clients;
    built = QVector<bool>(clients.size(), false);
    // With sorting on, every item set would move its row at once and the
    // cells of one client would end up in different rows.
    table->setSortingEnabled(false);
    table->verticalHeader()->setDefaultSectionSize(RowHeight);
    // Rows are replaced in place: the current row index stays current, and
    // the rows beyond the new count go in one step.
    table->setRowCount(clients.size());
    table->setColumnCount(ColumnCount);

    for (int row = 0; row < clients.size(); ++row) {
        const ClientRecord &c = clients.at(row);
        table->setItem(row, IdColumn, textItem(c.ClientID));
        const QString hidden[] = {c.FirstName, c.LastName,  c.BornCity,    c.CurrentCity,
                                  c.Country,   c.ContactNo, c.Information, c.ClientTherapyName};
        for (int i = 0; i < 8; ++i)
            table->setItem(row, FirstNameColumn + i, textItem(hidden[i]));
    }

    for (int column = 0; column < TherapyNameColumn; ++column)
        table->setColumnWidth(column, ColumnWidths[column]);
    for (int row = 0; row < clients.size(); ++row) {
        if (table->rowHeight(row) != RowHeight)
            table->setRowHeight(row, RowHeight);
    }
    table->setColumnHidden(IdColumn, true);
    for (int column = FirstNameColumn; column < ColumnCount; ++column)
        table->setColumnHidden(column, true);

    // Rows hidden by an earlier search now hold other clients.
    filter(widgets.search->text());
    // A row current before the refill keeps a client current (a deletion of
    // the last row leaves the one above it), once every row holds its client.
    const int lastRow = clients.size() - 1;
    if (previousRow > lastRow && lastRow >= 0 && !table->isRowHidden(lastRow))
        TableSearch::makeCurrent(table, lastRow);
    buildRowsInView();
    table->setUpdatesEnabled(updates);
}

bool ClientTable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widgets.table->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        buildRowsInView();
    return QObject::eventFilter(watched, event);
}

void ClientTable::buildRowsInView()
{
    QTableWidget *table = widgets.table;
    const int rows = qMin(table->rowCount(), built.size());
    if (rows == 0)
        return;
    int first = table->rowAt(0);
    if (first < 0)
        first = 0;
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0)
        last = rows - 1;

    // A few shown rows beyond each edge of the view, so scrolling by a row
    // or a page finds them ready.
    auto stepOverShown = [&](int row, int direction, int count) {
        while (count > 0 && row + direction >= 0 && row + direction < rows) {
            row += direction;
            if (!table->isRowHidden(row))
                --count;
        }
        return row;
    };
    first = stepOverShown(first, -1, RowsBeyondView);
    last = stepOverShown(last, +1, RowsBeyondView);

    for (int row = 0; row < rows; ++row) {
        const bool wanted = row >= first && row <= last && !table->isRowHidden(row);
        if (wanted && !built.at(row))
            buildRowWidgets(row);
        else if (!wanted && built.at(row))
            dropRowWidgets(row);
    }
}

void ClientTable::buildRowWidgets(int row)
{
    QTableWidget *table = widgets.table;
    const ClientRecord &c = records.at(row);
    table->setCellWidget(row, GroupIconColumn, groupIconCell(c.Rating));
    table->setCellWidget(row, PhotoColumn, photoCell(c.Avatar));
    table->setCellWidget(row, NameColumn, twoLabelCell(c.FirstName, c.LastName));
    table->setCellWidget(row, ContactColumn, twoLabelCell(c.ContactNo, c.CurrentCity));
    table->setCellWidget(row, QueueButtonsColumn, twoButtonCell(row, 0, 1));
    table->setCellWidget(row, ChannelButtonsColumn, twoButtonCell(row, 2, 3));
    built[row] = true;
}

void ClientTable::dropRowWidgets(int row)
{
    QTableWidget *table = widgets.table;
    for (int column = GroupIconColumn; column <= ChannelButtonsColumn; ++column) {
        if (QWidget *cell = table->cellWidget(row, column)) {
            // The view only schedules the deletion; deleting now keeps the
            // viewport from holding every replaced widget until then.
            table->removeCellWidget(row, column);
            delete cell;
        }
    }
    built[row] = false;
}

void ClientTable::dropAllRowWidgets()
{
    for (int row = 0; row < built.size() && row < widgets.table->rowCount(); ++row) {
        if (built.at(row))
            dropRowWidgets(row);
    }
    built.clear();
}

QWidget *ClientTable::groupIconCell(int rating)
{
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    auto *icon = new QLabel;
    icon->setMaximumSize(24, 24);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    icon->setToolTip(windowText("Client group indicator icon"));
    icon->setScaledContents(true);
    icon->setPixmap(groupIcons[rating >= 1 && rating <= 5 ? rating : 0]);
    layout->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    return cell;
}

QWidget *ClientTable::photoCell(const QByteArray &avatar)
{
    auto *photo = new QLabel;
    photo->setMaximumSize(160, 120);
    photo->setScaledContents(true);
    QPixmap picture;
    if (!avatar.isEmpty())
        picture.loadFromData(avatar);
    photo->setPixmap(picture);
    auto *shadow = new QGraphicsDropShadowEffect(photo);
    shadow->setColor(QColor(0, 0, 0, 102));
    shadow->setOffset(1.0, 1.0);
    shadow->setBlurRadius(8.0);
    photo->setGraphicsEffect(shadow);
    return photo;
}

QWidget *ClientTable::twoLabelCell(const QString &upper, const QString &lower)
{
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    for (const QString &text : {upper, lower}) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("TableLabel"));
        label->setStyleSheet(QLatin1String(LabelStyle));
        // Stored texts, possibly from an imported register: never markup,
        // cut on one line to the column's width, whole as the tool tip.
        ElidedLabel::on(label)->setText(text);
        layout->addWidget(label);
    }
    return cell;
}

QWidget *ClientTable::twoButtonCell(int row, int upper, int lower)
{
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    // The cell is the column less the items' padding, just as wide as the
    // buttons: the layout's usual side margins would push them past its
    // right edge. Centred, they keep clear of both edges in a wider cell.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    for (int index : {upper, lower}) {
        const RowButton &spec = RowButtons[index];
        auto *button = new QPushButton(buttonIcons[index], QLatin1String(spec.text));
        button->setObjectName(QStringLiteral("TableButton"));
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        button->setMaximumSize(ButtonWidth, ButtonHeight);
        button->setProperty("row", row);
        button->setStyleSheet(QLatin1String(ButtonStyle));
        // The selector first, so the action finds its own row current.
        connect(button, &QPushButton::clicked, this, &ClientTable::ClientTabelSelectorHelper);
        connect(button, &QPushButton::clicked, this, spec.action);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    return cell;
}

void ClientTable::clear()
{
    // All rows go in one step, without a selection change per row (each would
    // run the side bar's query).
    QTableWidget *table = widgets.table;
    const QSignalBlocker blocker(table);
    dropAllRowWidgets();
    records.clear();
    table->setRowCount(0);
}

void ClientTable::JumpToFirstClient()
{
    // The first client the search shows; nothing when it shows none.
    TableSearch::makeCurrent(widgets.table, TableSearch::firstShownRow(widgets.table));
}

void ClientTable::filter(const QString &text)
{
    TableSearch::apply(widgets.table, text, FirstNameColumn, TherapyNameColumn);
    // Other rows may have come into view.
    buildRowsInView();
}

void ClientTable::searchFor(const QString &text)
{
    filter(text);
    if (text.isEmpty())
        widgets.table->selectRow(0);
}

std::optional<ClientRecord> ClientTable::currentClient() const
{
    return clientAt(TableSearch::currentShownRow(widgets.table));
}

std::optional<ClientRecord> ClientTable::clientAt(int row) const
{
    if (row < 0 || row >= records.size())
        return std::nullopt;
    return records.at(row);
}

QStringList ClientTable::clientIds() const
{
    QStringList ids;
    ids.reserve(records.size());
    for (const ClientRecord &c : records)
        ids << c.ClientID;
    return ids;
}

void ClientTable::makeClientCurrent(const QString &clientId)
{
    const int row = clientIds().indexOf(clientId);
    if (row < 0)
        return;
    if (widgets.table->isRowHidden(row)) {
        widgets.search->clear();
        filter(QString());
    }
    TableSearch::makeCurrent(widgets.table, row);
}

void ClientTable::makeAnyRowCurrent(int row)
{
    // Through the hidden id column: a hidden row must become current too.
    widgets.table->setCurrentCell(row, IdColumn);
}

void ClientTable::ClientTabelSelectorHelper()
{
    const QObject *button = sender();
    if (!button)
        return;
    bool ok = false;
    const int row = button->property("row").toInt(&ok);
    if (ok && row >= 0 && row < widgets.table->rowCount())
        TableSearch::makeCurrent(widgets.table, row);
}
