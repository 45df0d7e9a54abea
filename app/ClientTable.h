#pragma once

#include "ClientRegister.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class QLabel;
class QLineEdit;
class QTableWidget;

// The client register on the clients page: the table tableClients, its empty
// state (the welcome label), its search and the four buttons of every row.
// The current client is read from the records the rows were filled from.
//
// A row's layout, which other parts of the window read: column 0 the client's
// id, columns 1 to 6 the visible cell widgets, columns 7 to 14 hidden text
// items (first name, last name, birth city, current city, country, contact
// number, notes, queue title) that the search looks at.
//
// The text items of every row are made at each refill. The cell widgets (15
// to a row: group icon, photograph, labels and buttons) exist only for the
// shown rows in and near the view, and are made as rows scroll into it: a
// register of a thousand clients would otherwise put fifteen thousand widgets
// into the viewport, and every refill, scroll and repaint would pay for all.
class ClientTable : public QObject
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn = 0,
        GroupIconColumn = 1,
        PhotoColumn = 2,
        NameColumn = 3,
        ContactColumn = 4,
        QueueButtonsColumn = 5,
        ChannelButtonsColumn = 6,
        FirstNameColumn = 7,
        LastNameColumn = 8,
        BornCityColumn = 9,
        CurrentCityColumn = 10,
        CountryColumn = 11,
        ContactNoColumn = 12,
        InformationColumn = 13,
        TherapyNameColumn = 14,
        ColumnCount = 15
    };
    static constexpr int RowHeight = 123;
    // Rows whose widgets are kept ready beyond each edge of the view.
    static constexpr int RowsBeyondView = 8;

    // The widgets it drives, all on the clients page.
    struct Widgets
    {
        QTableWidget *table; // tableClients
        QLineEdit *search;   // lineEdit_SearchQueryClient
        QLabel *welcome;     // label_NoClients, shown instead of an empty table
        // Enabled, like the search, only while the register has clients.
        QWidget *deleteButton;       // pushButton_DeleteClient
        QWidget *editButton;         // pushButton_EditClient
        QWidget *appointmentsButton; // Button_Appointments
    };

    explicit ClientTable(const Widgets &widgets, QObject *parent = nullptr);

    // The resource path of the colour group's picture.
    static QString GetGoupIDName(int DBVAL);

    // Rebuilds every row from clients, in the order given, and sets the page's
    // empty or filled state. The current row index stays current unless the
    // text in the search box, applied to the new rows, hides it; when the
    // rows now end above it, the last row becomes current.
    void fill(const QVector<ClientRecord> &clients);
    // Shows the page's empty state (no client) or its filled state.
    void showRegisterState(bool filled);
    // Removes every row without a selection change per row.
    void clear();
    // Makes the first row the search shows current; none when it shows none.
    void JumpToFirstClient();

    // Hides the rows that do not contain text (hidden text columns only); a
    // current row it hides is no longer current.
    void filter(const QString &text);
    // The search box's text changed: filter, and select row 0 when it is empty.
    void searchFor(const QString &text);

    // The client of the current row as the last fill read it from the
    // register; nothing when no row is current or the search hides it.
    std::optional<ClientRecord> currentClient() const;
    // The client of a row whether the search shows it or not; nothing for a
    // row outside the table.
    std::optional<ClientRecord> clientAt(int row) const;
    int rowCount() const { return records.size(); }
    // The ids of the clients in the rows, in row order.
    QStringList clientIds() const;
    // Makes the client's row current, emptying the search box first when the
    // search hides that row; nothing when no row holds the client.
    void makeClientCurrent(const QString &clientId);
    // Makes row current whether the search shows it or not, as a walk over
    // every client does; a row outside the table leaves none current.
    void makeAnyRowCurrent(int row);

public slots:
    // Makes the row of the button that sent the signal current, before that
    // button's action runs on the current row.
    void ClientTabelSelectorHelper();

signals:
    // The row buttons, each sent after its row was made current.
    void editTherapyRequested();
    void clearTherapyRequested();
    void loadIntoChannelARequested();
    void loadIntoChannelBRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // Gives the rows in and near the view their widgets and takes them from
    // the rows that left it.
    void buildRowsInView();

private:
    void buildRowWidgets(int row);
    void dropRowWidgets(int row);
    void dropAllRowWidgets();
    QWidget *groupIconCell(int rating);
    QWidget *photoCell(const QByteArray &avatar);
    QWidget *twoLabelCell(const QString &upper, const QString &lower);
    QWidget *twoButtonCell(int row, int upper, int lower);

    const Widgets widgets;
    QVector<ClientRecord> records; // the clients of the rows, in row order
    QVector<bool> built;           // whether a row has its widgets
    QPixmap groupIcons[6];         // by Rating; 0 also stands for every unknown value
    QIcon buttonIcons[4];          // decoded once, shared by every row
};
