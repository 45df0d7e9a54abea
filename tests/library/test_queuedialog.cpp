/*
 * Drives the dialog that edits one client's therapy queue: a library table, the client's queue, a
 * title field, a search field and two running totals. Each test builds the dialog against a fresh
 * library of four therapies and a client database with two clients. Ann's queue lists two
 * therapies around an id that has no library record. Bob has an empty queue and the stored title
 * "None". Widgets are reached by object name through Form, and actions are driven by mouse clicks,
 * emitted table signals or direct slot calls. Message boxes, the desktop URL opener and a full
 * disk are replaced by fakes, so tests can read what was shown or opened and then check the
 * database.
 */
#include "AddEditClientTherapyQue.h"
#include "DamagedFiles.h"
#include "ElidedTextChecks.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "LibraryFixture.h"
#include "ProgramFolder.h"
#include "RedPixels.h"
#include "TempHome.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace LibraryFixture;

namespace {

// Looks up the dialog's widgets by object name once; a pointer is null when the dialog has no
// child of that name and type, which formHasItsWidgets checks before other tests rely on it.
struct Form
{
    explicit Form(QDialog &d)
        : library(d.findChild<QTableWidget *>("tableTherapyList")),
          queue(d.findChild<QTableWidget *>("tableClientTherapies")),
          title(d.findChild<QLineEdit *>("lineEdit_TherapyTitle")),
          search(d.findChild<QLineEdit *>("lineEdit_Search")),
          total(d.findChild<QLabel *>("label_TotalRunTime")),
          filtered(d.findChild<QLabel *>("label_TotalRunTimeFiltered")),
          header(d.findChild<QLabel *>("MainHeaderLabel")),
          queueHeader(d.findChild<QLabel *>("label_ClientQueHeader")),
          add(d.findChild<QPushButton *>("Button_Add")),
          clear(d.findChild<QPushButton *>("pushButton_Clear")),
          finish(d.findChild<QPushButton *>("Button_Finish")),
          cancel(d.findChild<QPushButton *>("Button_Cancel")),
          clearSearch(d.findChild<QToolButton *>("toolButton_ClearSearchField"))
    {
    }

    // Reads column c of every row, hidden or not, in view order; every cell must hold an item, or
    // this dereferences null.
    static QStringList column(const QTableWidget *t, int c)
    {
        QStringList texts;
        for (int r = 0; r < t->rowCount(); ++r)
            texts.append(t->item(r, c)->text());
        return texts;
    }
    // Column 1 holds the item code; rows hidden by the search are skipped.
    QStringList visibleItemCodes() const
    {
        QStringList codes;
        for (int r = 0; r < library->rowCount(); ++r)
            if (!library->isRowHidden(r))
                codes.append(library->item(r, 1)->text());
        return codes;
    }
    // Add acts on the library's current row, so the row is made current before the click.
    void addLibraryRow(int row)
    {
        library->setCurrentCell(row, 1);
        QTest::mouseClick(add, Qt::LeftButton);
    }

    QTableWidget *library, *queue;
    QLineEdit *title, *search;
    QLabel *total, *filtered, *header, *queueHeader;
    QPushButton *add, *clear, *finish, *cancel;
    QToolButton *clearSearch;
};

} // namespace

class TestQueueDialog : public QObject
{
    Q_OBJECT
    TempHome home;
    // Library keys in makeLibrary's order, not the dialog's sorted order: therapies[0] is C00030
    // and therapies[1] is C00010.
    QStringList therapies;
    // clients[0] is Ann and clients[1] is Bob.
    QStringList clients;

private Q_SLOTS:
    void init()
    {
        // Without a settings file the filtered total equals the full one, as
        // opensWithTheStoredQueue expects; tests that need the filters write their own settings.
        QFile::remove(ProgramFolder::settingsPath());
        // The therapies are listed out of code order so the dialog's sort by item code can be
        // seen; "Beta & Co #1?" holds characters that have meaning in a URL.
        therapies = makeLibrary({
            {"C00030", "Gamma", "Third", "", {{"30", 30000}, {"300", 180000}}, "00:03:30"},
            {"C00010", "Alpha", "Alpha", "", {{"10", 10000}}, "00:00:10"},
            {"C00020", "Beta & Co #1?", "Second", "", {{"20", 20000}}, "00:00:20"},
            {"X00021", "Delta", "Fourth", "", {{"40", 40000}}, "00:00:40"},
        });
        // "999" has no library record and sits between two real ids in Ann's queue.
        clients = makeClients({{"Ann", "Lee", "Morning", {therapies[0], "999", therapies[1]}},
                               {"Bob", "Ray", "None", {}}});
    }

