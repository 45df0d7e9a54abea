/*
 * Tests for the therapy library page of MainWindow and for LibraryView, which drives that page's
 * list, search field, description and step table. Most tests create a WindowEnvironment, write a
 * library with ViewData::createLibrary and then build a MainWindow, which has already filled and
 * sorted the list by the time its constructor returns. Widgets are found by object name on every
 * use, so a refill never leaves a test holding a stale pointer. Searches are typed into the search
 * field and checked through the item codes of rows left visible. Menus are raised by emitting
 * customContextMenuRequested, web lookups are read back from environment.desktop, and message
 * boxes are answered ahead of time through environment.boxes.
 */
#include "ChildWidget.h"
#include "LibraryView.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "RedPixels.h"
#include "TableTexts.h"
#include "TempHome.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

using ViewData::therapy;

// The therapy library page: order, details, colours, search, context menu
// and web lookup.
class TestLibraryView : public QObject
{
    Q_OBJECT

private:
    static QTableWidget *list(const MainWindow &window)
    {
        // The list is looked up again on each call instead of being cached, so tests may call this
        // after ClearTherapyListEntries or a refill.
        return child<QTableWidget>(window, "tableTherapyList");
    }
    static QTableWidget *steps(const MainWindow &window)
    {
        return child<QTableWidget>(window, "tableWidget_RifeCodes");
    }

    // Returns the item codes (column 1) of the rows that are not hidden, in row order. A search
    // hides rows instead of removing them, so rowCount alone cannot show what the user sees.
    static QStringList visibleCodes(const QTableWidget *t)
    {
        QStringList codes;
        for (int row = 0; row < t->rowCount(); ++row) {
            if (!t->isRowHidden(row))
                codes << t->item(row, 1)->text();
        }
        return codes;
    }

    // One second each: no run time holds a 4 or a 7.
    static QVector<LibraryDatabase::Step> seconds(int count)
    {
        QVector<LibraryDatabase::Step> s;
        // Frequencies run 100, 101, 102 and so on, at 1000 ms each. seconds(3) therefore shows
        // three steps of 00:00:01 and a list total of 00:00:03.
        for (int i = 0; i < count; ++i)
            s.append({QString::number(100 + i), 1000});
        return s;
    }

    // DOCIDs 1 to 5 in insertion order; item codes in another order.
    static QVector<LibraryDatabase::Therapy> smallLibrary()
    {
        // Sorted by item code, the rows become A01 (DOCID 2), B10 (4), C00X (5), C02 (1) and c01
        // (3). Eczema's steps add up to 61000 + 3600000 ms = 3661 s, shown as 01:01:01. Dolor has
        // no steps and an empty description, and Borreliosis's description holds tags.
        return {therapy("C02", "Allergia", "Hay fever", "About hay fever", seconds(2)),
                therapy("A01", "Borreliosis", "Borreliosis", "<b>Tick</b> borne", seconds(3)),
                therapy("c01", "Candida", "Yeast", "Plain text", seconds(1)),
                therapy("B10", "Dolor", "Pain & ache", "", {}),
                therapy("C00X", "Eczema", "Skin", "Dry skin", {{"20", 61000}, {"20000", 3600000}})};
    }

    // Just the widgets the view drives, outside any window.
    struct ViewWidgets
    {
        QTableWidget list;
        QLineEdit search;
        QTextEdit description;
        QTableWidget steps;

