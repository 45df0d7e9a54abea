/*
 * A Qt Test suite that drives MainWindow's client-page actions against a client database written
 * fresh for each test inside a WindowEnvironment. The helpers at the top read the database through
 * their own connection, read the client table, today's appointment list and the side bar, write
 * placeholder files, and build a register of three clients. Modal dialogs are handled by
 * whenDialogRuns, which arms a zero-delay timer before the triggering call so that its lambda runs
 * inside the dialog's event loop. Message boxes go through env->boxes instead; a test sets their
 * answer with answerNext before the click that asks. init and cleanup give every test function and
 * data row its own environment, holding Ann, Bob and Cleo with ids 1 to 3.
 */
#include "AppointmentDate.h"
#include "ChildWidget.h"
#include "Database.h"
#include "FakeAudioCapabilities.h"
#include "MainPages.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtSql>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What the next modal dialog was, seen while it ran.
struct SeenDialog
{
    // Filled from the dialog's meta-object. It stays empty when no QDialog was modal as the timer
    // fired, and the tests read an empty name as "no dialog opened".
    QString className;
    QString title;
};

// Runs `look` on the modal dialog the next action opens; then closes it
// unless the test leaves that to the dialog.
std::shared_ptr<SeenDialog> whenDialogRuns(std::function<void(QDialog &)> look = {},
                                           bool close = true)
{
    // Shared so that the timer lambda can fill it after this function returns. The caller reads it
    // once the triggering call has come back.
    auto seen = std::make_shared<SeenDialog>();
    // A zero-delay timer fires on the next event-loop pass. When the action runs a modal dialog,
    // that pass happens inside the dialog's own loop, so the active modal widget is that dialog.
    // When nothing modal opens, the timer fires at the caller's next processEvents and finds
    // nothing.
    QTimer::singleShot(0, [seen, look, close] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Either no modal widget is active or it is not a QDialog; both leave `seen` empty.
        if (!dialog)
            return;
        seen->className = QString::fromLatin1(dialog->metaObject()->className());
        seen->title = dialog->windowTitle();
        if (look)
            look(*dialog);
        // With close false, `look` or the dialog itself must end the dialog, or exec would not
        // return.
        if (close)
            dialog->reject();
    });
    return seen;
}

// Returns column 0 of each result row as text, through a connection named "TestRead" opened on
// each call, so it sees what the window has written. A failed query gives an empty list.
QStringList values(const QString &sql)
{
    QStringList found;
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestRead");
    QSqlQuery q = db.query();
    if (Database::exec(q, sql))
        while (q.next())
            found << q.value(0).toString();
    return found;
}

// Column 7 holds the first name (rowName pairs it with column 8). The tests expect rows sorted by
// first name, e.g. Bea lands between Ann and Bob.
QStringList firstNames(const MainWindow &window)
{
    QStringList names;
    const auto *table = child<QTableWidget>(window, "tableClients");
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->item(row, 7)->text();
    return names;
}

// Column 3 of the appointments list holds "First Last".
QStringList todaysNames(const MainWindow &window)
{
    QStringList names;
    const auto *list = child<QTableWidget>(window, "list_appointments");
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->item(row, 3)->text();
    return names;
}

// After the last client is deleted, the tests expect this label to read a single space.
QString sideBarName(const MainWindow &window)
{
    return child<QLabel>(window, "client_label_Name")->text();
}

// "First Last" of a row of the client table.
QString rowName(const MainWindow &window, int row)
{
    const auto *table = child<QTableWidget>(window, "tableClients");
    return table->item(row, 7)->text() + ' ' + table->item(row, 8)->text();
}

// Matches on both the caption and the button's "row" property. qFatal aborts the whole run when no
// button matches, rather than failing a single test.
QPushButton *rowButton(const MainWindow &window, int row, const QString &text)
{
    for (QPushButton *button :
         child<QTableWidget>(window, "tableClients")->findChildren<QPushButton *>()) {
        if (button->text() == text && button->property("row").toInt() == row)
            return button;
    }
    qFatal("no %s button in row %d", qPrintable(text), row);
}

