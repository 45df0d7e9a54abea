/*
 * Drives the therapy editor dialog, addEditTherapyList, through clicks and key presses and checks
 * both its widgets and what it writes to the library. Form looks up the dialog's widgets by object
 * name once, so each test can type into fields and press buttons; FakeMessageBoxes records every
 * message box the dialog opens and answers the next one as told. init removes Settings.ini, resets
 * EditorSettings, writes an item code prefix of C with auto-increment and builds a fresh library
 * of three therapies before every test function. Results are read back with medicalRows, steps and
 * allSteps, where column 0 of a Medical row is the DOCID.
 */
#include "DamagedFiles.h"
#include "FakeMessageBoxes.h"
#include "ItemCode.h"
#include "LibraryFixture.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "addEditTherapyList.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace LibraryFixture;

namespace {

// The editor's widgets, looked up by the names the form gives them.
struct Form
{
    // Each pointer comes from findChild and is null when no child has that name and type; the
    // pointers belong to the dialog, so a Form must not outlive it.
    explicit Form(QDialog &d)
        : itemCode(d.findChild<QLineEdit *>("txtBox_ItemCode")),
          scientificName(d.findChild<QLineEdit *>("txtBox_ScifiName")),
          otherNames(d.findChild<QLineEdit *>("txtBox_CommonName")),
          description(d.findChild<QTextEdit *>("txtBox_Description")),
          frequency(d.findChild<QLineEdit *>("lineEdit_Frequency")),
          runTime(d.findChild<QLineEdit *>("lineEdit_RunTime")),
          add(d.findChild<QPushButton *>("pushButton_AddRifeCode")),
          clear(d.findChild<QPushButton *>("pushButton_Clear")),
          back(d.findChild<QPushButton *>("Button_Back")),
          next(d.findChild<QPushButton *>("Button_Next_Finish")),
          cancel(d.findChild<QPushButton *>("Button_Cancel")),
          pages(d.findChild<QStackedWidget *>("stackedWidget")),
          rows(d.findChild<QTableWidget *>("tableWidgetRifeCodes")),
          total(d.findChild<QLabel *>("label_DisplayTotalRuntime")),
          header(d.findChild<QLabel *>("MainHeaderLabel"))
    {
    }

    // Fills both entry fields and clicks the add button, the same path a user takes, so the
    // dialog's own checks and message boxes run.
    void addRow(const QString &hz, const QString &minutes)
    {
        frequency->setText(hz);
        runTime->setText(minutes);
        QTest::mouseClick(add, Qt::LeftButton);
    }

    // Reads the first three cells, the third being the hidden column of milliseconds; every one of
    // them must exist in row r.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells.append(rows->item(r, c)->text());
        return cells;
    }

    QLineEdit *itemCode, *scientificName, *otherNames;
    QTextEdit *description;
    QLineEdit *frequency, *runTime;
    QPushButton *add, *clear, *back, *next, *cancel;
    QStackedWidget *pages;
    QTableWidget *rows;
    QLabel *total, *header;
};

// Fills the required fields of the first page; in add mode the item code is already filled by the
// dialog, so Next can pass.
void fillPageZero(Form &f)
{
    f.scientificName->setText("Test tone");
    f.otherNames->setText("Calibration");
    f.description->setPlainText("A plain step list.");
}

} // namespace

class TestTherapyEditor : public QObject
{
    Q_OBJECT
    TempHome home;
    QStringList ids;

private Q_SLOTS:
    void init()
    {
        QFile::remove(ProgramFolder::settingsPath());
        // Resetting the in-memory settings makes each test read the settings file written next
        // rather than what an earlier test left.
        EditorSettings::current() = EditorSettings();
        writeSettings({"Prefix=C", "AutoIncrementPrefix=true"});
        // Beta's stored total, 09:09:09, differs from the 01:05:30 its steps sum to, so tests can
        // tell a stored total from a recomputed one.
        ids = makeLibrary({{"C00010", "Alpha", "First", "one", {{"10", 1000}}, {}},
                           {"C00020",
                            "Beta",
                            "Second",
                            "two",
                            {{"432.10", 180000}, {"7.83", 3750000}},
                            "09:09:09"},
                           {"C00030", "Gamma", "Third", "three", {{"60", 6000}}, {}}});
    }

