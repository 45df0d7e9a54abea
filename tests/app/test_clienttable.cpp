/*
 * Tests the client table. Most tests seed the database, build MainWindow and inspect its
 * "tableClients" widget; some drive a ClientTable directly on loose widgets. The layout the tests
 * rely on: column 0 holds the hidden id; 1 the group icon; 2 a photo label; 3 a widget with first-
 * and last-name labels; 4 the contact number and current city; 5 and 6 four row buttons; 7 to 14
 * hidden texts starting with FirstName. Rows are filled in the database's FirstName order, and
 * cell widgets exist only for rows in or near the view. Search hides rows rather than removing
 * them, and the current client is always taken from a visible current row.
 */
#include "ChildWidget.h"
#include "ClientTable.h"
#include "ElidedTextChecks.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "RedPixels.h"
#include "TempHome.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

// The client table: order, the cells of each row, the empty register, the
// search and the row buttons.
class TestClientTable : public QObject
{
    Q_OBJECT

private:
    // One stored client together with the id it was stored under and the colour of its photo. The
    // id is what links a table row back to its expected record.
    struct Expected
    {
        int id;
        ViewData::Client client;
        QColor photo; // invalid: no photo
    };

    static QTableWidget *table(const MainWindow &window)
    {
        return child<QTableWidget>(window, "tableClients");
    }