// Gives an empty array when the file cannot be opened, so two unreadable reads still compare
// equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are created first. The content is placeholder bytes, because the tests only check
// whether the file exists. A failing QVERIFY here records the failure and returns from this helper
// only.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("audio");
}

// The therapy name "Queue of <first>" lets the clear test see exactly which client's name turned
// into "None".
ViewData::Client named(const QString &first, const QString &last)
{
    ViewData::Client c = ViewData::named(first, last);
    c.ClientTherapyName = "Queue of " + first;
    return c;
}

// Inserts one queue row per therapy id and stops at the first failed insert; rows already inserted
// stay.
bool addQueue(int clientId, const QList<int> &therapies)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestWrite");
    for (int therapy : therapies) {
        if (!db.exec("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)",
                     {clientId, therapy}))
            return false;
    }
    return true;
}

// The end time keeps the start's "HH:" and appends "30", so "09:00" gives "09:30".
bool addTodaysAppointment(int clientId, const QString &start)
{
    const AppointmentDate today = AppointmentDate::of(QDate::currentDate());
    return ViewData::addAppointment(clientId, today.day, today.month, today.year, start,
                                    start.left(3) + "30");
}

// Ann, Bob and Cleo, each with a queue and an appointment today.
void writeRegister()
{
    // Ids 1 to 3 written here are the ids the later SQL checks expect.
    QVERIFY(ViewData::createClientDatabase());
    QVERIFY(ViewData::createAppointmentsTable());
    const QStringList first = {"Ann", "Bob", "Cleo"};
    const QStringList last = {"Archer", "Baker", "Cole"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(ViewData::addClient(i + 1, named(first[i], last[i])));
        QVERIFY(addQueue(i + 1, {7, 8}));
        // The hour is zero-padded to two digits: i = 0 gives "09:00" and i = 2 gives "11:00", so
        // today's list orders Ann, Bob, Cleo.
        QVERIFY(addTodaysAppointment(i + 1, QString("%1:00").arg(9 + i, 2, 10, QChar(0x30))));
    }
}

// A client's export folder is "First Last" under "Exported Therapies" in the program folder.
QString exportFolder(const QString &name)
{
    return ProgramFolder::filePath("Exported Therapies/" + name);
}

} // namespace

// The clients page's actions: which page and selection open which dialog,
// the deletion of a client with its rows and export folder, the clearing of
// a queue, and the window after a snapshot restore.
class TestClientActions : public QObject
{
    Q_OBJECT

private:
    // Recreated by init and reset by cleanup, so nothing carries over between data rows.
    std::unique_ptr<WindowEnvironment> env;

    // The row is an index into the table's displayed, sorted order; column 0 is only used to make
    // that row current.
    static void select(MainWindow &window, int row)
    {
        child<QTableWidget>(window, "tableClients")->setCurrentCell(row, 0);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<WindowEnvironment>();
        env->writeDefaultSettingsWith({});
        writeRegister();
    }
    void cleanup() { env.reset(); }