    void formHasItsWidgets()
    {
        // An empty key opens the dialog in add mode.
        addEditTherapyList editor{QString()};
        for (const char *name :
             {"label_10", "label_11", "MainHeaderLabel", "label_12", "label", "label_2", "label_3",
              "label_4", "label_15", "label_13", "label_14", "label_5", "label_6", "label_7",
              "label_8", "label_9", "label_DisplayTotalRuntime"})
            QVERIFY2(editor.findChild<QLabel *>(name), name);
        for (const char *name : {"txtBox_ItemCode", "txtBox_ScifiName", "txtBox_CommonName",
                                 "lineEdit_Frequency", "lineEdit_RunTime"})
            QVERIFY2(editor.findChild<QLineEdit *>(name), name);
        for (const char *name : {"pushButton_Clear", "pushButton_AddRifeCode", "Button_Cancel",
                                 "Button_Back", "Button_Next_Finish"})
            QVERIFY2(editor.findChild<QPushButton *>(name), name);
        QVERIFY(editor.findChild<QWidget *>("page"));
        QVERIFY(editor.findChild<QWidget *>("page2"));
        QCOMPARE(editor.objectName(), QString("addEditTherapyList"));
        QCOMPARE(editor.windowTitle(), QString("Zelvan Therapy"));
        // Equal minimum and maximum sizes make the dialog fixed at 900x600.
        QCOMPARE(editor.minimumSize(), QSize(900, 600));
        QCOMPARE(editor.maximumSize(), QSize(900, 600));
        Form f(editor);
        QCOMPARE(f.itemCode->maxLength(), 30);
        QCOMPARE(f.scientificName->maxLength(), 90);
        QCOMPARE(f.otherNames->maxLength(), 90);
        // Run time starts at "3" minutes, the value the field goes back to after each added step.
        QCOMPARE(f.runTime->text(), QString("3"));
        // Column 2 holds each step's run time in milliseconds; it is hidden but is what totals and
        // saves use.
        QVERIFY(f.rows->isColumnHidden(2));
        QCOMPARE(f.rows->columnWidth(0), 400);
        QCOMPARE(f.rows->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void addModeStartsOnTheFirstPage()
    {
        addEditTherapyList editor{QString()};
        Form f(editor);
        QVERIFY(!editor.isEditMode());
        QCOMPARE(f.header->text(), QString("Add New Therapy"));
        // The next code after the highest stored one, C00030, with the prefix from the settings
        // file.
        QCOMPARE(f.itemCode->text(), QString("C00040"));
        QCOMPARE(f.pages->currentIndex(), 0);
        QVERIFY(!f.back->isEnabled());
        QCOMPARE(f.next->text(), QString("Next"));
        QCOMPARE(editor.focusWidget(), f.scientificName);
        QCOMPARE(f.total->text(), QString("00:00:00"));
    }

    void editModeShowsTheStoredTherapy()
    {
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        QVERIFY(editor.isEditMode());
        QCOMPARE(f.header->text(), QString("Edit Current Therapy"));
        QCOMPARE(f.itemCode->text(), QString("C00020"));
        QCOMPARE(f.otherNames->text(), QString("Second"));
        QCOMPARE(f.description->toPlainText(), QString("two"));
        QCOMPARE(f.rows->rowCount(), 2);
        // 180000 ms is 3 minutes, shown as 3:00 beside the hidden millisecond value.
        QCOMPARE(f.row(0), (QStringList{"432.10", "3:00", "180000"}));
        QCOMPARE(f.row(1), (QStringList{"7.83", "2:30", "3750000"}));
        QCOMPARE(f.total->text(), QString("09:09:09")); // stored, not recomputed
        QCOMPARE(editor.focusWidget(), f.itemCode);
    }

    void editOfAMissingKeyShowsNothing()
    {
        // A DOCID that is not in the library leaves every field empty, including the total label,
        // which is not even set to 00:00:00.
        addEditTherapyList editor{"999"};
        Form f(editor);
        QVERIFY(f.itemCode->text().isEmpty());
        QCOMPARE(f.rows->rowCount(), 0);
        QCOMPARE(f.total->text(), QString());
    }

    void nextChecksTheRequiredFields_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("passes");
        QTest::newRow("all filled") << "" << true;
        QTest::newRow("item code") << "txtBox_ItemCode" << false;
        QTest::newRow("scientific name") << "txtBox_ScifiName" << false;
        QTest::newRow("other names") << "txtBox_CommonName" << false;
        QTest::newRow("description") << "txtBox_Description" << false;
        // A single space counts as filled, so the check is for empty text, not blank text.
        QTest::newRow("description of one blank") << "blank description" << true;
    }
    void nextChecksTheRequiredFields()
    {
        QFETCH(QString, emptied);
        QFETCH(bool, passes);
        FakeMessageBoxes boxes;
        addEditTherapyList editor{QString()};
        Form f(editor);
        fillPageZero(f);
        if (emptied == "blank description")
            f.description->setPlainText(" ");
        else if (emptied == "txtBox_Description")
            f.description->clear();
        else if (!emptied.isEmpty())
            editor.findChild<QLineEdit *>(emptied)->clear();

        // Next on the first page validates the fields; a pass moves to the step page and turns
        // Next into Finish.
        QTest::mouseClick(f.next, Qt::LeftButton);
        QCOMPARE(f.pages->currentIndex(), passes ? 1 : 0);
        QCOMPARE(boxes.count(), passes ? 0 : 1);
        if (passes) {
            QVERIFY(f.back->isEnabled());
            QCOMPARE(f.next->text(), QString("Finish"));
            QCOMPARE(editor.focusWidget(), f.frequency);
        } else {
            QCOMPARE(boxes.last().text,
                     QString("Required fields are empty, please verify all information before "
                             "trying again..."));
            QCOMPARE(boxes.last().pictureSize, 120);
        }
    }

    void addButtonAppendsOrSaysWhy()
    {
        FakeMessageBoxes boxes;
        addEditTherapyList editor{QString()};
        Form f(editor);

        // An empty frequency is ignored without a message box.
        f.addRow("", "3");
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(f.rows->rowCount(), 0);

        // A comma is stored as a decimal point, and 5 minutes becomes 5 * 60000 = 300000 ms.
        f.addRow("7,83", "5");
        QCOMPARE(f.row(0), (QStringList{"7.83", "5:00", "300000"}));
        QCOMPARE(f.total->text(), QString("00:05:00"));
        QVERIFY(f.frequency->text().isEmpty());
        QCOMPARE(f.runTime->text(), QString("3"));
        QCOMPARE(editor.focusWidget(), f.frequency);

        // The pair is refused with a box, and both fields keep what was typed.
        f.addRow("60000", "31");
        QCOMPARE(boxes.last().text, QString("Frequency runtime out of time frame..."));
        QCOMPARE(f.frequency->text(), QString("60000")); // kept for correcting
        QCOMPARE(f.runTime->text(), QString("31"));

        // 0.5 Hz is below the 1 Hz floor the message gives.
        f.addRow("0.5", "3");
        QCOMPARE(boxes.last().text, QString("Frequency out of range...\n\nFrequancy can not be\n\n"
                                            "Below 1hz or above 50000hz"));
        QCOMPARE(boxes.last().pictureSize, 65);

        // This frequency raises a rich-text warning with a link and is not added, so the row count
        // stays 1.
        f.addRow("18,98", "3");
        QCOMPARE(boxes.last().title, QString("Zelvan - WARNING"));
        QCOMPARE(boxes.last().kind, MessageBoxes::Kind::Warning);
        QCOMPARE(boxes.last().textFormat, Qt::RichText);
        QVERIFY(boxes.last().text.startsWith("Frequency <b>18.98</b> also known as"));
        QVERIFY(boxes.last().text.contains("<a href='https://"));
        QCOMPARE(f.rows->rowCount(), 1);

        // Rows go to the bottom in the order given, whatever their values.
        f.addRow("1000", "1");
        // A run time of 0 minutes is accepted as a 0 ms step; the total becomes 5 + 1 + 0 = 6
        // minutes.
        f.addRow("2", "0");
        QCOMPARE(f.row(1), (QStringList{"1000", "1:00", "60000"}));
        QCOMPARE(f.row(2), (QStringList{"2", "0:00", "0"}));
        QCOMPARE(f.total->text(), QString("00:06:00"));
    }

    // Enter in an entry field adds the step when the fields take it, and
    // otherwise does nothing; it never presses "Clear List".
    void enterInAnEntryFieldAddsTheStep_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("hz");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("added");
        // Return and keypad Enter are both tested, since they are separate keys.
        QTest::newRow("frequency, Return") << "frequency" << int(Qt::Key_Return) << "7,83"
                                           << "5" << true;
        QTest::newRow("frequency, keypad Enter") << "frequency" << int(Qt::Key_Enter) << "7,83"
                                                 << "5" << true;
        QTest::newRow("run time, Return") << "runTime" << int(Qt::Key_Return) << "7,83"
                                          << "5" << true;
        QTest::newRow("no frequency") << "frequency" << int(Qt::Key_Return) << ""
                                      << "5" << false;
        // "1" is outside what the frequency field accepts, so Enter adds nothing and shows no box.
        QTest::newRow("frequency below the field's range")
            << "frequency" << int(Qt::Key_Return) << "1"
            << "5" << false;
        QTest::newRow("no run time") << "frequency" << int(Qt::Key_Return) << "7,83"
                                     << "" << false;
    }
    void enterInAnEntryFieldAddsTheStep()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, hz);
        QFETCH(QString, minutes);
        QFETCH(bool, added);

        FakeMessageBoxes boxes;
        // Edit mode of Beta starts the table with two rows, so an added step lands at index 2.
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        editor.show();
        // The window must be active for the key press to reach the focused field.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QTest::mouseClick(f.next, Qt::LeftButton);
        QCOMPARE(f.pages->currentIndex(), 1);
        QCOMPARE(f.rows->rowCount(), 2);
        f.frequency->setText(hz);
        f.runTime->setText(minutes);
        QLineEdit *input = field == "frequency" ? f.frequency : f.runTime;
        input->setFocus();
        // Key codes are passed through the data table as int and cast back here.
        QTest::keyClick(input, Qt::Key(key));

        QCOMPARE(boxes.count(), 0);
        // Still visible: Enter did not close the dialog through a default button.
        QVERIFY(editor.isVisible());
        QCOMPARE(f.rows->rowCount(), added ? 3 : 2);
        if (added) {
            QCOMPARE(f.row(2), (QStringList{"7.83", "5:00", "300000"}));
            QVERIFY(f.frequency->text().isEmpty());
            QCOMPARE(editor.focusWidget(), f.frequency);
        } else {
            // When nothing is added the frequency text stays as typed, for correcting.
            QCOMPARE(f.frequency->text(), hz);
        }
    }

    void theNinthRowScrollsToTheBottom()
    {
        addEditTherapyList editor{QString()};
        Form f(editor);
        editor.show();
        f.pages->setCurrentIndex(1);
        // Eight rows fit without scrolling, as the check on the scroll bar's value shows.
        for (int i = 1; i <= 8; ++i)
            f.addRow(QString::number(i * 100), "1");
        QScrollBar *bar = f.rows->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // The ninth row creates a scroll range, and the view moves to its bottom so the new row is
        // seen.
        f.addRow("900", "1");
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void typedCommaReachesTheRow()
    {
        addEditTherapyList editor{QString()};
        Form f(editor);
        // keyClicks types each character, so the field's own input rules run, unlike setText.
        QTest::keyClicks(f.frequency, "12,5x");
        QCOMPARE(f.frequency->text(), QString("12,5")); // the letter is refused
        f.runTime->clear();
        // The minus sign is refused just like the letter above.
        QTest::keyClicks(f.runTime, "-7");
        QCOMPARE(f.runTime->text(), QString("7"));
        QTest::mouseClick(f.add, Qt::LeftButton);
        // 7 minutes is 7 * 60000 = 420000 ms.
        QCOMPARE(f.row(0), (QStringList{"12.5", "7:00", "420000"}));
    }

    void doubleClickRemovesARow()
    {
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        // Emitting the signal directly stands for a double click; either column removes the row.
        emit f.rows->cellDoubleClicked(0, 1);
        QCOMPARE(f.rows->rowCount(), 1);
        QCOMPARE(f.row(0)[0], QString("7.83"));
        // Only 7.83 Hz at 3750000 ms remains, which is 1 h 2 min 30 s, and the label is now
        // computed from the rows.
        QCOMPARE(f.total->text(), QString("01:02:30")); // recomputed once rows change
        emit f.rows->cellDoubleClicked(0, 0);
        QCOMPARE(f.total->text(), QString("00:00:00"));
    }

    void clearAsksFirst()
    {
        FakeMessageBoxes boxes;
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        // The next box is answered No, so the clear must leave both rows in place.
        boxes.answerNext(QMessageBox::No);
        QTest::mouseClick(f.clear, Qt::LeftButton);
        QCOMPARE(boxes.last().title, QString("Confirm Clear Action"));
        QCOMPARE(boxes.last().text, QString("Are you sure you want to clear the frequency list ?"));
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(f.rows->rowCount(), 2);

        boxes.answerNext(QMessageBox::Yes);
        QTest::mouseClick(f.clear, Qt::LeftButton);
        QCOMPARE(f.rows->rowCount(), 0);
        QCOMPARE(f.total->text(), QString("00:00:00"));
    }

    void finishWithoutRowsStaysOpen()
    {
        FakeMessageBoxes boxes;
        addEditTherapyList editor{QString()};
        Form f(editor);
        editor.show();
        fillPageZero(f);
        QTest::mouseClick(f.next, Qt::LeftButton);
        // The second click is Finish; with no rows it shows a box and the library keeps its three
        // therapies.
        QTest::mouseClick(f.next, Qt::LeftButton);
        QCOMPARE(boxes.last().text, QString("No Rife Frequency Sequences found..."));
        QVERIFY(editor.isVisible());
        QCOMPARE(medicalRows().size(), 3);
    }

    // A header click sorts; rows added afterwards go to the bottom, and the
    // order shown is the order saved.
    void addSavesTheOrderShown()
    {
        addEditTherapyList editor{QString()};
        Form f(editor);
        editor.show();
        fillPageZero(f);
        QTest::mouseClick(f.next, Qt::LeftButton);
        f.addRow("30", "1");
        f.addRow("10", "1");
        f.addRow("20", "1");
        QHeaderView *header = f.rows->horizontalHeader();
        // The click lands 5 pixels inside the first header section, sorting by frequency.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(f.row(0)[0], QString("10"));
        QCOMPARE(f.row(2)[0], QString("30"));
        // A row added after sorting is not sorted in; it goes to the bottom.
        f.addRow("15", "2");
        QCOMPARE(f.row(3)[0], QString("15"));

        QTest::mouseClick(f.next, Qt::LeftButton);
        QVERIFY(!editor.isVisible()); // an add closes at once
        // The new therapy is the fourth Medical row; its total is 1 + 1 + 1 + 2 = 5 minutes.
        const QVector<QStringList> rows = medicalRows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[3].mid(1), (QStringList{"C00040", "Test tone", "Calibration",
                                              "A plain step list.", "00:05:00"}));
        // docId gives the new row's key once the add succeeds.
        QCOMPARE(editor.docId(), rows[3][0]);
        // Steps are saved in the order shown after the sort, with 15 last, each as
        // frequency:milliseconds.
        QCOMPARE(steps(rows[3][0]), (QStringList{"10:60000", "20:60000", "30:60000", "15:120000"}));
    }

    void editWithoutChangesWritesTheSame()
    {
        const QVector<QStringList> before = medicalRows();
        const QStringList stepsBefore = allSteps();
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        editor.show();
        // Next then Finish, without touching any field.
        QTest::mouseClick(f.next, Qt::LeftButton);
        QTest::mouseClick(f.next, Qt::LeftButton);
        QVERIFY(editor.isVisible()); // an edit closes half a second later
        // QTRY_VERIFY waits for the delayed close.
        QTRY_VERIFY(!editor.isVisible());
        QCOMPARE(medicalRows(), before); // the stored total too, though not the sum
        // Same rows in the same order (under new row keys).
        QCOMPARE(steps(ids[1]), (QStringList{"432.10:180000", "7.83:3750000"}));
        // The step count is unchanged, so the old steps were replaced, not added to.
        QCOMPARE(allSteps().size(), stepsBefore.size());
    }

    // A stored description is plain text: markup in it is shown and saved
    // back as typed, never read and dropped.
    void longValuesAreCutAndMarkupKeptAsTyped()
    {
        // Stores an item code longer than the field's 30-character limit, together with a
        // description holding markup.
        QVERIFY(run(ProgramFolder::libraryPath(),
                    {"UPDATE Medical SET ItemCode = '" + QString(40, 'X') +
                     "', Description = '<b>Bold</b> words' WHERE DOCID = " + ids[0]}));
        addEditTherapyList editor{ids[0]};
        Form f(editor);
        // The field's maxLength cuts the 40 characters to 30 when loading.
        QCOMPARE(f.itemCode->text(), QString(30, 'X'));
        QCOMPARE(f.description->toPlainText(), QString("<b>Bold</b> words"));
        editor.show();
        QTest::mouseClick(f.next, Qt::LeftButton);
        QTest::mouseClick(f.next, Qt::LeftButton);
        QTRY_VERIFY(!editor.isVisible());
        // Saving writes the cut value back, so column 1 now holds 30 characters.
        QCOMPARE(medicalRows()[0][1], QString(30, 'X'));
        QCOMPARE(medicalRows()[0][4], QString("<b>Bold</b> words"));
    }

    // A save that does not reach the library says why and keeps the editor
    // open with what was entered; once the cause is gone, Finish saves it.
    void failedEditKeepsTheEditorAndTheEntries()
    {
        // The edit writes two steps, so failing the second insert fails the save halfway through
        // its steps.
        QVERIFY(run(ProgramFolder::libraryPath(), abortNthInsert("RifeSeq", 2)));
        const QVector<QStringList> before = medicalRows();
        const QStringList stepsBefore = allSteps();
        FakeMessageBoxes boxes;
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        editor.show();
        f.itemCode->setText("CHANGED");
        QTest::mouseClick(f.next, Qt::LeftButton);
        QTest::mouseClick(f.next, Qt::LeftButton);
        QCOMPARE(boxes.last().kind, MessageBoxes::Kind::Warning);
        // The message names the DOCID and the other names of the therapy, then the reason given by
        // the library.
        QCOMPARE(boxes.last().text, "Failed to update Medical record for " + ids[1] +
                                        " Second\n\nmade to fail by the test Unable to fetch row");
        // Waiting past half a second shows the editor is not just about to close.
        QTest::qWait(600); // an edit that succeeded would close half a second later
        QVERIFY(editor.isVisible());
        QCOMPARE(f.pages->currentIndex(), 1);
        QCOMPARE(f.itemCode->text(), QString("CHANGED"));
        // Both the Medical rows and the steps match the state before, so no part of the failed
        // save stays.
        QCOMPARE(medicalRows(), before);
        QCOMPARE(allSteps(), stepsBefore);

        // AbortInsert is the trigger abortNthInsert created; with it gone Finish is pressed again
        // on the same dialog.
        QVERIFY(run(ProgramFolder::libraryPath(), {"DROP TRIGGER AbortInsert"}));
        QTest::mouseClick(f.next, Qt::LeftButton);
        QTRY_VERIFY(!editor.isVisible());
        // Beta is the second Medical row, so row 1 column 1 is its item code.
        QCOMPARE(medicalRows()[1][1], QString("CHANGED"));
    }

    void failedAddKeepsTheEditorAndTheEntries_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a refused insert") << "trigger"
                                          << "made to fail by the test";
        QTest::newRow("a full disk") << "full disk"
                                     << "disk";
    }

    void failedAddKeepsTheEditorAndTheEntries()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        if (cause == "trigger")
            QVERIFY(run(ProgramFolder::libraryPath(), abortNthInsert("RifeSeq", 1)));
        const QStringList stepsBefore = allSteps();
        FakeMessageBoxes boxes;
        addEditTherapyList editor{QString()};
        Form f(editor);
        editor.show();
        fillPageZero(f);
        QTest::mouseClick(f.next, Qt::LeftButton);
        f.addRow("100", "1");
        {
            // The full disk lasts only for the Finish click, ending when the pointer leaves this
            // scope.
            std::unique_ptr<FullDisk> full;
            if (cause == "full disk")
                full = std::make_unique<FullDisk>();
            QTest::mouseClick(f.next, Qt::LeftButton);
        }
        const QString text = boxes.last().text;
        // The reason after the prefix must name the cause, in either letter case.
        QVERIFY2(text.startsWith("Failed to add record to Datablase\n\n"), qPrintable(text));
        QVERIFY2(text.contains(reason, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY(editor.isVisible());
        QCOMPARE(f.rows->rowCount(), 1);
        // No Medical row was added and no step was written, so the failed add leaves nothing
        // behind.
        QCOMPARE(medicalRows().size(), 3);
        QCOMPARE(allSteps(), stepsBefore);
        // docId stays empty until an add succeeds.
        QVERIFY(editor.docId().isEmpty());

        if (cause == "trigger")
            QVERIFY(run(ProgramFolder::libraryPath(), {"DROP TRIGGER AbortInsert"}));
        // Finish again on the same dialog: an add that succeeds closes at once and sets docId.
        QTest::mouseClick(f.next, Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        QCOMPARE(medicalRows().size(), 4);
        QVERIFY(!editor.docId().isEmpty());
    }

    void cancelWritesNothing()
    {
        const QStringList stepsBefore = allSteps();
        addEditTherapyList editor{ids[1]};
        Form f(editor);
        editor.show();
        QTest::mouseClick(f.next, Qt::LeftButton);
        f.addRow("100", "1");
        // Back returns to the first page without dropping the step just added.
        QTest::mouseClick(f.back, Qt::LeftButton);
        QCOMPARE(f.pages->currentIndex(), 0);
        QTest::mouseClick(f.next, Qt::LeftButton);
        QCOMPARE(f.rows->rowCount(), 3); // Back and Next keep the rows
        // Cancel closes the dialog without writing, so the step added above never reaches the
        // library.
        QTest::mouseClick(f.cancel, Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        QCOMPARE(allSteps(), stepsBefore);
    }
};

QTEST_MAIN(TestTherapyEditor)
#include "test_therapyeditor.moc"