    void formHasItsWidgets()
    {
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        QVERIFY(f.library && f.queue && f.title && f.search && f.total && f.filtered && f.header &&
                f.queueHeader && f.add && f.clear && f.finish && f.cancel && f.clearSearch);
        // Designer labels and layouts must also exist under their object names.
        for (const char *name : {"label_13", "label_4", "label_8", "label", "label_3", "label_5"})
            QVERIFY2(dialog.findChild<QLabel *>(name), name);
        for (const char *name : {"gridLayout_2", "gridLayout_5", "gridLayout"})
            QVERIFY2(dialog.findChild<QGridLayout *>(name), name);
        QCOMPARE(dialog.objectName(), QString("AddEditClientTherapyQue"));
        QCOMPARE(dialog.windowTitle(), QString("Add or edit client therapy"));
        QCOMPARE(dialog.minimumWidth(), 1280);
        QVERIFY(dialog.windowState() & Qt::WindowMaximized);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(f.search->placeholderText(), QString("Search Therapy"));
        QCOMPARE(f.header->text(), QString("Add New Therapy For Ann Lee"));
        QCOMPARE(f.queueHeader->text(), QString("Ann Lee's Therapy List"));
        // Both tables share the same columns and settings: five columns, column 0 hidden, a custom
        // context menu and no in-place editing.
        for (QTableWidget *t : {f.library, f.queue}) {
            QCOMPARE(t->columnCount(), 5);
            QVERIFY(t->isColumnHidden(0));
            QCOMPARE(t->contextMenuPolicy(), Qt::CustomContextMenu);
            QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(t->horizontalHeaderItem(3)->text(), QString("Other Name(s)"));
        }
        QCOMPARE(dialog.focusWidget(), f.title);
    }

    // A stored name is shown as typed, never read as markup.
    void theClientsNameIsPlainText()
    {
        // paintsRed inspects the rendered label; if the name were read as rich text, the heading
        // would be drawn in red.
        const QString name = "<h1 style=color:red>X</h1> Lee";
        AddEditClientTherapyQue dialog(clients[0], name);
        Form f(dialog);
        // A size of 1400 by 800 is at or above the size where layoutFollowsTheSize expects the
        // wide layout.
        dialog.resize(1400, 800);
        for (QLabel *label : {f.header, f.queueHeader}) {
            QVERIFY(ElidedTextChecks::wholeText(label).contains(name));
            QVERIFY2(!paintsRed(*label), qPrintable(label->objectName()));
        }
    }

    // A long name is cut with "…" in the heading of the client's list, whole
    // in its tool tip, and leaves the library's list and its search field
    // the widths they have beside a short name.
    // Shown as on a screen of 1440 by 900, whatever the test's screen.
    static void showWide(QDialog &dialog)
    {
        // The dialog maximizes itself on opening, so its state is cleared first; otherwise the
        // screen size would override the resize.
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(1440, 900);
        dialog.show();
    }