    // page x action -> the dialog or box it brings up and the page after.
    void routing_data()
    {
        // One row per page and trigger: the expected dialog class, or a box, with its title and
        // the page shown afterwards.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("dialog"); // class name, or "box: <title>"
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pageAfter");

        const QString clientDialog = "AddNewClientDialog";
        const QString confirm = "box: Confirm Delete Action";
        // Every row but restore expects the clients page afterwards.
        const int clients = MainPages::ClientsPage;
        // Each of the four pages yields five client actions plus one restore row.
        for (int page : {int(MainPages::ClientsPage), int(MainPages::TherapyPage),
                         int(MainPages::ControlPage), int(MainPages::WelcomePage)}) {
            // The expected dialog depends only on whether the clients page was already current.
            const bool shown = page == clients;
            auto row = [&](const char *trigger, const QString &dialog, const QString &title) {
                QTest::addRow("page %d, %s", page, trigger)
                    << page << trigger << dialog << title << clients;
            };
            // Add always opens the dialog; the others only bring the clients
            // page up when it was not shown.
            row("actionAdd_New_Client", clientDialog, "Add New Client");
            // Off the clients page these rows expect no dialog and an empty title, so the test
            // checks only the switch of page.
            row("actionEdit_Selected_Client", shown ? clientDialog : "",
                shown ? "Edit Client Profile" : "");
            row("actionDelete_Selected_Client", shown ? confirm : "", "");
            row("actionEdit_Selected_Clients_Therapy", shown ? "AddEditClientTherapyQue" : "",
                shown ? "Add or edit client therapy" : "");
            row("actionClear_Selected_Clients_Therapy_List", shown ? confirm : "", "");
            // Restore opens its dialog from any page and leaves the current page as it was.
            QTest::addRow("page %d, actionRestore_From_Backup", page)
                << page << "actionRestore_From_Backup"
                << "RestoreFromBackup"
                << "Restore Client Database" << page;
        }
        // The three tool buttons are tried from the clients page only and must match the menu
        // actions' results.
        for (const auto &[button, dialog, title] :
             {std::tuple<const char *, QString, QString>{"pushButton_AddClient", clientDialog,
                                                         "Add New Client"},
              {"pushButton_EditClient", clientDialog, "Edit Client Profile"},
              {"pushButton_DeleteClient", confirm, ""}})
            QTest::addRow("button %s", button) << clients << button << dialog << title << clients;
    }
    void routing()
    {
        QFETCH(int, page);
        QFETCH(QString, trigger);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(int, pageAfter);
        MainWindow window;
        auto *pages = child<QStackedWidget>(window, "MainStackWidget");
        pages->setCurrentIndex(page);
        // Row 1 is Bob Baker, so each box must name him and the edit dialog must load "Bob".
        select(window, 1);
        // A byte snapshot of the database proves that a No or a closed dialog wrote nothing.
        const QByteArray before = fileBytes(ProgramFolder::clientDatabasePath());
        QString loadedName;
        // Only dialogs with an input_FirstName field set loadedName; the others leave it empty.
        const auto seen = whenDialogRuns([&loadedName](QDialog &d) {
            if (auto *name = d.findChild<QLineEdit *>("input_FirstName"))
                loadedName = name->text();
        });

        // Triggers whose names start with "action" are menu actions; the rest are tool buttons.
        if (trigger.startsWith("action"))
            child<QAction>(window, trigger)->trigger();
        else
            child<QToolButton>(window, trigger)->click();
        QCoreApplication::processEvents(); // an unused closer runs out

        // "box: " is five characters, so mid(5) leaves the expected title.
        if (dialog.startsWith("box: ")) {
            // A box counts only through env->boxes; no real dialog may have run.
            QCOMPARE(seen->className, QString());
            QCOMPARE(env->boxes.count(), 1);
            QCOMPARE(env->boxes.last().title, dialog.mid(5));
            QVERIFY(env->boxes.last().text.contains("Bob Baker"));
        } else {
            QCOMPARE(seen->className, dialog);
            QCOMPARE(seen->title, title);
            QCOMPARE(env->boxes.count(), 0);
        }
        if (title == "Edit Client Profile")
            QCOMPARE(loadedName, QString("Bob"));
        QCOMPARE(pages->currentIndex(), pageAfter);
        // Boxes were answered No and dialogs closed: nothing changed.
        QCOMPARE(fileBytes(ProgramFolder::clientDatabasePath()), before);
    }

