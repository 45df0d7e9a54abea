/*
 * Drives the main window's buttons and menu actions that open a modal dialog or a message box, and
 * checks what each leaves in the tables and the databases. Before each test, init builds a fresh
 * WindowEnvironment with a two-therapy library and two clients whose queues hold the second
 * therapy; cleanup drops it. Message boxes are answered ahead through env->boxes. A modal dialog
 * is handled by whenDialogRuns, armed before the click. Its callback reads the dialog, writes to
 * the database what a save would, and rejects the dialog. The test then checks that the window
 * reloaded its rows from the database.
 */
#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelTestData.h"
#include "ClientDatabase.h"
#include "Database.h"
#include "ElidedLabel.h"
#include "FakeFileDialogs.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Reads one column of the named table from top to bottom. A cell without an item gives an empty
// string, so the list positions stay in line with the table rows.
QStringList column(const QWidget &window, const QString &table, int column)
{
    QStringList texts;
    const auto *t = child<QTableWidget>(window, table);
    for (int row = 0; row < t->rowCount(); ++row)
        texts << (t->item(row, column) ? t->item(row, column)->text() : QString());
    return texts;
}

// Opens the existing file on its own "TestRead" connection and returns the first value of every
// result row as text. A failed query gives an empty list, so the test's comparison is what reports
// the failure.
QStringList values(const QString &path, const QString &sql)
{
    QStringList found;
    Database db(path, Database::ExistingFile, QStringLiteral("TestRead"));
    QSqlQuery q = db.query();
    if (Database::exec(q, sql))
        while (q.next())
            found << q.value(0).toString();
    return found;
}

// Returns whether the single statement succeeded, so callers can wrap it in QVERIFY.
bool run(const QString &path, const QString &sql)
{
    Database db(path, Database::ExistingFile, QStringLiteral("TestWrite"));
    return db.exec(sql);
}

// Runs `look` on the modal dialog the next action opens, then closes it.
// Returns a flag that tells whether a dialog came up.
std::shared_ptr<bool> whenDialogRuns(std::function<void(QDialog &)> look)
{
    // The flag lives on the heap and is shared so that the timer lambda can set it after this
    // function has returned, and the caller can read it after the click.
    auto seen = std::make_shared<bool>(false);
    // A zero-delay timer fires only when an event loop runs, which is inside the modal dialog's
    // own loop started by the click. If no modal dialog is active then, the callback does nothing
    // and the flag stays false.
    QTimer::singleShot(0, [seen, look] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        look(*dialog);
        // Rejecting ends the modal loop, so the click that opened the dialog returns to the test.
        dialog->reject();
    });
    return seen;
}

QString editorName(QDialog &editor)
{
    // The editor's scientific-name field; a new therapy starts with it empty.
    return child<QLineEdit>(editor, "txtBox_ScifiName")->text();
}

} // namespace