    void aLongNameIsCutAndLeavesTheLibrarysWidth_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("60 letters")
            << "Maximiliane-Friederike-Theodora Oberhauser-Wittgenstein-Kowa" << true;
        QTest::newRow("short") << "Ann Lee" << false;
    }
    void aLongNameIsCutAndLeavesTheLibrarysWidth()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        int libraryWidth = 0;
        int searchWidth = 0;
        {
            AddEditClientTherapyQue reference(clients[0], "Ann Lee");
            showWide(reference);
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            Form r(reference);
            libraryWidth = r.library->width();
            searchWidth = r.search->width();
        }
        AddEditClientTherapyQue dialog(clients[0], name);
        showWide(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Form f(dialog);
        const QString whole = name + "'s Therapy List";
        // QTRY retries because the cut text is set only after layout and resize events; the
        // message shows what differed.
        QTRY_VERIFY2(ElidedTextChecks::cutFault(f.queueHeader, whole, cut).isEmpty(),
                     qPrintable(ElidedTextChecks::cutFault(f.queueHeader, whole, cut)));
        // The widths match the reference, so a long heading does not take width from the library
        // list or its search field.
        QCOMPARE(f.library->width(), libraryWidth);
        QCOMPARE(f.search->width(), searchWidth);
    }

    void emptyClientIdKeepsTheFormTexts()
    {
        // With an empty client id, nothing is loaded and the headings keep their form texts; the
        // name "Nobody" is not used.
        AddEditClientTherapyQue dialog(QString(), "Nobody");
        Form f(dialog);
        QCOMPARE(f.header->text(), QString("Add New Therapy For ..."));
        QCOMPARE(f.queueHeader->text(), QString("Clients Therapy List"));
        QCOMPARE(f.queue->rowCount(), 0);
    }

    void opensWithTheStoredQueue()
    {
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        QCOMPARE(f.title->text(), QString("Morning"));
        // The id without a library record is skipped; the next follows directly.
        QCOMPARE(Form::column(f.queue, 1), (QStringList{"C00030", "C00010"}));
        QCOMPARE(Form::column(f.queue, 4), (QStringList{"00:03:30", "00:00:10"}));
        // The total adds the two loaded rows: 00:03:30 + 00:00:10 = 00:03:40; with no settings,
        // the filtered total is the same.
        QCOMPARE(f.total->text(), QString("00:03:40"));
        QCOMPARE(f.filtered->text(), QString("00:03:40"));
        QCOMPARE(f.queue->currentRow(), 0);
        // The library in item-code order, first row selected.
        QCOMPARE(Form::column(f.library, 1), (QStringList{"C00010", "C00020", "C00030", "X00021"}));
        QCOMPARE(f.library->currentRow(), 0);
    }

    void storedNoneIsNoTitle()
    {
        FakeMessageBoxes boxes;
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        // The stored title "None" is shown as an empty field.
        QVERIFY(f.title->text().isEmpty());
        QCOMPARE(f.total->text(), QString("00:00:00"));
        dialog.show();
        QTest::mouseClick(f.finish, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1); // the title is checked before the empty queue
        QCOMPARE(boxes.last().text, QString("Invalid Or No Therapy Description Set...\n\nA valid "
                                            "therapy description must be set before saving."));
        QCOMPARE(boxes.last().pictureSize, 120);
        // A refused save keeps the dialog open.
        QVERIFY(dialog.isVisible());
    }

    void addRemoveAndClearKeepTheTotals()
    {
        // With these settings the filtered total leaves out steps above 100 Hz and steps that
        // repeat ones already counted.
        writeSettings({"UseSHS=true", "UseHPF=true", "HPFValue=100"});
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        f.addLibraryRow(2); // C00030, 00:03:30, its 300 Hz step above the limit
        // 30000 + 180000 ms = 210000 ms, shown as 00:03:30; the filtered total keeps only the 30
        // Hz step's 30000 ms, shown as 00:00:30.
        QCOMPARE(f.total->text(), QString("00:03:30"));
        QCOMPARE(f.filtered->text(), QString("00:00:30"));
        // A double click on a library cell adds that therapy, as the Add button does.
        emit f.library->cellDoubleClicked(2, 1); // the same therapy again
        QCOMPARE(f.queue->rowCount(), 2);
        QCOMPARE(f.total->text(), QString("00:07:00"));
        QCOMPARE(f.filtered->text(), QString("00:00:30")); // its steps are duplicates now
        // unfilteredTotal is held in milliseconds: 2 × 210000 = 420000, shown as 00:07:00.
        QCOMPARE(dialog.unfilteredTotal(), qint64(420000));

        f.queue->setCurrentCell(1, 1);
        // A double click on a queue row removes the current row and subtracts its time.
        emit f.queue->cellDoubleClicked(1, 1);
        QCOMPARE(f.queue->rowCount(), 1);
        QCOMPARE(f.total->text(), QString("00:03:30"));
        QCOMPARE(f.filtered->text(), QString("00:00:30"));

        QTest::mouseClick(f.clear, Qt::LeftButton);
        QCOMPARE(f.queue->rowCount(), 0);
        QCOMPARE(f.total->text(), QString("00:00:00"));
        QCOMPARE(f.filtered->text(), QString("00:00:00"));
        QCOMPARE(dialog.unfilteredTotal(), qint64(0));
        // Clear changes only the form; the stored queue stays empty until Finish.
        QCOMPARE(queue(clients[1]), QStringList()); // nothing written
    }

    void nothingToAddOrRemoveWithoutACurrentRow()
    {
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        // Setting (-1, -1) leaves the library with no current row.
        f.library->setCurrentCell(-1, -1);
        QTest::mouseClick(f.add, Qt::LeftButton);
        dialog.removeFromQue();
        QCOMPARE(f.queue->rowCount(), 0);
        dialog.on_tableTherapyList_customContextMenuRequested(QPoint(1, 1));
        dialog.on_tableClientTherapies_customContextMenuRequested(QPoint(1, 1));
        // Both context-menu slots return before building a menu, so no child named ResaultMenu
        // exists.
        QVERIFY(dialog.findChildren<QMenu *>("ResaultMenu").isEmpty());
    }

    void search()
    {
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        // "0002" matches the item codes C00020 and X00021; a match by item code makes the last
        // such row current, which is row 3.
        f.search->setText("0002");
        QCOMPARE(f.visibleItemCodes(), (QStringList{"C00020", "X00021"}));
        QCOMPARE(f.library->currentRow(), 3); // the last row matched by its item code
        f.library->selectRow(0);
        f.search->setText("third");
        QCOMPARE(f.visibleItemCodes(), QStringList{"C00030"});
        QCOMPARE(f.library->currentRow(), 0); // a match in a name leaves the selection
        // The total time column is searched too: "00:03" matches only C00030's 00:03:30.
        f.search->setText("00:03");
        QCOMPARE(f.visibleItemCodes(), QStringList{"C00030"});
        // The clear button empties the field, which shows all four rows again; the selection made
        // at row 0 stays.
        QTest::mouseClick(f.clearSearch, Qt::LeftButton);
        QVERIFY(f.search->text().isEmpty());
        QCOMPARE(f.visibleItemCodes().size(), 4);
        QCOMPARE(f.library->currentRow(), 0);
        QCOMPARE(f.queue->rowCount(), 0); // the queue is never filtered
    }

    void layoutFollowsTheSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("otherNamesShown");
        QTest::addColumn<int>("bottomMargin");
        // One pixel below 1400 wide and 780 tall hides the Other Name(s) column and uses an
        // 8-pixel bottom margin; the larger size shows the column and uses 20.
        QTest::newRow("narrow, low") << QSize(1399, 779) << false << 8;
        QTest::newRow("wide, tall") << QSize(1400, 780) << true << 20;
    }
    void layoutFollowsTheSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, otherNamesShown);
        QFETCH(int, bottomMargin);
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        dialog.resize(size);
        // The dialog is never shown, and resizing a hidden widget delivers no resize event until
        // it is shown, so the event is sent by hand to run the dialog's layout change.
        QResizeEvent event(size, QSize());
        QCoreApplication::sendEvent(&dialog, &event);
        for (QTableWidget *t : {f.library, f.queue}) {
            QCOMPARE(!t->isColumnHidden(3), otherNamesShown);
            QVERIFY(t->isColumnHidden(0));
        }
        QCOMPARE(dialog.findChild<QGridLayout *>("gridLayout_5")->contentsMargins().bottom(),
                 bottomMargin);
    }

    void libraryMenuAndWebLookup()
    {
        // FakeDesktopOpener records each URL the dialog asks to open, instead of launching a
        // browser.
        FakeDesktopOpener opener;
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);

        // Row 0 is C00010, whose name and common name are both Alpha, so only one lookup entry is
        // offered.
        f.library->setCurrentCell(0, 1); // names equal: one lookup
        dialog.on_tableTherapyList_customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = dialog.findChild<QMenu *>("ResaultMenu");
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts.append(a->text());
        // Separators are skipped when the entries are collected; the lookup entry is named after
        // the therapy.
        QCOMPARE(texts, (QStringList{"Actions", "Add Item To Therapy List", "Search",
                                     "Lookup Alpha in Google"}));
        // A menu goes when it closes, so right clicks do not pile menus up.
        QPointer<QMenu> closed(menu);
        menu->close();
        // Deletion of a closed menu is deferred, so posted DeferredDelete events are processed
        // before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());

        // Row 1 is C00020, with the different names "Beta & Co #1?" and "Second".
        f.library->setCurrentCell(1, 1); // names differ: two lookups
        dialog.on_tableTherapyList_customContextMenuRequested(QPoint(5, 5));
        menu = dialog.findChild<QMenu *>("ResaultMenu");
        QList<QAction *> lookups;
        for (QAction *a : menu->actions())
            if (a->text().startsWith("Lookup"))
                lookups.append(a);
        QCOMPARE(lookups.size(), 2);
        QCOMPARE(lookups[0]->text(), QString("Lookup Beta & Co #1? in Google"));
        lookups[0]->trigger();
        lookups[1]->trigger();
        // Triggering the two lookups opens one URL for each name.
        QCOMPARE(opener.opened().size(), 2);
        // The name is searched for, not read as parts of the address.
        QCOMPARE(opener.opened()[0].query(QUrl::FullyEncoded),
                 QString("q=Beta%20%26%20Co%20%231%3F"));
        QVERIFY(opener.opened()[1].toString().endsWith("q=Second"));
        QCOMPARE(opener.opened()[0].scheme(), QString("https"));
    }

    void queueMenuRemoves()
    {
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        f.queue->setCurrentCell(0, 1);
        // The queue's menu offers a single action, which removes the current row.
        dialog.on_tableClientTherapies_customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = dialog.findChild<QMenu *>("ResaultMenu");
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QString("Remove Item From Therapy List"));
        menu->actions()[0]->trigger();
        QCOMPARE(Form::column(f.queue, 1), QStringList{"C00010"});
        // Removing C00030 from the front leaves only C00010's 00:00:10.
        QCOMPARE(f.total->text(), QString("00:00:10"));
    }

    void emptyQueueIsRefused()
    {
        FakeMessageBoxes boxes;
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        dialog.show();
        f.title->setText("Evening");
        // A title alone is not enough: an empty queue is refused with Bob's name in the text.
        QTest::mouseClick(f.finish, Qt::LeftButton);
        QCOMPARE(boxes.last().text, QString("No Therapy Sequences found for Bob Ray\n\nAdd "
                                            "therapies form the list on the left."));
        QVERIFY(dialog.isVisible());
        // The refused save leaves the stored title "None" untouched.
        QCOMPARE(title(clients[1]), QString("None"));
    }

    void titleValidator()
    {
        AddEditClientTherapyQue dialog(clients[1], "Bob Ray");
        Form f(dialog);
        f.title->clear();
        // keyClicks types each character through the validator: ';', '(' and ')' are rejected,
        // while letters, digits, the underscore and spaces pass.
        QTest::keyClicks(f.title, "Day_1 set; (b)");
        QCOMPARE(f.title->text(), QString("Day_1 set b"));
    }

    // Sorted by a header click, saved, and opened again: the same title, rows
    // in the same order and the same total; the missing id has left the queue.
    void sortedQueueRoundTrip()
    {
        {
            // Ann starts with C00030 and C00010, since 999 is skipped; library rows 2, 0 and 2 of
            // the sorted list add C00030, C00010 and C00030.
            AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
            Form f(dialog);
            dialog.show();
            f.addLibraryRow(2);
            f.addLibraryRow(0);
            f.addLibraryRow(2);
            QCOMPARE(Form::column(f.queue, 1),
                     (QStringList{"C00030", "C00010", "C00030", "C00010", "C00030"}));
            QHeaderView *header = f.queue->horizontalHeader();
            // Two clicks on the item-code header give descending order, with the three C00030 rows
            // first.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, 5));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, 5));
            QCOMPARE(Form::column(f.queue, 1),
                     (QStringList{"C00030", "C00030", "C00030", "C00010", "C00010"}));
            f.title->setText("Sorted");
            // Finish writes the title and the queue in the order shown, then closes the dialog.
            QTest::mouseClick(f.finish, Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(title(clients[0]), QString("Sorted"));
        // The queue is stored in view order, and the 999 id is not written back.
        QCOMPARE(queue(clients[0]), (QStringList{therapies[0], therapies[0], therapies[0],
                                                 therapies[1], therapies[1]}));
        AddEditClientTherapyQue again(clients[0], "Ann Lee");
        Form f(again);
        QCOMPARE(f.title->text(), QString("Sorted"));
        QCOMPARE(Form::column(f.queue, 1),
                 (QStringList{"C00030", "C00030", "C00030", "C00010", "C00010"}));
        // 3 × 210 s + 2 × 10 s = 650 s, shown as 00:10:50.
        QCOMPARE(f.total->text(), QString("00:10:50"));
    }

    // A save that does not reach the register says why and keeps the dialog
    // open with what was entered; once the cause is gone, Finish saves it.
    void failedSaveKeepsTheDialogAndTheEntries_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason"); // part of the database's own words
        QTest::newRow("a refused insert") << "trigger"
                                          << "made to fail by the test";
        QTest::newRow("a full disk") << "full disk"
                                     << "disk";
    }

    void failedSaveKeepsTheDialogAndTheEntries()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        if (cause == "trigger")
            QVERIFY(run(ProgramFolder::clientDatabasePath(),
                        abortNthInsert("ClientsTherapyQueList", 2)));
        FakeMessageBoxes boxes;
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        dialog.show();
        // Row 3 of the sorted library is X00021, so entered holds C00030, C00010 and X00021.
        f.addLibraryRow(3);
        f.title->setText("Changed");
        const QStringList entered = Form::column(f.queue, 1);
        {
            // FullDisk is active only inside this scope, so it is gone again before the retry
            // below.
            std::unique_ptr<FullDisk> full;
            if (cause == "full disk")
                full = std::make_unique<FullDisk>();
            QTest::mouseClick(f.finish, Qt::LeftButton);
        }
        QCOMPARE(boxes.last().kind, MessageBoxes::Kind::Warning);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("Failed to update record for " + clients[0] + " Ann Lee\n\n"),
                 qPrintable(text));
        // The database's own message is passed on into the warning.
        QVERIFY2(text.contains(reason, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.title->text(), QString("Changed"));
        QCOMPARE(Form::column(f.queue, 1), entered);
        QCOMPARE(title(clients[0]), QString("Morning"));
        // The stored title and queue, including the 999 id, are unchanged, so the failed save left
        // no partial rows.
        QCOMPARE(queue(clients[0]), (QStringList{therapies[0], "999", therapies[1]}));

        if (cause == "trigger")
            QVERIFY(run(ProgramFolder::clientDatabasePath(), {"DROP TRIGGER AbortInsert"}));
        QTest::mouseClick(f.finish, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(title(clients[0]), QString("Changed"));
        // The retry stores all three entered rows and closes the dialog.
        QCOMPARE(queue(clients[0]).size(), entered.size());
    }

    void unknownClientIsSaid()
    {
        FakeMessageBoxes boxes;
        // Client id 42 is not in the client database, so Finish reports a failure that names the
        // id and the client.
        AddEditClientTherapyQue dialog("42", "Gone Away");
        Form f(dialog);
        f.addLibraryRow(0);
        f.title->setText("Title");
        QTest::mouseClick(f.finish, Qt::LeftButton);
        QVERIFY(boxes.last().text.startsWith("Failed to update record for 42 Gone Away\n\n"));
        // Ann's three rows are still the only queue rows, so nothing was stored for 42.
        QCOMPARE(allQueueRows().size(), 3);
    }

    void cancelWritesNothing()
    {
        AddEditClientTherapyQue dialog(clients[0], "Ann Lee");
        Form f(dialog);
        dialog.show();
        f.addLibraryRow(3);
        f.title->setText("Changed");
        // Cancel closes the dialog without writing anything: the stored title and queue are as
        // they were at the start.
        QTest::mouseClick(f.cancel, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(title(clients[0]), QString("Morning"));
        QCOMPARE(queue(clients[0]), (QStringList{therapies[0], "999", therapies[1]}));
    }
};

QTEST_MAIN(TestQueueDialog)
#include "test_queuedialog.moc"