    // Without a selection, edit, delete and clear open nothing and show no box; only the queue
    // action shows a box.
    void withoutASelectionOnlyTheQueueActionSaysSo()
    {
        ViewData::createClientDatabase(); // an empty register: no row to select
        MainWindow window;
        child<QStackedWidget>(window, "MainStackWidget")->setCurrentIndex(MainPages::ClientsPage);
        // -1 confirms that no row is current.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->currentRow(), -1);
        for (const char *action : {"actionEdit_Selected_Client", "actionDelete_Selected_Client",
                                   "actionClear_Selected_Clients_Therapy_List"}) {
            // A new watcher for each action, fired by the processEvents call below when nothing
            // opened.
            const auto seen = whenDialogRuns();
            child<QAction>(window, action)->trigger();
            QCoreApplication::processEvents();
            QCOMPARE(seen->className, QString());
        }
        QCOMPARE(env->boxes.count(), 0);
        child<QAction>(window, "actionEdit_Selected_Clients_Therapy")->trigger();
        // The box is checked straight after trigger, with no event processing between.
        QCOMPARE(env->boxes.last().text, QString("Select a client first from the list..."));
    }

    void deleteAnsweredNoChangesNothing()
    {
        // Bob's export file must survive a No.
        writeFile(exportFolder("Bob Baker/Bob Baker - Queue.mp3"));
        MainWindow window;
        select(window, 1);
        const QByteArray before = fileBytes(ProgramFolder::clientDatabasePath());
        // The answer is set before the click because the box is asked during the click.
        env->boxes.answerNext(QMessageBox::No);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QCOMPARE(env->boxes.last().title, QString("Confirm Delete Action"));
        QCOMPARE(env->boxes.last().picture, QString(":/assets/bin.png"));
        QCOMPARE(env->boxes.last().text,
                 QString("Are you sure you want to delete this record for \n\nBob Baker\n\nAll "
                         "information will be cleared including all appointments and therapy "
                         "sequences"));
        QCOMPARE(fileBytes(ProgramFolder::clientDatabasePath()), before);
        QVERIFY(QFile::exists(exportFolder("Bob Baker/Bob Baker - Queue.mp3")));
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Bob", "Cleo"}));
    }

    void deleteTakesTheClientWithItsRowsAndFolder()
    {
        // Only Bob's folder may go; Ann's folder and the library's "Therapy Export" folder stay.
        writeFile(exportFolder("Bob Baker/Bob Baker-(Queue of Bob)-00-20-00.mp3"));
        writeFile(exportFolder("Ann Archer/Ann Archer - Queue.mp3"));
        writeFile(exportFolder("Therapy Export/C001.mp3"));
        MainWindow window;
        // Today's list starts with all three clients, in start-time order.
        QCOMPARE(todaysNames(window), (QStringList{"Ann Archer", "Bob Baker", "Cleo Cole"}));
        select(window, 1);
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();

        QCOMPARE(values("SELECT FirstName FROM Clients ORDER BY ClientID"),
                 (QStringList{"Ann", "Cleo"}));
        // DISTINCT because each client has two queue rows, therapies 7 and 8.
        QCOMPARE(values("SELECT DISTINCT ClientID FROM ClientsTherapyQueList ORDER BY ClientID"),
                 (QStringList{"1", "3"}));
        QCOMPARE(values("SELECT ClientID FROM Appointments ORDER BY ClientID"),
                 (QStringList{"1", "3"}));
        // The folder itself is gone, not only the file written into it.
        QVERIFY(!QFileInfo::exists(exportFolder("Bob Baker")));
        QVERIFY(QFile::exists(exportFolder("Ann Archer/Ann Archer - Queue.mp3")));
        QVERIFY(QFile::exists(exportFolder("Therapy Export/C001.mp3")));
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Cleo"}));
        QCOMPARE(todaysNames(window), (QStringList{"Ann Archer", "Cleo Cole"}));
    }