    static QString text(const QTableWidget *t, int row, int column)
    {
        const QTableWidgetItem *item = t->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    // Reads each label's whole text through ElidedTextChecks, so an elided label still compares by
    // its full content. A row with no cell widget gives an empty list.
    static QStringList cellLabels(const QTableWidget *t, int row, int column)
    {
        QStringList texts;
        if (QWidget *cell = t->cellWidget(row, column)) {
            for (const QLabel *label : cell->findChildren<QLabel *>())
                texts << ElidedTextChecks::wholeText(label);
        }
        return texts;
    }

    // Collects the buttons from columns 5 and 6 in findChildren order. The tests rely on indices 0
    // to 3 being edit, clear, channel A and channel B.
    static QList<QPushButton *> rowButtons(const QTableWidget *t, int row)
    {
        QList<QPushButton *> buttons;
        for (int column : {5, 6}) {
            if (QWidget *cell = t->cellWidget(row, column))
                buttons += cell->findChildren<QPushButton *>();
        }
        return buttons;
    }

    // Column 7 holds the hidden first name. Hidden rows are skipped, so the result is the list the
    // search leaves visible.
    static QStringList visibleFirstNames(const QTableWidget *t)
    {
        QStringList names;
        for (int row = 0; row < t->rowCount(); ++row) {
            if (!t->isRowHidden(row))
                names << text(t, row, 7);
        }
        return names;
    }

    static bool closeTo(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 &&
               qAbs(a.blue() - b.blue()) < 16;
    }

    // The window on screen, wide enough for the side bar, at the clients page.
    static bool showClientsPage(MainWindow &window)
    {
        window.resize(1440, 900);
        window.show();
        child<QWidget>(window, "MainStackWidget")->setProperty("currentIndex", 0);
        return QTest::qWaitForWindowExposed(&window);
    }

    // Inserted in an order that is neither the id order nor the name order;
    // ids whose text order differs from their number order.
    static QVector<Expected> unsortedClients()
    {
        // Every field is derived from the id or the first name, so a cell filled from the wrong
        // client shows up. For example, id 9 gives "555-9" and "1980-01-9".
        auto make = [](int id, const QString &first, const QString &last, const QString &rating,
                       const QColor &photo) {
            Expected e{id, ViewData::named(first, last), photo};
            e.client.Gender = QStringLiteral("G%1").arg(id);
            e.client.Birthday = QStringLiteral("1980-01-%1").arg(id);
            e.client.BornCity = QStringLiteral("Born %1").arg(first);
            e.client.CurrentCity = QStringLiteral("Lives %1").arg(first);
            e.client.Country = QStringLiteral("Country %1").arg(first);
            e.client.ContactNo = QStringLiteral("555-%1").arg(id);
            e.client.Information = QStringLiteral("Notes of %1").arg(first);
            e.client.Rating = rating;
            e.client.ClientTherapyName = QStringLiteral("Queue of %1").arg(first);
            if (photo.isValid())
                e.client.Avatar = ViewData::photo(photo);
            return e;
        };
        // The ids 9, 10, 2, 31, 4 and 100 sort as text in the order 10, 100, 2, 31, 4, 9. "anna"
        // and "Anna" test case order, and the ratings -1 and 7 lie outside the icon range.
        return {make(9, "Mia", "Stone", "2", Qt::red),
                make(10, "Carl", "Berg", "1", Qt::blue),
                make(2, "anna", "Lower", "3", QColor()),
                make(31, "Zed", "Quist", "7", Qt::green),
                make(4, "Bea", "Young", "-1", Qt::yellow),
                make(100, "Anna", "Upper", "5", Qt::magenta)};
    }

    // The order the database gives: by FirstName as text, capitals first.
    static QStringList firstNameOrder() { return {"Anna", "Bea", "Carl", "Mia", "Zed", "anna"}; }

    // Finds each row's expected client by the id in column 0 rather than by position. It then
    // checks that every hidden text, label, icon, photo and button in that row belongs to that
    // same client.
    static void verifyRowsBelongToTheirClients(const QTableWidget *t,
                                               const QVector<Expected> &clients)
    {
        QCOMPARE(t->rowCount(), clients.size());
        QCOMPARE(t->columnCount(), 15);
        for (int row = 0; row < t->rowCount(); ++row) {
            const int id = text(t, row, 0).toInt();
            const auto it = std::find_if(clients.begin(), clients.end(),
                                         [id](const Expected &e) { return e.id == id; });
            QVERIFY2(it != clients.end(), qPrintable(text(t, row, 0)));
            const ViewData::Client &c = it->client;
            // This order matches the hidden columns 7 to 14 one for one.
            const QStringList hidden = {c.FirstName,   c.LastName,         c.BornCity,
                                        c.CurrentCity, c.Country,          c.ContactNo,
                                        c.Information, c.ClientTherapyName};
            for (int i = 0; i < hidden.size(); ++i)
                QCOMPARE(text(t, row, 7 + i), hidden.at(i));
            QCOMPARE(cellLabels(t, row, 3), (QStringList{c.FirstName, c.LastName}));
            QCOMPARE(cellLabels(t, row, 4), (QStringList{c.ContactNo, c.CurrentCity}));

            const QList<QLabel *> icon = t->cellWidget(row, 1)->findChildren<QLabel *>();
            QCOMPARE(icon.size(), 1);
            // A rating that is not a number converts to 0 here, which is the clear icon.
            const QPixmap expectedIcon(ClientTable::GetGoupIDName(c.Rating.toInt()));
            QCOMPARE(icon.first()->pixmap(Qt::ReturnByValue).toImage(), expectedIcon.toImage());

            // The photo cell is always a QLabel. Only its pixmap is null when the client has no
            // photo.
            auto *photo = qobject_cast<QLabel *>(t->cellWidget(row, 2));
            QVERIFY(photo);
            const QPixmap picture = photo->pixmap(Qt::ReturnByValue);
            QCOMPARE(picture.isNull(), !it->photo.isValid());
            if (!picture.isNull())
                QVERIFY(closeTo(picture.toImage().pixelColor(10, 10), it->photo));

            // Each of the four buttons carries its own row index in the "row" property, which is
            // how a click finds its row.
            const QList<QPushButton *> buttons = rowButtons(t, row);
            QCOMPARE(buttons.size(), 4);
            for (const QPushButton *button : buttons)
                QCOMPARE(button->property("row").toInt(), row);
        }
    }

    // Just the widgets the table drives, outside any window.
    struct TableWidgets
    {
        // ClientTable keeps pointers to these members. The test declares its ClientTable after
        // this struct so it is destroyed first, while the widgets still exist.
        QTableWidget table;
        QLineEdit search;
        QLabel welcome;
        QToolButton deleteButton;
        QToolButton editButton;
        QToolButton appointmentsButton;

        ClientTable::Widgets widgets()
        {
            // The pointers are given in the order of ClientTable::Widgets' members, since
            // aggregate initialisation is positional.
            return {&table, &search, &welcome, &deleteButton, &editButton, &appointmentsButton};
        }
    };

    // Gender and the Avatar bytes appear in no cell. So currentClient must return the record that
    // was filled in, not one rebuilt from the cell texts.
    static ClientRecord record(const QString &id, const QString &first, const QString &gender)
    {
        ClientRecord c;
        c.ClientID = id;
        c.FirstName = first;
        c.LastName = QStringLiteral("Last ") + first;
        c.Gender = gender; // in no cell: only the record holds it
        c.Avatar = QByteArray("photo of ") + first.toUtf8();
        c.ClientTherapyName = QStringLiteral("Queue of ") + first;
        return c;
    }

    static void addAll(const QVector<Expected> &clients)
    {
        for (const Expected &e : clients)
            QVERIFY(ViewData::addClient(e.id, e.client));
    }

private Q_SLOTS:
    void rowsInFirstNameOrderWithEveryCellOfTheSameClient()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        const QVector<Expected> clients = unsortedClients();
        addAll(clients);

        MainWindow window;
        QTableWidget *t = table(window);
        // Qt sorting stays off, so the row order is the order in which the rows were filled.
        QVERIFY(!t->isSortingEnabled());
        QStringList names;
        for (int row = 0; row < t->rowCount(); ++row)
            names << text(t, row, 7);
        QCOMPARE(names, firstNameOrder());
        verifyRowsBelongToTheirClients(t, clients);

        // Column 0 and the text columns 7 to 14 exist only to be read, never shown.
        for (int column : {0, 7, 8, 9, 10, 11, 12, 13, 14})
            QVERIFY(t->isColumnHidden(column));
        for (int column = 1; column <= 6; ++column)
            QVERIFY(!t->isColumnHidden(column));
        // Every row has a fixed height of 123.
        for (int row = 0; row < t->rowCount(); ++row)
            QCOMPARE(t->rowHeight(row), 123);
        // Start-up makes the first client current.
        QCOMPARE(t->currentRow(), 0);
    }