        // Pointers are handed over in the order list, search, description, steps. Each test
        // declares its ViewWidgets before the LibraryView, so the view is destroyed first and
        // never outlives these widgets.
        LibraryView::Widgets widgets() { return {&list, &search, &description, &steps}; }
    };

private Q_SLOTS:
    // The current therapy is the record its row was filled from, and only
    // while the user can see the row; every therapy stays in list order.
    void theCurrentTherapyIsTheRecordOfTheShownCurrentRow()
    {
        TempHome home;
        ViewWidgets w;
        LibraryView view(w.widgets());
        // Of each row, the first value is read back as DOCID, the second as ItemCode and the last
        // as TotalTime.
        const QVector<TherapyListRow> first = {{"4", "A01", "Alpha", "First", "00:01:00"},
                                               {"9", "B02", "Beta", "Second", "00:02:00"}};
        view.fill(first);
        view.fill({{"2", "C03", "Gamma", "Third", "00:03:00"}});
        // A second fill appends rather than replacing or sorting: DOCID "2" ends up at index 2,
        // after "4" and "9".
        QCOMPARE(view.therapies().size(), 3);
        QCOMPARE(view.therapies().at(2).DOCID, QString("2"));
        // Filling alone makes no row current; makeFirstRowCurrent below is needed for that.
        QVERIFY(!view.currentTherapy());

        view.makeFirstRowCurrent();
        QCOMPARE(view.currentTherapy().value_or(TherapyListRow()).DOCID, QString("4"));
        // Making row 2 current through the visible item code column yields Gamma's record,
        // including its run time.
        w.list.setCurrentCell(2, LibraryView::ItemCodeColumn);
        const std::optional<TherapyListRow> gamma = view.currentTherapy();
        QVERIFY(gamma);
        QCOMPARE(gamma->ItemCode, QString("C03"));
        QCOMPARE(gamma->TotalTime, QString("00:03:00"));

        // The filter matches "Beta" despite the lower-case text, and it hides row 2. The current
        // therapy therefore goes away, while the stored records remain.
        view.filter("beta");
        QVERIFY(!view.currentTherapy());
        QCOMPARE(view.therapies().size(), 3);

        view.clear();
        QVERIFY(view.therapies().isEmpty());
        QVERIFY(!view.currentTherapy());
    }

    void listInItemCodeOrderWithTheFirstTherapyShown()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        // Five columns: a hidden DOCID, the item code, two names and the total run time.
        QCOMPARE(t->columnCount(), 5);
        QCOMPARE(t->rowCount(), 5);
        QVERIFY(t->isColumnHidden(0));
        QCOMPARE(rowTexts(t, 0),
                 (QStringList{"2", "A01", "Borreliosis", "Borreliosis", "00:00:03"}));
        QCOMPARE(rowTexts(t, 1), (QStringList{"4", "B10", "Dolor", "Pain & ache", "00:00:00"}));
        QCOMPARE(rowTexts(t, 2), (QStringList{"5", "C00X", "Eczema", "Skin", "01:01:01"}));
        QCOMPARE(rowTexts(t, 3), (QStringList{"1", "C02", "Allergia", "Hay fever", "00:00:02"}));
        // Capitals sort before small letters.
        QCOMPARE(rowTexts(t, 4), (QStringList{"3", "c01", "Candida", "Yeast", "00:00:01"}));

        // On startup, row 0 (A01, Borreliosis) is current, and its three steps and raw description
        // are already shown.
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(steps(window)->rowCount(), 3);
        // Step rows hold a step number counted from 1, the frequency and the step's duration.
        QCOMPARE(rowTexts(steps(window), 0), (QStringList{"1", "100", "00:00:01"}));
        QCOMPARE(rowTexts(steps(window), 2), (QStringList{"3", "102", "00:00:01"}));
        auto *description = child<QTextEdit>(window, "Therapy_Description");
        QCOMPARE(description->toPlainText(), QString("<b>Tick</b> borne"));

        // Row 2 is C00X: 61000 ms shows as 00:01:01 and 3600000 ms as 01:00:00.
        t->selectRow(2);
        QCOMPARE(rowTexts(steps(window), 0), (QStringList{"1", "20", "00:01:01"}));
        QCOMPARE(rowTexts(steps(window), 1), (QStringList{"2", "20000", "01:00:00"}));
        QCOMPARE(description->toPlainText(), QString("Dry skin"));