    // A client's name can give the folder of another feature, or one the user
    // keeps own files in: deleting the client takes its rows, never those.
    void foldersThatAreNotOnlyTheClientsStay_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("the library therapies' export folder")
            << "Therapy"
            << "Export"
            << QStringList{"Therapy Export/(C001)-Calm-00-10-00.mp3",
                           "Therapy Export/(C002)-Sleep-00-20-00.mp3"};
        QTest::newRow("a folder with the user's own files")
            << "Dee"
            << "Dune"
            << QStringList{"Dee Dune/Dee Dune-(Plan)-00-10-00.mp3", "Dee Dune/letter.pdf"};
    }
    void foldersThatAreNotOnlyTheClientsStay()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, kept);
        // Id 4 is added beside the three clients from init.
        QVERIFY(ViewData::addClient(4, named(first, last)));
        for (const QString &file : kept)
            writeFile(exportFolder(file));
        MainWindow window;
        const QStringList before = firstNames(window);
        // The row is found by first name, because the new client's position depends on sorting.
        select(window, before.indexOf(first));
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QVERIFY(!firstNames(window).contains(first));
        // Exactly one row was removed: the client's database rows go even though the folder stays.
        QCOMPARE(firstNames(window).size(), before.size() - 1);
        for (const QString &file : kept)
            QVERIFY2(QFile::exists(exportFolder(file)), qPrintable(file));
    }

    void theFolderStaysWhileAnotherClientHasTheName()
    {
        // A second Bob Baker, id 4. Deleting row 1 removes one Bob, so the names still read Ann,
        // Bob, Cleo and the shared folder stays.
        QVERIFY(ViewData::addClient(4, named("Bob", "Baker")));
        writeFile(exportFolder("Bob Baker/Bob Baker - Queue.mp3"));
        MainWindow window;
        select(window, 1);
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Bob", "Cleo"}));
        QVERIFY(QFile::exists(exportFolder("Bob Baker/Bob Baker - Queue.mp3")));
    }

    // Stored names that would lead out of the export folder remove nothing
    // but the client's rows.
    void namesThatWouldLeadElsewhere_data()
    {
        // Each row stores a name made of dots or containing a path separator.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("two dots") << ".."
                                  << "";
        QTest::newRow("parent path") << "../.."
                                     << "";
        QTest::newRow("separator") << "Exported Therapies/Ann"
                                   << "Archer";
    }
    void namesThatWouldLeadElsewhere()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        // A fresh register holding only the odd name and Zoe, so row 0 is the odd client, as
        // checked below before deleting.
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, named(first, last)));
        QVERIFY(ViewData::addClient(2, named("Zoe", "Zed")));
        writeFile(exportFolder("Ann Archer/a.mp3"));
        writeFile(exportFolder("keep.mp3"));
        // Files planted in the export root, the backup folder and the home folder must all survive
        // the deletion.
        writeFile(ProgramFolder::filePath("Backup/keep.zvdb"));
        writeFile(env->home.path() + "/keep.txt");
        MainWindow window;
        select(window, 0);
        QCOMPARE(child<QTableWidget>(window, "tableClients")->item(0, 7)->text(), first);
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QCOMPARE(firstNames(window), QStringList{"Zoe"});
        for (const QString &kept :
             {exportFolder("Ann Archer/a.mp3"), exportFolder("keep.mp3"),
              ProgramFolder::filePath("Backup/keep.zvdb"), env->home.path() + "/keep.txt"})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
        // The database file itself must still exist.
        QVERIFY(QFileInfo::exists(ProgramFolder::clientDatabasePath()));
    }

    void aFailedDeletionSaysSoAndKeepsEverything()
    {
        // A separate connection adds a trigger before the window opens.
        Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestWrite");
        // RAISE(ABORT) makes every DELETE on Clients fail with the message "refused by test",
        // which the box must then quote.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE DELETE ON Clients BEGIN SELECT RAISE(ABORT, "
                        "'refused by test'); END"));
        writeFile(exportFolder("Bob Baker/b.mp3"));
        MainWindow window;
        select(window, 1);
        const QByteArray before = fileBytes(ProgramFolder::clientDatabasePath());
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QVERIFY(
            env->boxes.last().text.startsWith("Failed to delete client record from the database"));
        QVERIFY(env->boxes.last().text.contains("refused by test"));
        QCOMPARE(fileBytes(ProgramFolder::clientDatabasePath()), before);
        // With the delete refused, the client's folder must also stay, so no file was removed
        // before the database failure.
        QVERIFY(QFile::exists(exportFolder("Bob Baker/b.mp3")));
    }

    void clearTherapyEmptiesTheRowsClient()
    {
        MainWindow window;
        // Ann is current, but the button in row 1 clears Bob: the button acts on its own row,
        // which then becomes current.
        select(window, 0);
        env->boxes.answerNext(QMessageBox::Yes);
        rowButton(window, 1, "Clear Therapy")->click();
        QCOMPARE(env->boxes.last().text,
                 QString("Are you sure you want to clear the therapy sequence for \n\nBob Baker"));
        QCOMPARE(env->boxes.last().picture, QString(":/assets/Zelvan.png"));
        // The cleared client's therapy name becomes "None" and its queue rows are removed; the
        // other clients keep theirs.
        QCOMPARE(values("SELECT ClientTherapyName FROM Clients ORDER BY ClientID"),
                 (QStringList{"Queue of Ann", "None", "Queue of Cleo"}));
        QCOMPARE(values("SELECT DISTINCT ClientID FROM ClientsTherapyQueList ORDER BY ClientID"),
                 (QStringList{"1", "3"}));
        auto *table = child<QTableWidget>(window, "tableClients");
        QCOMPARE(table->currentRow(), 1);
        // Column 14 shows the therapy name.
        QCOMPARE(table->item(1, 14)->text(), QString("None"));

        // No changes nothing.
        env->boxes.answerNext(QMessageBox::No);
        // The menu action now acts on the current row, Bob, and is answered No.
        const QByteArray before = fileBytes(ProgramFolder::clientDatabasePath());
        child<QAction>(window, "actionClear_Selected_Clients_Therapy_List")->trigger();
        QCOMPARE(fileBytes(ProgramFolder::clientDatabasePath()), before);
    }

    void aClientAddedInTheDialogShowsInTheTable()
    {
        MainWindow window;
        // pushButton_2 is the button that stores the client, as the table check below shows.
        const auto seen = whenDialogRuns([](QDialog &dialog) {
            child<QLineEdit>(dialog, "input_FirstName")->setText("Bea");
            child<QLineEdit>(dialog, "input_LastName")->setText("Brook");
            child<QPushButton>(dialog, "pushButton_2")->click();
        });
        child<QToolButton>(window, "pushButton_AddClient")->click();
        QCOMPARE(seen->className, QString("AddNewClientDialog"));
        // Bea sorts between Ann and Bob.
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Bea", "Bob", "Cleo"}));
    }

    // Whichever row a change leaves current, the side bar shows its client.
    void afterADeletionTheSideBarShowsTheCurrentRow_data()
    {
        QTest::addColumn<int>("selected");
        // Deleting the first, a middle or the last row leaves a different row current.
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }
    void afterADeletionTheSideBarShowsTheCurrentRow()
    {
        QFETCH(int, selected);
        MainWindow window;
        select(window, selected);
        // Read before deleting, to show afterwards that the side bar moved off the deleted client.
        const QString deleted = sideBarName(window);
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();

        QCOMPARE(firstNames(window).size(), 2);
        const int current = child<QTableWidget>(window, "tableClients")->currentRow();
        QVERIFY(current >= 0);
        QVERIFY(sideBarName(window) != deleted);
        // Whatever row is current, the side bar must show that row's "First Last".
        QCOMPARE(sideBarName(window), rowName(window, current));
    }

    void afterTheLastClientIsDeletedTheSideBarShowsNoOne()
    {
        // Ann and Bob are removed in the database before the window opens, so the window starts
        // with Cleo alone and already shown, without a select.
        for (int id : {1, 2})
            QVERIFY(ViewData::removeClient(id));
        MainWindow window;
        QCOMPARE(sideBarName(window), QString("Cleo Cole"));
        env->boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(window, "pushButton_DeleteClient")->click();
        QVERIFY(firstNames(window).isEmpty());
        QCOMPARE(sideBarName(window), QString(" "));
        // The notes label is emptied as well.
        QVERIFY(child<QLabel>(window, "client_Label_Notes")->text().isEmpty());
    }

    // The new client becomes the current row, wherever its name sorts and
    // whichever row was current, and the menu's actions then act on it.
    void anAddedClientBecomesTheCurrentRow_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("searchAfter"); // a search that hid the new client is emptied
        QTest::newRow("first row current") << 0 << QString() << QString();
        QTest::newRow("last row current") << 2 << QString() << QString();
        // Searching "Cleo" hides Bea; after the add, the search is expected to be emptied.
        QTest::newRow("search hides the new client") << 2 << QString("Cleo") << QString();
        // The lowercase "brook" is expected to match "Brook" and to stay in place.
        QTest::newRow("search shows the new client") << 0 << QString("brook") << QString("brook");
    }
    void anAddedClientBecomesTheCurrentRow()
    {
        QFETCH(int, selected);
        QFETCH(QString, search);
        QFETCH(QString, searchAfter);
        MainWindow window;
        child<QStackedWidget>(window, "MainStackWidget")->setCurrentIndex(MainPages::ClientsPage);
        child<QLineEdit>(window, "lineEdit_SearchQueryClient")->setText(search);
        select(window, selected);
        // Nothing here reads the result; the table checks below show that the dialog ran.
        whenDialogRuns([](QDialog &dialog) {
            child<QLineEdit>(dialog, "input_FirstName")->setText("Bea");
            child<QLineEdit>(dialog, "input_LastName")->setText("Brook");
            child<QPushButton>(dialog, "pushButton_2")->click();
        });
        child<QToolButton>(window, "pushButton_AddClient")->click();

        auto *table = child<QTableWidget>(window, "tableClients");
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Bea", "Bob", "Cleo"}));
        // Row 1 is Bea's sorted position, whichever row was current before.
        QCOMPARE(table->currentRow(), 1);
        QVERIFY(!table->isRowHidden(1));
        QCOMPARE(sideBarName(window), QString("Bea Brook"));
        // The search box says what the table shows.
        QCOMPARE(child<QLineEdit>(window, "lineEdit_SearchQueryClient")->text(), searchAfter);
        // The visible first names are gathered so they can be compared with what the search box
        // implies.
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            if (!table->isRowHidden(row))
                shown << firstNames(window).at(row);
        const QStringList expectShown =
            searchAfter.isEmpty() ? QStringList{"Ann", "Bea", "Bob", "Cleo"} : QStringList{"Bea"};
        QCOMPARE(shown, expectShown);

        // Edit Selected Client opens the new client's record.
        QString edited;
        // The dialog is only read here, then rejected, so the register stays as it was.
        whenDialogRuns([&edited](QDialog &dialog) {
            edited = child<QLineEdit>(dialog, "input_FirstName")->text();
        });
        child<QAction>(window, "actionEdit_Selected_Client")->trigger();
        QCOMPARE(edited, QString("Bea"));
    }

    // A client added elsewhere (here: by a merge of another register) moves
    // rows under the current index; the side bar follows the row.
    void aRefillThatMovesTheCurrentRowsClientMovesTheSideBar()
    {
        MainWindow window;
        select(window, 1);
        QCOMPARE(sideBarName(window), QString("Bob Baker"));
        // Abe is written directly to the database. The window sees him only after ReadClientData,
        // and he sorts first, pushing Ann into row 1.
        QVERIFY(ViewData::addClient(4, named("Abe", "Adams")));
        window.ReadClientData();
        // The current index stays at 1, so the side bar follows the row to Ann rather than staying
        // on Bob.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->currentRow(), 1);
        QCOMPARE(sideBarName(window), QString("Ann Archer"));
    }

    void anEditedClientMovesAndTheSideBarFollowsTheCurrentRow()
    {
        MainWindow window;
        select(window, 1);
        // Only the first name changes: Bob Baker becomes Zed Baker and sorts last, while current
        // row 1 now holds Cleo.
        whenDialogRuns([](QDialog &dialog) {
            child<QLineEdit>(dialog, "input_FirstName")->setText("Zed");
            child<QPushButton>(dialog, "pushButton_2")->click();
        });
        child<QToolButton>(window, "pushButton_EditClient")->click();
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Cleo", "Zed"}));
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Cleo Cole"));
    }

    // After a restore the page shows the restored register: its clients, the
    // side bar and today's appointments, whichever way the restore was opened.
    void theWindowShowsTheRestoredRegister_data()
    {
        QTest::addColumn<bool>("fromSettings");
        QTest::newRow("menu") << false;
        QTest::newRow("settings dialog") << true;
    }
    void theWindowShowsTheRestoredRegister()
    {
        QFETCH(bool, fromSettings);
        FakeAudioCapabilities output({44100}, {16});
        // The snapshot: Dora alone, with an appointment today.
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::createAppointmentsTable());
        QVERIFY(ViewData::addClient(1, named("Dora", "Dunn")));
        QVERIFY(addTodaysAppointment(1, "11:00"));
        // The restore lambda selects the backup item by this exact text.
        const QString name = "2024-03-05-(Tuesday-05-March-2024)";
        QVERIFY(QDir().mkpath(ProgramFolder::filePath("Backup")));
        // QFile::copy does not overwrite; a fresh environment per row keeps the target absent.
        QVERIFY(QFile::copy(ProgramFolder::clientDatabasePath(),
                            ProgramFolder::filePath("Backup/" + name + ".zvdb")));
        writeRegister();

        MainWindow window;
        QCOMPARE(firstNames(window), (QStringList{"Ann", "Bob", "Cleo"}));
        select(window, 2);
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Cleo Cole"));
        // Selects the backup only when exactly one item matches, then clicks Restore either way.
        const auto restore = [name](QDialog &dialog) {
            auto *list = child<QListWidget>(dialog, "listWidget_BackupFiles");
            const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
            if (items.size() == 1)
                list->setCurrentItem(items.first());
            child<QPushButton>(dialog, "pushButton_Restore")->click();
        };
        std::shared_ptr<SeenDialog> seen;
        if (fromSettings) {
            // The restore watcher is armed inside the settings dialog, just before the click that
            // opens the restore dialog modally on top of it.
            auto seenSettings = whenDialogRuns([&seen, restore](QDialog &settings) {
                // It closes itself after the restore.
                seen = whenDialogRuns(restore, false);
                child<QToolButton>(settings, "toolButton_RestoreBackup")->click();
            });
            child<QAction>(window, "action_Options")->trigger();
            QCOMPARE(seenSettings->className, QString("Settings"));
        } else {
            // close is false because the restore dialog closes itself.
            seen = whenDialogRuns(restore, false);
            child<QAction>(window, "actionRestore_From_Backup")->trigger();
        }
        // `seen` stays null if the settings watcher never ran.
        QVERIFY(seen);
        QCOMPARE(seen->className, QString("RestoreFromBackup"));
        QCOMPARE(firstNames(window), QStringList{"Dora"});
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString("Dora Dunn"));
        QCOMPARE(todaysNames(window), QStringList{"Dora Dunn"});
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestClientActions)
#include "test_clientactions.moc"