    void refillFromChangedRegister()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVector<Expected> clients = unsortedClients();
        addAll(clients);
        MainWindow window;
        QTableWidget *t = table(window);

        // One client goes, two arrive, and the user has clicked a header so
        // the form's own sorting would reorder rows while they fill.
        QVERIFY(ViewData::removeClient(10));
        clients.erase(std::find_if(clients.begin(), clients.end(),
                                   [](const Expected &e) { return e.id == 10; }));
        // Aaron sorts before every existing first name, so the refill shifts all earlier rows down
        // by one.
        Expected early{7, ViewData::named("Aaron", "First"), QColor(Qt::cyan)};
        early.client.Avatar = ViewData::photo(early.photo);
        const Expected late{55, ViewData::named("Yves", "Last"), QColor()};
        for (const Expected &e : {early, late}) {
            QVERIFY(ViewData::addClient(e.id, e.client));
            clients.append(e);
        }
        // Sorting by the id column in descending order would move rows while they fill. The refill
        // must turn sorting off first, as checked after ReadClientData.
        t->setSortingEnabled(true);
        t->sortByColumn(0, Qt::DescendingOrder);
        t->setCurrentCell(3, 0);

        // Reads the register again into the same table.
        window.ReadClientData();
        QVERIFY(!t->isSortingEnabled());
        QStringList names;
        for (int row = 0; row < t->rowCount(); ++row)
            names << text(t, row, 7);
        // Carl is gone, and Aaron and Yves sit in FirstName order, capitals first.
        QCOMPARE(names, (QStringList{"Aaron", "Anna", "Bea", "Mia", "Yves", "Zed", "anna"}));
        verifyRowsBelongToTheirClients(t, clients);
        // The current row index stays current.
        QCOMPARE(t->currentRow(), 3);
    }

    // No client database is created, so the register is empty from the start.
    void emptyRegister()
    {
        WindowEnvironment environment;
        MainWindow window;
        QTableWidget *t = table(window);
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(t->isHidden());
        auto *welcome = child<QLabel>(window, "label_NoClients");
        QVERIFY(!welcome->isHidden());
        // The welcome text is deliberately rich text; this is unlike stored client texts.
        QCOMPARE(welcome->textFormat(), Qt::RichText);
        QVERIFY(welcome->text().startsWith(
            "<b><font color='#55AA00'>Welcome to Zelvan</font></b><br/><br/>It seems like you"));
        QVERIFY(welcome->text().endsWith("under the <b>Help</b> menu"));
        for (const char *name : {"pushButton_DeleteClient", "pushButton_EditClient",
                                 "lineEdit_SearchQueryClient", "Button_Appointments"})
            QVERIFY2(!child<QWidget>(window, name)->isEnabled(), name);
        // Adding a client stays possible when the register is empty; deleting, editing, searching
        // and appointments do not.
        QVERIFY(child<QWidget>(window, "pushButton_AddClient")->isEnabled());

        // Nothing to select on an empty table.
        window.JumpToFirstClient();
        // With no rows, jumping to the first client leaves no current index rather than an invalid
        // one.
        QVERIFY(!t->currentIndex().isValid());

        // The first client fills the page.
        QVERIFY(ViewData::addClient(1, ViewData::named("Ida", "Ray")));
        window.ReadClientData();
        QVERIFY(!t->isHidden());
        QVERIFY(welcome->isHidden());
        for (const char *name : {"pushButton_DeleteClient", "pushButton_EditClient",
                                 "lineEdit_SearchQueryClient", "Button_Appointments"})
            QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);

        // And removing it empties it again.
        QVERIFY(ViewData::removeClient(1));
        // Removing the only client returns the page to the welcome state.
        window.ReadClientData();
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(t->isHidden());
        QVERIFY(!welcome->isHidden());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const QStringList everyone = {"Anna", "Bob", "Carl", "Dana", "Eve"};
        QTest::newRow("empty shows all") << "" << everyone;
        // "anna" matches Anna's first name, "JOANNA" in Bob's notes and "ANNA protocol" in Carl's
        // queue title. Dana's gender, birthday and id 4242 are never searched.
        QTest::newRow("name, notes and queue title")
            << "anna" << QStringList{"Anna", "Bob", "Carl"};
        QTest::newRow("any case") << "aNnA" << QStringList{"Anna", "Bob", "Carl"};
        QTest::newRow("last name") << "SMITH" << QStringList{"Eve"};
        QTest::newRow("birth city") << "harbour" << QStringList{"Dana"};
        QTest::newRow("current city") << "hilltown" << QStringList{"Eve"};
        QTest::newRow("country") << "norland" << QStringList{"Carl"};
        QTest::newRow("contact number") << "0172" << QStringList{"Bob"};
        QTest::newRow("gender never") << "nonbinary" << QStringList{};
        QTest::newRow("birthday never") << "1977" << QStringList{};
        QTest::newRow("id never") << "4242" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);

        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        ViewData::Client anna = ViewData::named("Anna", "Kay");
        ViewData::Client bob = ViewData::named("Bob", "Ode");
        bob.Information = "Met JOANNA at the fair";
        bob.ContactNo = "0172-555";
        ViewData::Client carl = ViewData::named("Carl", "Pym");
        carl.ClientTherapyName = "ANNA protocol";
        carl.Country = "Norland";
        ViewData::Client dana = ViewData::named("Dana", "Roe");
        dana.Gender = "nonbinary";
        dana.Birthday = "1977-02-03";
        dana.BornCity = "Harbour";
        ViewData::Client eve = ViewData::named("Eve", "Smith");
        eve.CurrentCity = "Hilltown";
        QVERIFY(ViewData::addClient(1, anna));
        QVERIFY(ViewData::addClient(2, bob));
        QVERIFY(ViewData::addClient(3, carl));
        QVERIFY(ViewData::addClient(4242, dana));
        QVERIFY(ViewData::addClient(5, eve));

        MainWindow window;
        auto *box = child<QLineEdit>(window, "lineEdit_SearchQueryClient");
        // Setting other text first makes sure the change signal fires even when the tested text is
        // empty, since setting the empty box to "" again would change nothing.
        box->setText("something first");
        box->setText(text);
        QCOMPARE(visibleFirstNames(table(window)), shown);
    }

    void clearingTheSearchShowsAllAndSelectsTheFirstRow()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna", "A")));
        QVERIFY(ViewData::addClient(2, ViewData::named("Bob", "B")));
        QVERIFY(ViewData::addClient(3, ViewData::named("Cleo", "C")));
        MainWindow window;
        QTableWidget *t = table(window);
        auto *box = child<QLineEdit>(window, "lineEdit_SearchQueryClient");
        box->setText("cleo");
        QCOMPARE(visibleFirstNames(t), QStringList{"Cleo"});
        // Under a search the first client shown is the first client.
        window.JumpToFirstClient();
        // Cleo is the only row shown, so the first visible row is row 2, not row 0.
        QCOMPARE(t->currentRow(), 2);

        QTest::mouseClick(child<QPushButton>(window, "pushButton_ClearSearchClients"),
                          Qt::LeftButton);
        QVERIFY(box->text().isEmpty());
        QCOMPARE(visibleFirstNames(t), (QStringList{"Anna", "Bob", "Cleo"}));
        // Clearing shows every row again and makes row 0 current, and the side bar follows to
        // Anna.
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Anna A"));

        box->setText("nobody");
        window.JumpToFirstClient();
        // When the search leaves no row visible, jumping leaves no row current.
        QCOMPARE(t->currentRow(), -1);
    }

    // Rows hidden by index must follow the records, not stay hidden.
    void refillAppliesTheSearchAgain()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna", "A")));
        QVERIFY(ViewData::addClient(2, ViewData::named("Bob", "B")));
        QVERIFY(ViewData::addClient(3, ViewData::named("Cleo", "Banks")));
        MainWindow window;
        QTableWidget *t = table(window);
        child<QLineEdit>(window, "lineEdit_SearchQueryClient")->setText("b");
        // "b" matches Bob's first name and Cleo's last name, Banks.
        QCOMPARE(visibleFirstNames(t), (QStringList{"Bob", "Cleo"}));

        // A new first row moves every client down one row.
        QVERIFY(ViewData::addClient(4, ViewData::named("Abe", "Nobody")));
        window.ReadClientData();
        QCOMPARE(visibleFirstNames(t), (QStringList{"Abe", "Bob", "Cleo"}));
        // Row 1 was visible while it held Bob, so its hidden state must be worked out again from
        // its new record, Anna.
        QVERIFY(t->isRowHidden(1)); // Anna
    }

    void groupIcons_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("picture");
        // Ratings 1 to 5 each have their own icon. 0, 6, 7 and -1 fall back to the clear icon.
        QTest::newRow("0") << 0 << ":/assets/Icon_Transparent_Clear.png";
        QTest::newRow("1") << 1 << ":/assets/Icon_Transparent_Green.png";
        QTest::newRow("2") << 2 << ":/assets/Icon_Transparent_Yellow.png";
        QTest::newRow("3") << 3 << ":/assets/Icon_Transparent_Red.png";
        QTest::newRow("4") << 4 << ":/assets/Icon_Transparent_Blue.png";
        QTest::newRow("5") << 5 << ":/assets/Icon_Transparent_Purple.png";
        QTest::newRow("6") << 6 << ":/assets/Icon_Transparent_Clear.png";
        QTest::newRow("7") << 7 << ":/assets/Icon_Transparent_Clear.png";
        QTest::newRow("-1") << -1 << ":/assets/Icon_Transparent_Clear.png";
    }
    void groupIcons()
    {
        QFETCH(int, rating);
        QFETCH(QString, picture);
        QCOMPARE(ClientTable::GetGoupIDName(rating), picture);
        // The path must also name a resource that really loads.
        QVERIFY(!QPixmap(picture).isNull());
    }

    void aRatingThatIsNoNumberShowsTheClearIcon()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        ViewData::Client c = ViewData::named("Ola", "N");
        c.Rating = "x";
        QVERIFY(ViewData::addClient(1, c));
        MainWindow window;
        const QLabel *icon = table(window)->cellWidget(0, 1)->findChild<QLabel *>();
        QCOMPARE(icon->pixmap(Qt::ReturnByValue).toImage(),
                 QPixmap(":/assets/Icon_Transparent_Clear.png").toImage());
    }

    // Each row button makes its own row current before its action runs.
    void rowButtonsActOnTheirOwnRow_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("edit") << 0 << "Edit Therapy";
        QTest::newRow("clear") << 1 << "Clear Therapy";
        QTest::newRow("channel A") << 2 << "Send Therapy To A";
        QTest::newRow("channel B") << 3 << "Send Therapy To B";
    }
    // Cleo is row 2 while row 0 is current, so a button that acted on the current row would report
    // Anna instead.
    void rowButtonsActOnTheirOwnRow()
    {
        QFETCH(int, button);
        QFETCH(QString, text);

        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna", "A")));
        QVERIFY(ViewData::addClient(2, ViewData::named("Bob", "B")));
        ViewData::Client cleo = ViewData::named("Cleo", "C");
        cleo.ClientTherapyName = "Evening queue";
        cleo.ContactNo = "555-3";
        QVERIFY(ViewData::addClient(3, cleo));
        MainWindow window;
        QTableWidget *t = table(window);
        QCOMPARE(t->currentRow(), 0);

        auto *clients = window.findChild<ClientTable *>();
        QVERIFY(clients);
        // Only the row's selection is under test here, not the actions the
        // window runs (dialogs, channel loading).
        QObject::disconnect(clients, nullptr, &window, nullptr);
        const QList<void (ClientTable::*)()> signalsByButton = {
            &ClientTable::editTherapyRequested, &ClientTable::clearTherapyRequested,
            &ClientTable::loadIntoChannelARequested, &ClientTable::loadIntoChannelBRequested};
        std::optional<ClientRecord> seen;
        int seenRow = -1;
        int actions = 0;
        for (int i = 0; i < signalsByButton.size(); ++i) {
            // All four signals are connected, but only the tested button's index counts. So
            // actions equal to 1 also proves that no other signal fired.
            connect(clients, signalsByButton.at(i), this, [&, i] {
                if (i == button) {
                    seen = clients->currentClient();
                    seenRow = t->currentRow();
                    ++actions;
                }
            });
        }

        QPushButton *pressed = rowButtons(t, 2).at(button);
        QCOMPARE(pressed->text(), text);
        QCOMPARE(pressed->objectName(), QString("TableButton"));
        pressed->click();
        QCOMPARE(actions, 1);
        QCOMPARE(seenRow, 2);
        QVERIFY(seen);
        QCOMPARE(seen->ClientID, QString("3"));
        QCOMPARE(seen->FirstName, QString("Cleo"));
        QCOMPARE(seen->LastName, QString("C"));
        QCOMPARE(seen->ClientTherapyName, QString("Evening queue"));
        // The side bar followed the selection.
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Cleo C"));
        QCOMPARE(child<QLabel>(window, "client_Label_ContactNo")->text(), QString("555-3"));
    }

    // The current client is the whole record its row was filled from, and
    // only while the user can see the row; a walk over every row reaches
    // the rows a search hides.
    void theCurrentClientIsTheRecordOfTheShownCurrentRow()
    {
        // The ClientTable works here without any MainWindow, on the loose widgets only.
        TempHome home;
        TableWidgets w;
        ClientTable clients(w.widgets());
        const QVector<ClientRecord> inRegister = {record("12", "Ada", "f"), record("3", "Ben", "m"),
                                                  record("40", "Cyd", "x")};
        clients.fill(inRegister);
        QCOMPARE(clients.rowCount(), 3);
        // Filling does not make any row current.
        QVERIFY(!clients.currentClient());

        // makeClientCurrent finds the row by id: "3" is Ben in row 1.
        clients.makeClientCurrent("3");
        QCOMPARE(w.table.currentRow(), 1);
        const std::optional<ClientRecord> ben = clients.currentClient();
        QVERIFY(ben);
        QCOMPARE(ben->ClientID, QString("3"));
        QCOMPARE(ben->Gender, QString("m"));
        QCOMPARE(ben->Avatar, QByteArray("photo of Ben"));
        QCOMPARE(ben->displayName(), QString("Ben Last Ben"));

        w.search.setText("cyd");
        clients.filter(w.search.text());
        // Ben's row is hidden by the search, so there is no current client even though row 1 may
        // still be the table's current row.
        QVERIFY(!clients.currentClient());
        // clientAt reads by row regardless of the search, and gives nothing outside 0 to rowCount
        // - 1.
        QCOMPARE(clients.clientAt(1).value_or(ClientRecord()).FirstName, QString("Ben"));
        QVERIFY(!clients.clientAt(3));
        QVERIFY(!clients.clientAt(-1));

        // makeAnyRowCurrent reaches hidden rows too, but an index past the end leaves no row
        // current.
        clients.makeAnyRowCurrent(0);
        QCOMPARE(w.table.currentRow(), 0);
        QVERIFY(w.table.isRowHidden(0));
        clients.makeAnyRowCurrent(3);
        QCOMPARE(w.table.currentRow(), -1);

        // A refill puts other records under the same rows.
        w.search.clear();
        clients.filter(QString());
        clients.makeClientCurrent("40");
        // Cyd's row 2 was current. After a refill with two records the current row is 1, and the
        // current client is Eli, the record now under it.
        clients.fill({record("7", "Dot", "f"), record("8", "Eli", "m")});
        QCOMPARE(w.table.currentRow(), 1);
        QCOMPARE(clients.currentClient().value_or(ClientRecord()).ClientID, QString("8"));
        clients.clear();
        QCOMPARE(clients.rowCount(), 0);
        QVERIFY(!clients.currentClient());
    }

    // Only the rows in and near the view hold widgets; rows that scroll or
    // are searched into view get theirs, with buttons that act on them.
    void rowsInViewHaveTheirWidgets()
    {
        // The 60 clients are named N01 to N60, with the zero padding keeping text order equal to
        // number order. Every 20th client has "twentieth" in its notes.
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        for (int id = 1; id <= 60; ++id) {
            ViewData::Client c = ViewData::named(QString("N%1").arg(id, 2, 10, QChar('0')), "X");
            c.Information = id % 20 == 0 ? "twentieth" : "";
            QVERIFY(ViewData::addClient(id, c));
        }
        MainWindow window;
        QVERIFY(showClientsPage(window));
        QTableWidget *t = table(window);
        QApplication::processEvents();

        // The photo label in column 2 marks a row whose widgets exist.
        auto rowsWithWidgets = [t] {
            QList<int> rows;
            for (int row = 0; row < t->rowCount(); ++row) {
                if (t->cellWidget(row, 2))
                    rows << row;
            }
            return rows;
        };
        auto checkRowsInView = [&] {
            const int first = t->rowAt(0);
            // The rows at the top and bottom pixel of the viewport bound what the user can see.
            const int last = t->rowAt(t->viewport()->height() - 1);
            QVERIFY(first >= 0 && last >= first);
            for (int row = first; row <= last; ++row) {
                if (t->isRowHidden(row))
                    continue;
                QCOMPARE(cellLabels(t, row, 3).value(0), text(t, row, 7));
                const QList<QPushButton *> buttons = rowButtons(t, row);
                QCOMPARE(buttons.size(), 4);
                QCOMPARE(buttons.first()->property("row").toInt(), row);
            }
            // Fewer than 40 of the 60 rows hold widgets, so widgets are made only around the view.
            QVERIFY(rowsWithWidgets().size() < 40);
        };
        checkRowsInView();
        QVERIFY(!rowsWithWidgets().contains(59));

        t->scrollToBottom();
        QApplication::processEvents();
        checkRowsInView();
        QVERIFY(rowsWithWidgets().contains(59));
        // Scrolling to the bottom removes the widgets of rows that have left the view, not only
        // adds the new ones.
        QVERIFY(!rowsWithWidgets().contains(0));

        auto *clients = window.findChild<ClientTable *>();
        QObject::disconnect(clients, nullptr, &window, nullptr);
        QString loaded;
        connect(clients, &ClientTable::loadIntoChannelBRequested, this,
                [&] { loaded = clients->currentClient().value_or(ClientRecord()).FirstName; });
        // The channel B button of the last row must act on that row's client, N60.
        rowButtons(t, 59).at(3)->click();
        QCOMPARE(loaded, QString("N60"));

        t->scrollToTop();
        child<QLineEdit>(window, "lineEdit_SearchQueryClient")->setText("twentieth");
        QApplication::processEvents();
        QCOMPARE(visibleFirstNames(t), (QStringList{"N20", "N40", "N60"}));
        // Rows 19, 39 and 59 become visible through the search and must have their widgets filled
        // with their own names.
        for (int row : {19, 39, 59})
            QCOMPARE(cellLabels(t, row, 3).value(0), text(t, row, 7));
    }

    void clearingDoesNotRunTheSideBarPerRow()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        for (int id = 1; id <= 30; ++id)
            QVERIFY(ViewData::addClient(
                id, ViewData::named(QString("N%1").arg(id, 2, 10, QChar('0')), "X")));
        MainWindow window;
        QTableWidget *t = table(window);
        // Row 0 is made current so that the side bar shows N01 before clearing.
        t->setCurrentCell(0, 0);
        QSignalSpy selections(t, &QTableWidget::itemSelectionChanged);
        window.ClearClientsListEntries();
        QCOMPARE(t->rowCount(), 0);
        // Clearing 30 rows emits no selection change, so the side bar keeps its last client
        // instead of being refreshed once per row.
        QCOMPARE(selections.count(), 0);
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("N01 X"));
    }

    // An action on "the selected client" never reaches a client the search
    // hides: such a row stops being current.
    void aSearchThatHidesTheSelectedClientLeavesNoneCurrent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("load into A") << "actionLoad_Therapy_Into_Channel_A";
        QTest::newRow("load into B") << "actionLoad_Therapy_Into_Channel_B";
    }
    void aSearchThatHidesTheSelectedClientLeavesNoneCurrent()
    {
        QFETCH(QString, action);
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        ViewData::Client anna = ViewData::named("Anna", "Kay");
        anna.ClientTherapyName = "Morning queue";
        ViewData::Client bob = ViewData::named("Bob", "Ode");
        bob.ClientTherapyName = "Evening queue";
        QVERIFY(ViewData::addClient(1, anna));
        QVERIFY(ViewData::addClient(2, bob));
        MainWindow window;
        QTableWidget *t = table(window);
        auto *pages = child<QStackedWidget>(window, "MainStackWidget");
        pages->setCurrentIndex(0);
        t->selectRow(1);
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Bob Ode"));

        child<QLineEdit>(window, "lineEdit_SearchQueryClient")->setText("anna");
        // Bob's row is hidden, and being hidden also removes it from being current.
        QVERIFY(t->isRowHidden(1));
        QCOMPARE(t->currentRow(), -1);
        QVERIFY(!window.findChild<ClientTable *>()->currentClient());

        // The action runs on "the selected client", of which there is none now.
        child<QAction>(window, action)->trigger();
        // Nothing was loaded: the clients page stays, no channel names Bob.
        QCOMPARE(pages->currentIndex(), 0);
        for (const char *name : {"label_TherapyClientName_A", "label_TherapyClientName_B"})
            QVERIFY2(!child<QLabel>(window, name)->text().contains("Bob"), name);

        // The client the user can see is acted on once selected.
        t->selectRow(0);
        QCOMPARE(
            window.findChild<ClientTable *>()->currentClient().value_or(ClientRecord()).FirstName,
            QString("Anna"));
    }

    // A long name is cut with "…" within its column, whole as the tool tip.
    void aLongNameIsCutWithinItsColumn_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("firstCut");
        QTest::addColumn<bool>("lastCut");
        // Each name is 30 characters long. One with blanks checks that spaces do not let the name
        // wrap.
        QTest::newRow("last name of 30 characters")
            << "Anna"
            << "Oberhauser-Wittgenstein-Kowals" << false << true;
        QTest::newRow("last name of 30 characters with blanks")
            << "Anna"
            << "von Oberhauser Wittgenstein Ko" << false << true;
        QTest::newRow("first name of 30 characters") << "Bartholomew-Maximilian-Fredrik"
                                                     << "Kay" << true << false;
        QTest::newRow("short names") << "Anna"
                                     << "Kay" << false << false;
    }
    void aLongNameIsCutWithinItsColumn()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, firstCut);
        QFETCH(bool, lastCut);
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named(first, last)));
        MainWindow window;
        QVERIFY(showClientsPage(window));
        QTableWidget *t = table(window);
        // The name cell holds two labels, first name then last name.
        QWidget *cell = t->cellWidget(0, ClientTable::NameColumn);
        QVERIFY(cell);
        const QList<QLabel *> labels = cell->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        const QString wholes[] = {first, last};
        const bool cuts[] = {firstCut, lastCut};
        for (int i = 0; i < 2; ++i) {
            const QLabel *label = labels.at(i);
            QTRY_VERIFY2(ElidedTextChecks::cutFault(label, wholes[i], cuts[i]).isEmpty(),
                         qPrintable(ElidedTextChecks::cutFault(label, wholes[i], cuts[i])));
            // Each label must lie within its cell, and the cell must be no wider than its column.
            QVERIFY2(cell->rect().contains(label->geometry()), qPrintable(wholes[i]));
        }
        QVERIFY(cell->width() <= t->columnWidth(ClientTable::NameColumn));
    }

    // Names and other stored texts are shown as typed: an imported register
    // is outside input, and markup in it must not turn into headlines or links.
    void storedTextsAreShownAsPlainText()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        // Markup in names, the contact number and the city must show as typed.
        ViewData::Client c = ViewData::named("<h1 style=color:red>URGENT</h1>",
                                             "<a href='https://x.example/'>link</a>");
        c.ContactNo = "<b>555</b>";
        c.CurrentCity = "<font color=red>Town</font>";
        QVERIFY(ViewData::addClient(1, c));
        MainWindow window;
        QVERIFY(showClientsPage(window));
        QTableWidget *t = table(window);
        // The labels hold the raw strings, tags included.
        QCOMPARE(cellLabels(t, 0, 3), (QStringList{c.FirstName, c.LastName}));
        QCOMPARE(cellLabels(t, 0, 4), (QStringList{c.ContactNo, c.CurrentCity}));
        for (int column : {3, 4}) {
            for (QLabel *label : t->cellWidget(0, column)->findChildren<QLabel *>()) {
                // paintsRed checks the rendered label, so markup that took effect would show as
                // red pixels.
                QVERIFY2(!paintsRed(*label), qPrintable(label->text()));
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
    }

    void anUnreadableRegisterEndsTheProgram()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Anna", "A")));
        MainWindow window;
        QVERIFY(environment.boxes.shown().isEmpty());
        // The database file disappears while the window is running, so the next read fails.
        QVERIFY(QFile::remove(ProgramFolder::clientDatabasePath()));

        window.ReadClientData();
        // Exactly one message box is shown for the failed read.
        QCOMPARE(environment.boxes.count(), 1);
        const auto box = environment.boxes.last();
        QVERIFY(box.text.startsWith("Zelvan has encountered an unrecoverable issue\nwhile "
                                    "attempting to read from databases and will now close.\n\n"
                                    "Please Reinstall Zelvan or contact us\n\n"));
        // It names the file.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(ProgramFolder::clientDatabasePath())),
                 qPrintable(box.text));
        // The box has no title, and its picture is the resource drawn at size 128.
        QVERIFY(box.title.isEmpty());
        QCOMPARE(box.picture, QString(":/assets/Zelvan.png"));
        QCOMPARE(box.pictureSize, 128);
        // The table keeps what it showed, and nothing was created.
        QCOMPARE(table(window)->rowCount(), 1);
        // The failed read must not create a new, empty database in place of the missing file.
        QVERIFY(!QFile::exists(ProgramFolder::clientDatabasePath()));
    }
};

QTEST_MAIN(TestClientTable)
#include "test_clienttable.moc"