        // No steps: an empty frequency table and the description.
        t->selectRow(1);
        // Dolor, in row 1, has no steps and an empty description, so both widgets end up empty.
        QCOMPARE(steps(window)->rowCount(), 0);
        QVERIFY(description->toPlainText().isEmpty());
    }

    // A stored description is shown as typed, never read as markup.
    void theDescriptionIsPlainText()
    {
        WindowEnvironment environment;
        const QString description = "<h1 style=color:red>X</h1> & <b>more</b>";
        QVERIFY(ViewData::createLibrary(
            {therapy("A01", "Borreliosis", "Borreliosis", description, seconds(1))}));
        MainWindow window;
        // paintsRed looks at what the widget draws. The window is therefore shown and exposed, and
        // the stack is switched to index 1, before the check.
        window.resize(1440, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QWidget>(window, "MainStackWidget")->setProperty("currentIndex", 1);
        auto *shown = child<QTextEdit>(window, "Therapy_Description");
        QCOMPARE(shown->toPlainText(), description);
        QVERIFY(!paintsRed(*shown));
    }

    void refillAfterAChange()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        // Row 3 is selected first, so emptying the list has a real selection to drop.
        t->selectRow(3);
        QSignalSpy selections(t, &QTableWidget::itemSelectionChanged);

        // Emptying clears the list, the steps and the description.
        window.ClearTherapyListEntries();
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(steps(window)->rowCount(), 0);
        QVERIFY(child<QTextEdit>(window, "Therapy_Description")->toPlainText().isEmpty());
        // Emptying showed no details on the way.
        QCOMPARE(selections.count(), 0);

        // In the new library, Acne (A1, DOCID 2) sorts ahead of Zoster, so after
        // QueryDictionaryStartup it is row 0 and current, and its two steps are shown.
        QVERIFY(ViewData::createLibrary({therapy("Z1", "Zoster", "Shingles", "Nerves", seconds(4)),
                                         therapy("A1", "Acne", "Acne", "Skin", seconds(2))}));
        window.QueryDictionaryStartup();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(rowTexts(t, 0), (QStringList{"2", "A1", "Acne", "Acne", "00:00:02"}));
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(steps(window)->rowCount(), 2);
    }

    void stepColours_data()
    {
        QTest::addColumn<QString>("visual");
        QTest::addColumn<QString>("useHPF");
        QTest::addColumn<QString>("useLPF");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("colour"); // green, red or none

        // Each row sets UsingVisualFilters, UseHPF and UseLPF, then a frequency and its expected
        // colour. The rows show UseHPF switching an upper bound of 20000 and UseLPF a lower bound
        // of 20. Both bounds are inclusive: 20000 and 20 are green, while 20000.01 and 19.99 are
        // red.
        QTest::newRow("at the upper limit") << "true"
                                            << "true"
                                            << "true"
                                            << "20000"
                                            << "green";
        QTest::newRow("just above it") << "true"
                                       << "true"
                                       << "true"
                                       << "20000.01"
                                       << "red";
        QTest::newRow("half above it") << "true"
                                       << "true"
                                       << "true"
                                       << "20000.5"
                                       << "red";
        QTest::newRow("at the lower limit") << "true"
                                            << "true"
                                            << "true"
                                            << "20"
                                            << "green";
        QTest::newRow("just below it") << "true"
                                       << "true"
                                       << "true"
                                       << "19.99"
                                       << "red";
        QTest::newRow("in range") << "true"
                                  << "true"
                                  << "true"
                                  << "728"
                                  << "green";
        QTest::newRow("upper limit off") << "true"
                                         << "false"
                                         << "true"
                                         << "25000"
                                         << "green";
        QTest::newRow("lower limit off") << "true"
                                         << "true"
                                         << "false"
                                         << "5"
                                         << "green";
        QTest::newRow("limits off, high") << "true"
                                          << "false"
                                          << "false"
                                          << "90000"
                                          << "green";
        QTest::newRow("limits off, low") << "true"
                                         << "false"
                                         << "false"
                                         << "0.5"
                                         << "green";
        // Text that does not parse counts as 0, which is below 20 and so red. nan and inf are red
        // even with both limits off, while a plain number outside the bounds turns green once its
        // limit is off.
        QTest::newRow("not a number reads 0") << "true"
                                              << "true"
                                              << "true"
                                              << "abc"
                                              << "red";
        QTest::newRow("nan") << "true"
                             << "true"
                             << "true"
                             << "nan"
                             << "red";
        QTest::newRow("inf") << "true"
                             << "true"
                             << "true"
                             << "inf"
                             << "red";
        QTest::newRow("nan, limits off") << "true"
                                         << "false"
                                         << "false"
                                         << "nan"
                                         << "red";
        // With visual filters off, no brush is set at all, whether the frequency is in range or
        // not.
        QTest::newRow("visual filters off") << "false"
                                            << "true"
                                            << "true"
                                            << "19.99"
                                            << "none";
        QTest::newRow("visual filters off, in range") << "false"
                                                      << "true"
                                                      << "true"
                                                      << "440"
                                                      << "none";
    }
    void stepColours()
    {
        QFETCH(QString, visual);
        QFETCH(QString, useHPF);
        QFETCH(QString, useLPF);
        QFETCH(QString, frequency);
        QFETCH(QString, colour);

        WindowEnvironment environment;
        // HPFValue is 20000 and LPFValue is 20, matching the bounds the rows above expect.
        environment.writeDefaultSettingsWith({{"UsingVisualFilters", visual},
                                              {"UseHPF", useHPF},
                                              {"HPFValue", "20000"},
                                              {"UseLPF", useLPF},
                                              {"LPFValue", "20"}});
        QVERIFY(ViewData::createLibrary(
            {therapy("A1", "Test", "Test", "", {{"440", 1000}, {frequency, 2000}})}));
        MainWindow window;
        QTableWidget *t = steps(window);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(1, 1)->text(), frequency);
        // All three columns of the step are coloured alike: #00FF00 with black text for green,
        // #FF0000 with white text for red.
        for (int column = 0; column < 3; ++column) {
            const QTableWidgetItem *cell = t->item(1, column);
            if (colour == "none") {
                QCOMPARE(cell->background().style(), Qt::NoBrush);
                QCOMPARE(cell->foreground().style(), Qt::NoBrush);
            } else {
                const bool green = colour == "green";
                QCOMPARE(cell->background().style(), Qt::SolidPattern);
                QCOMPARE(cell->background().color(), green ? QColor("#00FF00") : QColor("#FF0000"));
                QCOMPARE(cell->foreground().color(), green ? QColor(Qt::black) : QColor(Qt::white));
            }
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // The full list in row order, as the empty search must show it.
        const QStringList all = {"A01", "B10", "C00X", "C02", "c01"};
        QTest::newRow("empty") << "" << all;
        // The match ignores case: "c0" and "C0" both find C00X, C02 and c01.
        QTest::newRow("item code, any case") << "c0" << QStringList{"C00X", "C02", "c01"};
        QTest::newRow("capitals") << "C0" << QStringList{"C00X", "C02", "c01"};
        QTest::newRow("scientific name") << "BORREL" << QStringList{"A01"};
        QTest::newRow("other names") << "fever" << QStringList{"C02"};
        // "01:01" is found only in Eczema's run time column, so the total time column is searched.
        QTest::newRow("run time") << "01:01" << QStringList{"C00X"};
        QTest::newRow("ampersand") << "& ache" << QStringList{"B10"};
        // DOCID 4 (Dolor) and 5: the hidden id never matches.
        QTest::newRow("id never") << "4" << QStringList{};
        // "tick" appears only in Borreliosis's description, inside tags, so descriptions are not
        // searched.
        QTest::newRow("description never") << "tick" << QStringList{};
        QTest::newRow("nothing") << "qqq" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        auto *field = child<QLineEdit>(window, "lineEdit_SearchQueryClient_2");
        // The field is set to other text first, so that even the empty case changes the text and
        // runs the filter.
        field->setText("first");
        field->setText(text);
        QCOMPARE(visibleCodes(list(window)), shown);
        // Any non-empty search empties the step table, even while the current row stays shown.
        if (!text.isEmpty())
            QCOMPARE(steps(window)->rowCount(), 0);
    }

    void clearingTheSearchShowsTheFirstTherapy()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        auto *field = child<QLineEdit>(window, "lineEdit_SearchQueryClient_2");
        // Row 0 stays current while the search empties its steps.
        field->setText("borrel");
        // "borrel" still shows row 0 (A01), so the current row is kept.
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(steps(window)->rowCount(), 0);

        // The clear button empties the field, shows all five rows, makes row 0 current again and
        // refills its three steps.
        QTest::mouseClick(child<QPushButton>(window, "pushButton_ClearSearchTherapy"),
                          Qt::LeftButton);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(visibleCodes(t).size(), 5);
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(steps(window)->rowCount(), 3);

        // From another row as well.
        t->selectRow(2);
        // Clearing the field by hand has the same effect as the button, even when another row was
        // current before the search.
        field->setText("x");
        field->clear();
        QCOMPARE(t->currentRow(), 0);
        QCOMPARE(steps(window)->rowCount(), 3);
    }

    // Rows hidden by index must follow the therapies, not stay hidden.
    void refillAppliesTheSearchAgain()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        child<QLineEdit>(window, "lineEdit_SearchQueryClient_2")->setText("c0");
        QCOMPARE(visibleCodes(list(window)), (QStringList{"C00X", "C02", "c01"}));

        // The refill sorts the new rows as A00, B00 and C05, and the search "c0" must again leave
        // only C05 shown.
        QVERIFY(ViewData::createLibrary({therapy("C05", "New", "New", "", seconds(1)),
                                         therapy("A00", "First", "First", "", seconds(1)),
                                         therapy("B00", "Second", "Second", "", seconds(1))}));
        window.ClearTherapyListEntries();
        window.QueryDictionaryStartup();
        QCOMPARE(visibleCodes(list(window)), QStringList{"C05"});
    }

    void contextMenu_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("entries");
        // Each row gives the list row to select and the menu's action texts in order. Empty
        // strings are separator actions; "Actions" and "Search" are headings.
        QTest::newRow("two names") << 3
                                   << QStringList{"Actions",
                                                  "Edit Allergia",
                                                  "",
                                                  "Export Allergia",
                                                  "",
                                                  "Search",
                                                  "Lookup Allergia in Google",
                                                  "Lookup Hay fever in Google"};
        // A therapy whose two names are equal gets a single lookup entry instead of two.
        QTest::newRow("same names") << 0
                                    << QStringList{"Actions",
                                                   "Edit Borreliosis",
                                                   "",
                                                   "Export Borreliosis",
                                                   "",
                                                   "Search",
                                                   "Lookup Borreliosis in Google"};
        // A single & in action text marks a keyboard shortcut in Qt, so the name "Pain & ache"
        // must appear as "&&" to be shown as typed.
        QTest::newRow("ampersand shown as such") << 1
                                                 << QStringList{"Actions",
                                                                "Edit Dolor",
                                                                "",
                                                                "Export Dolor",
                                                                "",
                                                                "Search",
                                                                "Lookup Dolor in Google",
                                                                "Lookup Pain && ache in Google"};
    }
    void contextMenu()
    {
        QFETCH(int, row);
        QFETCH(QStringList, entries);
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        t->selectRow(row);
        // Emitting the signal runs the window's menu handler directly. The menu is then found by
        // its object name as a child of the window.
        emit t->customContextMenuRequested(QPoint(5, 5));

        auto *menu = window.findChild<QMenu *>("ResaultMenu");
        QVERIFY(menu);
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, entries);
        menu->close();
    }

    // The headings "Actions" and "Search" are drawn, not left blank strips:
    // each holds the dark pixels of its text on the menu's light background.
    void theMenusHeadingsAreDrawn()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget *t = list(window);
        t->selectRow(3);
        emit t->customContextMenuRequested(QPoint(5, 5));
        auto *menu = window.findChild<QMenu *>("ResaultMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // grab() gives device pixels. Scaling to the menu's size puts the image in the same
        // coordinates as actionGeometry on screens with a scale factor above 1.
        const QImage image = menu->grab().toImage().scaled(menu->size());
        QStringList drawn;
        for (QAction *action : menu->actions()) {
            if (action->text() != "Actions" && action->text() != "Search")
                continue;
            const QRect strip = menu->actionGeometry(action);
            int dark = 0;
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                for (int x = strip.left(); x <= strip.right(); ++x)
                    dark += image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
            // A heading counts as drawn when more than 10 of its pixels are darker than gray level
            // 128.
            if (dark > 10)
                drawn << action->text();
        }
        QCOMPARE(drawn, (QStringList{"Actions", "Search"}));
        menu->close();
    }

    void webLookupSearchesForTheWholeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        // Each row pairs a name with how it must appear in the query: space becomes %20, & becomes
        // %26, # %23, + %2B and ? %3F.
        QTest::newRow("plain") << "Hay fever"
                               << "Hay%20fever";
        QTest::newRow("ampersand") << "Pain & ache"
                                   << "Pain%20%26%20ache";
        QTest::newRow("hash, plus, question") << "C# +1?"
                                              << "C%23%20%2B1%3F";
    }
    void webLookupSearchesForTheWholeName()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith(
            {{"WebSearchAddress", "https://search.example.org/find?q="}});
        QVERIFY(ViewData::createLibrary({therapy("A1", "Sci", name, "", seconds(1))}));
        MainWindow window;
        QVERIFY(environment.desktop.opened().isEmpty());

        emit list(window)->customContextMenuRequested(QPoint(5, 5));
        auto *menu = window.findChild<QMenu *>("ResaultMenu");
        QVERIFY(menu);
        // The last action looks up the other name, which this row's name column supplies.
        menu->actions().last()->trigger();
        QCOMPARE(environment.desktop.opened().size(), 1);
        const QUrl url = environment.desktop.opened().last();
        QCOMPARE(url.toString(QUrl::FullyEncoded),
                 QString("https://search.example.org/find?q=" + query));
        // Checking the host and the empty fragment confirms that characters in the name could
        // neither move the address nor start a fragment.
        QCOMPARE(url.host(), QString("search.example.org"));
        QVERIFY(url.fragment().isEmpty());
        menu->close();

        // The scientific name lookup appends "Sci" to the same search address.
        window.SearchScifiNameWithGoogle();
        QCOMPARE(environment.desktop.opened().last().toString(QUrl::FullyEncoded),
                 QString("https://search.example.org/find?q=Sci"));
    }

    void aSearchAddressThatIsNoWebAddressIsNeverOpened()
    {
        WindowEnvironment environment;
        // A file: address is set as the search address, and neither lookup may open it.
        environment.writeDefaultSettingsWith({{"WebSearchAddress", "file:///usr/bin/"}});
        QVERIFY(ViewData::createLibrary({therapy("A1", "Sci", "Other", "", seconds(1))}));
        MainWindow window;
        window.SearchScifiNameWithGoogle();
        window.SearchCommonNameWithGoogle();
        QVERIFY(environment.desktop.opened().isEmpty());
    }

    void emptyLibrary()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary({}));
        MainWindow window;
        QTableWidget *t = list(window);
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(!t->currentIndex().isValid());
        // ignoreMessage expects exactly this debug line. The empty list logs it instead of
        // creating a menu.
        QTest::ignoreMessage(QtDebugMsg, "No Item in Menu");
        emit t->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!window.findChild<QMenu *>("ResaultMenu"));
        window.SearchScifiNameWithGoogle();
        window.SearchCommonNameWithGoogle();
        QVERIFY(environment.desktop.opened().isEmpty());
    }

    // The fill makes a row current through a column the user can see, so
    // "Jump to selected" and the arrow keys work from the start.
    void jumpToSelectedFocusesTheList()
    {
        WindowEnvironment environment;
        QVector<LibraryDatabase::Therapy> many;
        // Codes T000 to T199 are zero-padded to three digits, so item code order matches insertion
        // order and row n holds Tn.
        for (int i = 0; i < 200; ++i)
            many.append(therapy(QString("T%1").arg(i, 3, 10, QChar('0')), "N", "N", "", {}));
        QVERIFY(ViewData::createLibrary(many));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableWidget *t = list(window);
        child<QWidget>(window, "MainStackWidget")->setProperty("currentIndex", 1);
        auto *jump = child<QPushButton>(window, "pushButton_JumpToSelected");
        QCOMPARE(t->currentRow(), 0);
        t->scrollToBottom();
        // Scrolling to the bottom moves row 0 fully out of the viewport before the button is
        // pressed.
        QVERIFY(!t->viewport()->rect().intersects(t->visualItemRect(t->item(0, 1))));
        QTest::mouseClick(jump, Qt::LeftButton);
        QVERIFY(t->viewport()->rect().contains(t->visualItemRect(t->item(0, 1))));
        QVERIFY(t->hasFocus());
        // Key_Down moves to row 1 only because the list has focus and a current cell from the
        // start.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->currentRow(), 1);

        t->setCurrentCell(150, 1);
        t->scrollToTop();
        // Row 150 is made current, then scrolled below the viewport, so the second press must
        // scroll down instead of up.
        QVERIFY(t->visualItemRect(t->item(150, 1)).top() > t->viewport()->height());

        QTest::mouseClick(jump, Qt::LeftButton);
        const QRect shown = t->visualItemRect(t->item(150, 1));
        QVERIFY(t->viewport()->rect().contains(shown));
        QVERIFY(t->hasFocus());
    }

    // A refill (after Add, Edit, Cancel or Delete) while the search hides
    // row 0: the current row is the first shown one, or none, and Delete asks
    // about the therapy the user can see.
    void refillUnderASearchMakesAShownTherapyCurrent_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("current"); // item code; empty: no current row
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("asked");
        // Each row gives the search, the item code expected to become current, its description,
        // its step count and the text the Delete box must contain. With "fever", only C02
        // (Allergia) is shown. With "c0", C00X (Eczema) is the first of three shown rows. With
        // "qqq", nothing is shown and nothing can be current.
        QTest::newRow("one shown") << "fever"
                                   << "C02"
                                   << "About hay fever" << 2 << "Allergia";
        QTest::newRow("several shown") << "c0"
                                       << "C00X"
                                       << "Dry skin" << 2 << "Eczema";
        QTest::newRow("none shown") << "qqq"
                                    << ""
                                    << "" << 0 << "Nothing was selected for deletion...";
    }
    void refillUnderASearchMakesAShownTherapyCurrent()
    {
        QFETCH(QString, search);
        QFETCH(QString, current);
        QFETCH(QString, description);
        QFETCH(int, steps);
        QFETCH(QString, asked);

        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        child<QLineEdit>(window, "lineEdit_SearchQueryClient_2")->setText(search);
        // Each of these searches hides row 0, which holds A01 (Borreliosis).
        QVERIFY(t->isRowHidden(0));

        window.ClearTherapyListEntries();
        // Unlike a typed search, which empties the step table, the refill shows the steps of the
        // row it makes current.
        window.QueryDictionaryStartup();
        if (current.isEmpty()) {
            QCOMPARE(t->currentRow(), -1);
        } else {
            QVERIFY(t->currentRow() >= 0);
            QVERIFY(!t->isRowHidden(t->currentRow()));
            QCOMPARE(t->item(t->currentRow(), 1)->text(), current);
        }
        QCOMPARE(child<QTextEdit>(window, "Therapy_Description")->toPlainText(), description);
        QCOMPARE(this->steps(window)->rowCount(), steps);

        // The box is answered No so that nothing is deleted. It must name the shown therapy and
        // never Borreliosis, whose row is hidden.
        environment.boxes.answerNext(QMessageBox::No);
        QTest::mouseClick(child<QWidget>(window, "pushButton_DeleteTherapyEntry"), Qt::LeftButton);
        QCOMPARE(environment.boxes.count(), 1);
        QVERIFY2(environment.boxes.last().text.contains(asked),
                 qPrintable(environment.boxes.last().text));
        QVERIFY(!environment.boxes.last().text.contains("Borreliosis"));
    }

    // A search that hides the current row leaves no row current: Delete and
    // the list's menu never act on a therapy the user cannot see.
    void aSearchThatHidesTheCurrentRowLeavesNoneCurrent()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createLibrary(smallLibrary()));
        MainWindow window;
        QTableWidget *t = list(window);
        QCOMPARE(t->currentRow(), 0); // Borreliosis
        auto *field = child<QLineEdit>(window, "lineEdit_SearchQueryClient_2");
        field->setText("borrel");
        QCOMPARE(t->currentRow(), 0); // still shown, still current
        field->setText("fever");
        // "fever" hides row 0, so no row stays current.
        QCOMPARE(t->currentRow(), -1);

        QTest::mouseClick(child<QWidget>(window, "pushButton_DeleteTherapyEntry"), Qt::LeftButton);
        // With nothing current, Delete shows its nothing-selected message, and the list's menu is
        // not built.
        QCOMPARE(environment.boxes.last().text, QString("Nothing was selected for deletion..."));
        QTest::ignoreMessage(QtDebugMsg, "No Item in Menu");
        emit t->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!window.findChild<QMenu *>("ResaultMenu"));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the generated moc file is included below
// it.
QTEST_MAIN(TestLibraryView)
#include "test_libraryview.moc"