// The main window's openers: deleting a library therapy, the therapy editor,
// the client's queue dialog, and the two client imports.
class TestWindowDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new environment for each test keeps settings and database files from one test out of
        // the next.
        env = std::make_unique<WindowEnvironment>();
        env->writeDefaultSettingsWith({});
        // The code takes index 1 as the id of the second therapy, "Beta".
        const QVector<qint64> ids = ChannelTestData::writeLibrary(
            {Fixtures::therapy("A1", "Alpha", {"528"}), Fixtures::therapy("A2", "Beta", {"639"})});
        beta = ids.at(1);
        // The first client queues Beta and then Alpha, the second only Beta. Deleting Beta must
        // therefore remove queue rows of both clients.
        ChannelTestData::writeClients({{"Ann", "Archer", "Morning", QImage(), {beta, ids.at(0)}},
                                       {"Cleo", "C", "Evening", QImage(), {beta}}});
    }
    void cleanup() { env.reset(); }

    void deletingATherapyTakesItFromTheLibraryAndEveryQueue()
    {
        MainWindow window;
        // Row 1 is Beta, because the list shows Alpha first.
        child<QTableWidget>(window, "tableTherapyList")->setCurrentCell(1, 0);
        // The answer is queued before the click because the confirmation box is asked during it.
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteTherapyEntry")->click();

        QCOMPARE(env->boxes.last().title, QString("Confirm Delete Action"));
        QCOMPARE(column(window, "tableTherapyList", 2), QStringList{"Alpha"});
        // After the deletion the selection falls back to the one remaining row.
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->currentRow(), 0);
        // A zero count of queue rows for Beta's id shows that the deletion reached every client's
        // queue, not only the library table.
        QCOMPARE(values(ProgramFolder::clientDatabasePath(),
                        QString("SELECT COUNT(*) FROM ClientsTherapyQueList WHERE TherapyID = %1")
                            .arg(beta)),
                 QStringList{"0"});
    }

    void answeringNoDeletesNothing()
    {
        MainWindow window;
        child<QTableWidget>(window, "tableTherapyList")->setCurrentCell(1, 0);
        env->boxes.answerNext(QMessageBox::No);
        child<QToolButton>(window, "pushButton_DeleteTherapyEntry")->click();
        QCOMPARE(column(window, "tableTherapyList", 2), (QStringList{"Alpha", "Beta"}));
        // Answering No also keeps the selection on Beta's row.
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->currentRow(), 1);
    }

    void editingOpensTheSelectedTherapyAndRefills()
    {
        MainWindow window;
        child<QTableWidget>(window, "tableTherapyList")->setCurrentCell(1, 0);
        QString shown;
        // Armed before the click, so the timer is pending when the editor's modal loop starts.
        const auto opened = whenDialogRuns([&shown](QDialog &editor) {
            shown = editorName(editor);
            // What a save in the editor would leave behind.
            QVERIFY(run(ProgramFolder::libraryPath(),
                        "UPDATE Medical SET ScientificName = 'Beta Two' WHERE ItemCode = 'A2'"));
        });
        child<QToolButton>(window, "button_EditTherapy")->click();
        QVERIFY(*opened);
        QCOMPARE(shown, QString("Beta"));
        // The new name shows that the list is refilled from the library after the editor closes;
        // the refill also moves the selection to row 0.
        QCOMPARE(column(window, "tableTherapyList", 2), (QStringList{"Alpha", "Beta Two"}));
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->currentRow(), 0);
    }

    void addingOpensAnEmptyEditorAndRefills()
    {
        MainWindow window;
        // A non-empty start value, so an empty result proves the editor showed an empty field, not
        // that the callback never ran.
        QString shown = "unset";
        const auto opened = whenDialogRuns([&shown](QDialog &editor) {
            shown = editorName(editor);
            QVERIFY(Database(ProgramFolder::libraryPath(), Database::ExistingFile, "TestWrite")
                        .exec("INSERT INTO Medical (ItemCode, ScientificName, CommonName, "
                              "Description, TotalTime) VALUES ('A3', 'Gamma', '', '', "
                              "'00:00:00')"));
        });
        child<QToolButton>(window, "button_AddTherapy")->click();
        QVERIFY(*opened);
        QCOMPARE(shown, QString());
        // The row inserted by the simulated save appears third.
        QCOMPARE(column(window, "tableTherapyList", 2), (QStringList{"Alpha", "Beta", "Gamma"}));
    }

    void withoutASelectionOnlyAddOpensTheEditor()
    {
        // With the library emptied, the list has no row to make current.
        QVERIFY(run(ProgramFolder::libraryPath(), "DELETE FROM Medical"));
        MainWindow window;
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->currentRow(), -1);

        child<QToolButton>(window, "pushButton_DeleteTherapyEntry")->click();
        QCOMPARE(env->boxes.last().text, QString("Nothing was selected for deletion..."));
        // A closer is armed for Edit to prove that no editor opens; only the "nothing selected"
        // box appears.
        const auto editorForEdit = whenDialogRuns([](QDialog &) {});
        child<QToolButton>(window, "button_EditTherapy")->click();
        QCOMPARE(env->boxes.last().text, QString("Nothing was selected for editing..."));
        QCoreApplication::processEvents(); // the unused closer runs out
        QVERIFY(!*editorForEdit);

        const auto editorForAdd = whenDialogRuns([](QDialog &) {});
        child<QToolButton>(window, "button_AddTherapy")->click();
        QVERIFY(*editorForAdd);
    }

    void theQueueButtonOpensTheClientsQueueAndReloadsTheTable()
    {
        MainWindow window;
        auto *clients = child<QTableWidget>(window, "tableClients");
        // Column 7 holds the first names.
        QCOMPARE(column(window, "tableClients", 7), (QStringList{"Ann", "Cleo"}));
        QPushButton *edit = nullptr;
        // The queue buttons live inside the clients table, and each carries its row in a "row"
        // property. Row 1 is the second client.
        for (QPushButton *button : clients->findChildren<QPushButton *>()) {
            if (button->text() == "Edit Therapy" && button->property("row").toInt() == 1)
                edit = button;
        }
        QVERIFY(edit);
        QString header;
        const auto opened = whenDialogRuns([&header](QDialog &dialog) {
            // The whole heading: on a narrow screen the label shows it cut.
            header = ElidedLabel::on(child<QLabel>(dialog, "label_ClientQueHeader"))->text();
            QVERIFY(run(ProgramFolder::clientDatabasePath(),
                        "UPDATE Clients SET ClientTherapyName = 'Night' WHERE FirstName = 'Cleo'"));
        });
        edit->click();
        QVERIFY(*opened);
        QCOMPARE(header, QString("Cleo C's Therapy List"));
        // Column 14 holds the therapy name. The updated value shows the table was reloaded after
        // the dialog closed.
        QCOMPARE(column(window, "tableClients", 14), (QStringList{"Morning", "Night"}));
    }

    void importsRefillTheClientTable_data()
    {
        // Columns: the action's object name, whether the file dialog returns a file, the title of
        // the last message box, and the first names expected afterwards.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("chooseFile");
        QTest::addColumn<QString>("finalTitle");
        QTest::addColumn<QStringList>("listed");
        // Replacing: the other register loses id 1, so only its two remaining clients are listed.
        QTest::newRow("replace") << "actionImport_By_Replacing_Existing_Client_List" << true
                                 << "Client Import Done" << QStringList{"Xena", "Yuri"};
        // Merging: the other register keeps ids 1 and 7, and the table ends with the two existing
        // clients plus the one with id 7.
        QTest::newRow("merge") << "actionImport_By_Adding_To_Existing_Client_List" << true
                               << "Client Import Done" << QStringList{"Ann", "Cleo", "Yuri"};
        // No file chosen: the import ends with an error box and the table keeps its two clients.
        QTest::newRow("no file") << "actionImport_By_Adding_To_Existing_Client_List" << false
                                 << "Importing Error" << QStringList{"Ann", "Cleo"};
    }
    void importsRefillTheClientTable()
    {
        QFETCH(QString, action);
        QFETCH(bool, chooseFile);
        QFETCH(QString, finalTitle);
        QFETCH(QStringList, listed);

        // The other register: Xena takes id 2 (Cleo's), Yuri brings id 7.
        const QString other = env->home.path() + "/elsewhere/clients.zvdb";
        // The folder is made first so the new database file has a directory to go into.
        QDir().mkpath(QFileInfo(other).absolutePath());
        QVERIFY(ClientDatabase::create(other));
        QVERIFY(run(other, "INSERT INTO Clients (ClientID, FirstName, LastName) VALUES "
                           "(1, 'Ann', 'Archer'), (2, 'Xena', 'X'), (7, 'Yuri', 'Y')"));
        // Which row of the other register is removed depends on the action under test.
        if (action.contains("Replacing"))
            QVERIFY(run(other, "DELETE FROM Clients WHERE ClientID = 1"));
        else
            QVERIFY(run(other, "DELETE FROM Clients WHERE ClientID = 2"));

        MainWindow window;
        FakeFileDialogs files;
        // When no file is to be chosen, nothing is queued for the file dialog or the boxes.
        if (chooseFile) {
            files.answerNext(other);
            // A Yes is queued for the question box the import raises once a file is chosen.
            env->boxes.answerNext(QMessageBox::Yes);
        }
        // Triggering runs the connected import, so the boxes and the table are already updated
        // when it returns.
        window.findChild<QAction *>(action)->trigger();
        QCOMPARE(env->boxes.last().title, finalTitle);
        QCOMPARE(column(window, "tableClients", 7), listed);
    }

private:
    std::unique_ptr<WindowEnvironment> env;
    // Library id of the second therapy, set in init and used to count its queue rows after the
    // deletion.
    qint64 beta = 0;
};

QTEST_MAIN(TestWindowDialogs)
#include "test_windowdialogs.moc"
