/*
 * Tests the maintenance actions of the settings dialog: the snapshot count, Create Backup Now,
 * clearing snapshots, cleaning up the export and install folders, resetting the client register,
 * and restoring the library from the install folder. Each test builds a Settings dialog, clicks
 * its named child buttons, and then checks files, database rows, border colours and the boxes that
 * FakeMessageBoxes records. Before every test, init empties the program folder and removes the
 * pristine library from the install folder, which is the current directory. Fakes such as queued
 * box answers, a refusing file remover, a full disk and sync hooks are set up before the click
 * they affect. A few tests call Maintenance::restoreLibrary directly, using FailingMaintenance to
 * make a chosen rename fail.
 */
#include "Maintenance.h"
#include "Settings.h"

#include "ChildWidget.h"
#include "ClientDatabase.h"
#include "DamagedFiles.h"
#include "Database.h"
#include "FakeAudioCapabilities.h"
#include "FakeClock.h"
#include "FakeFileRemover.h"
#include "FakeMessageBoxes.h"
#include "FullFolder.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "Snapshot.h"
#include "SyncLog.h"
#include "TempHome.h"
#include "ViewData.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare the same; tests rely on this when they use isEmpty to tell whether today's snapshot
// exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates missing parent folders first, so a deep path such as a file under a client's export
    // folder needs one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY here returns only from this helper; the failure is still recorded against the
    // running test, but the caller carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every entry under the program folder with its content, to show that an
// answer of No touched nothing.
QMap<QString, QByteArray> programFolderTree()
{
    QMap<QString, QByteArray> tree;
    // Recurses and includes hidden entries. Folders map to "<dir>", so an added or removed empty
    // folder also changes the map, and so does any changed file content.
    QDirIterator it(ProgramFolder::path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(path, it.fileInfo().isFile() ? fileBytes(path) : QByteArray("<dir>"));
    }
    return tree;
}

// Opens the client database in ExistingFile mode under its own connection name on each call and
// returns the first column of every row as text. A failed query gives an empty list, which matches
// none of the expected values in the tests.
QStringList column(const QString &sql)
{
    QStringList values;
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "maintenance-read");
    QSqlQuery q = db.query();
    if (Database::exec(q, sql))
        while (q.next())
            values << q.value(0).toString();
    return values;
}

bool run(const QString &sql)
{
    // Uses a connection name different from column(). It returns what exec reports, so callers
    // wrap it in QVERIFY.
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "maintenance-write");
    return db.exec(sql);
}

// A register with two clients, queues and appointments.
void fillRegister(bool withAppointments = true)
{
    // Leaves Clients with IDs 1 and 2, two queue rows and, when asked, one appointment. The reset
    // tests count exactly these: 2, 2 and 1.
    QVERIFY(ViewData::createClientDatabase());
    ViewData::Client ada, bo;
    ada.FirstName = "Ada";
    bo.FirstName = "Bo";
    QVERIFY(ViewData::addClient(1, ada));
    QVERIFY(ViewData::addClient(2, bo));
    QVERIFY(run("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (1, 5), (2, 6)"));
    if (withAppointments) {
        QVERIFY(ViewData::createAppointmentsTable());
        QVERIFY(ViewData::addAppointment(1, "3", "Mar", "2026", "09:00", "10:00"));
    }
}

// A maintenance whose chosen rename fails.
class FailingMaintenance : public Maintenance
{
public:
    // failingMove is 1-based. With 1 the first moveFile call of a restore fails, and with 2 the
    // second; a number never reached fails nothing.
    explicit FailingMaintenance(int failingMove) : failingMove(failingMove) {}
    // Counts every moveFile call made on this object, including those that succeed.
    int moves = 0;

protected:
    // Refuses the chosen call without moving anything and fills the reason that the test later
    // finds in the restore's error; every other call goes to the base class.
    bool moveFile(const QString &from, const QString &to, QString *reason) override
    {
        if (++moves == failingMove) {
            *reason = "refused on purpose";
            return false;
        }
        return Maintenance::moveFile(from, to, reason);
    }

private:
    // The number of the moveFile call to refuse.
    int failingMove;
};

} // namespace

// Each private slot below is one test, run once per data row. The members are shared by all of
// them, so any state a test leaves behind in the program folder is cleared by init rather than by
// the test.
class TestMaintenance : public QObject
{
    Q_OBJECT
private:
    TempHome home;
    // Becomes the current directory in initTestCase. Tests write the pristine library here as
    // iX.zvdb, and the restore tests show it is taken from here.
    QTemporaryDir install;
    FakeAudioCapabilities output{{44100}, {16}};
    // Fixes today to the day that todaysSnapshot names. The tests' own Snapshot::make calls pass
    // that same day, so the dialog and the tests agree on which file is today's.
    FakeClock clock{QDate(2026, 3, 14)};
    // Members are initialised in declaration order, so these paths are taken after home, install
    // and the fakes exist, and they stay fixed for the whole run.
    const QString backup = ProgramFolder::filePath("Backup");
    const QString exported = ProgramFolder::filePath("Exported Therapies");
    const QString installFolder = ProgramFolder::filePath("_Install");

    QString todaysSnapshot() const
    {
        // Uses the system locale, as every Snapshot::make call in the tests does, so the name
        // matches the file they write.
        return backup + "/" + Snapshot::fileName(QDate(2026, 3, 14), QLocale::system());
    }

    QStringList snapshotFirstNames() const
    {
        // Returns first names in ClientID order, so a comparison shows exactly which clients the
        // snapshot holds. A missing or unreadable snapshot gives an empty list.
        QStringList names;
        Database db(todaysSnapshot(), Database::ExistingFile, "maintenance-snapshot");
        QSqlQuery q = db.query();
        if (Database::exec(q, "SELECT FirstName FROM Clients ORDER BY ClientID"))
            while (q.next())
                names << q.value(0).toString();
        return names;
    }

    void tickSafety(Settings &dialog)
    {
        // Every test that presses the reset or library-restore button ticks this box before
        // answering the question.
        child<QCheckBox>(dialog, "checkBox_SaftyCheck")->setChecked(true);
    }

private Q_SLOTS:
    // Files written with install.filePath then sit in the current directory for every test.
    void initTestCase() { QVERIFY(QDir::setCurrent(install.path())); }

    // Qt Test calls this before each test function and before each of its data rows, so no row
    // inherits the program folder or pristine library of another.
    void init()
    {
        QDir(ProgramFolder::path()).removeRecursively();
        home.programFolder();
        QFile::remove(install.filePath("iX.zvdb"));
    }

    void snapshotCountCountsOnlySnapshots()
    {
        // Two snapshot files, a text file, and a folder named like a snapshot; only the two
        // regular .zvdb files make the count of 2.
        writeFile(backup + "/2026-01-01-a.zvdb", "x");
        writeFile(backup + "/2026-01-02-b.zvdb", "x");
        writeFile(backup + "/notes.txt", "x");
        QVERIFY(QDir().mkpath(backup + "/folder.zvdb"));
        // No action runs before the label is read, so the count is already right once the dialog
        // is built.
        Settings dialog;
        QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), QString("2"));
    }

    // The snapshot the start made in the morning is written again at the
    // press, so that it holds the register as it is then; the day keeps one
    // snapshot.
    void createBackupNowHoldsTheRegisterAtThePress_data()
    {
        QTest::addColumn<bool>("startedToday");
        QTest::newRow("after a start the same day") << true;
        QTest::newRow("no snapshot folder yet") << false;
    }

    void createBackupNowHoldsTheRegisterAtThePress()
    {
        QFETCH(bool, startedToday);
        fillRegister();
        if (startedToday)
            QVERIFY(Snapshot::make(ProgramFolder::clientDatabasePath(), backup, QDate(2026, 3, 14),
                                   QLocale::system()));
        // The data row decides whether a morning snapshot exists; without one, the backup folder
        // itself is absent until the press.
        QCOMPARE(QFileInfo::exists(backup), startedToday);
        FakeMessageBoxes boxes;
        Settings dialog;
        // Cyd is added after the dialog is built, so a snapshot that holds Cyd was taken at the
        // press, not when the dialog opened.
        QVERIFY(ViewData::addClient(3, ViewData::named("Cyd")));
        auto *button = child<QToolButton>(dialog, "toolButton_CreateBackupNow");
        button->click();
        QCOMPARE(snapshotFirstNames(), (QStringList{"Ada", "Bo", "Cyd"}));
        // The green border (#00AA00) marks a successful press.
        QVERIFY(button->styleSheet().contains("#00AA00"));
        QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), QString("1"));
        // The folder holds only today's snapshot: no second file for the day and no unfinished
        // copy left beside it.
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(todaysSnapshot()).fileName()});

        // A second press the same day takes the register as it is then.
        QVERIFY(run("DELETE FROM Clients WHERE ClientID = 2"));
        // The second press replaces today's snapshot; Bo, deleted just before, is gone from it,
        // and the count stays 1.
        button->click();
        QCOMPARE(snapshotFirstNames(), (QStringList{"Ada", "Cyd"}));
        QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), QString("1"));
        QVERIFY(button->styleSheet().contains("#00AA00"));
        // Success shows no box at all.
        QCOMPARE(boxes.count(), 0);
    }

    // When no snapshot is written the border turns red, a box gives the
    // reason (which the log gets too), and the snapshot of the morning stays
    // as it was. A register that fails its check is never copied, even where
    // SQLite would copy it without a word (an empty file, a database without
    // the register's table).
    void createBackupNowThatWritesNothingShowsRed_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no register") << "no register"
                                     << "The file does not exist";
        QTest::newRow("empty register") << "empty register"
                                        << "The file is empty (0 bytes)";
        QTest::newRow("no Clients table") << "no Clients table"
                                          << "The database has no Clients table";
        QTest::newRow("damaged register") << "damaged register"
                                          << "The database is damaged";
        QTest::newRow("full disk") << "full disk"
                                   << "disk I/O error";
        QTest::newRow("snapshot folder cannot be made") << "no folder"
                                                        << "could not be created";
    }

    void createBackupNowThatWritesNothingShowsRed()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        fillRegister();
        QByteArray morning;
        // A file at the backup path makes creating the snapshot folder fail. This row has no
        // morning snapshot to protect.
        if (cause == "no folder") {
            writeFile(backup, "a file where the folder belongs");
        } else {
            QVERIFY(Snapshot::make(ProgramFolder::clientDatabasePath(), backup, QDate(2026, 3, 14),
                                   QLocale::system()));
            // The morning snapshot's bytes, compared after the failed press to show it was not
            // touched.
            morning = fileBytes(todaysSnapshot());
            QVERIFY(!morning.isEmpty());
        }
        if (cause == "no register")
            QVERIFY(QFile::remove(ProgramFolder::clientDatabasePath()));
        if (cause == "damaged register")
            QVERIFY(DamagedFiles::write(ProgramFolder::clientDatabasePath(),
                                        DamagedFiles::Kind::DamagedPage));
        // The register is removed and then recreated empty, so it exists but holds 0 bytes. For
        // the "no Clients table" row, SQLite then turns that file into a valid database holding
        // only a Notes table.
        if (cause == "empty register" || cause == "no Clients table") {
            QVERIFY(QFile::remove(ProgramFolder::clientDatabasePath()));
            writeFile(ProgramFolder::clientDatabasePath(), QByteArray());
        }
        if (cause == "no Clients table") {
            Database other(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "other");
            QVERIFY(other.exec("CREATE TABLE Notes (Text TEXT)"));
            QVERIFY(other.exec("INSERT INTO Notes VALUES ('not a register')"));
        }
        FakeMessageBoxes boxes;
        Settings dialog;
        // The count before the press; a failed press must leave it unchanged.
        const QString count = child<QLabel>(dialog, "label_SnapshotCount")->text();
        auto *button = child<QToolButton>(dialog, "toolButton_CreateBackupNow");
        // The failure is also logged as a warning starting with this text. Qt Test fails the test
        // if an ignored message is never emitted, so this also checks that the warning is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Create Backup Now failed: .+"));
        {
            // The full disk lasts only for this block, so it affects the click alone and is gone
            // before the checks read any files.
            std::unique_ptr<FullDisk> full;
            if (cause == "full disk")
                full = std::make_unique<FullDisk>();
            button->click();
        }
        // A red border (#FF0000) marks the failure.
        QVERIFY(button->styleSheet().contains("#FF0000"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, MessageBoxes::Kind::Warning);
        QCOMPARE(boxes.last().title, QString("Backup Failed"));
        QVERIFY2(boxes.last().text.contains(reason), qPrintable(boxes.last().text));
        QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), count);
        if (cause == "no folder") {
            // The file that blocked the folder is still a file, not replaced by a folder.
            QVERIFY(QFileInfo(backup).isFile());
        } else {
            // For every other row, the morning snapshot keeps its bytes and remains the only
            // entry.
            QCOMPARE(fileBytes(todaysSnapshot()), morning);
            QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(todaysSnapshot()).fileName()});
        }
    }

    // The box speaks of a snapshot made earlier today only when there is
    // one: none on a day's first press, none after "Clean up".
    void backupFailedTellsOfAKeptSnapshotOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("kept");
        QTest::newRow("made at start today") << "made today" << true;
        QTest::newRow("first press of the day") << "made yesterday" << false;
        QTest::newRow("after Clean up") << "cleaned up" << false;
        QTest::newRow("no snapshot folder") << "no folder" << false;
    }

    void backupFailedTellsOfAKeptSnapshotOnlyWhenThereIsOne()
    {
        QFETCH(QString, before);
        QFETCH(bool, kept);
        fillRegister();
        // In the "made yesterday" row the only snapshot is from the day before, so today has none
        // when the press fails.
        const QDate made = before == "made yesterday" ? QDate(2026, 3, 13) : QDate(2026, 3, 14);
        if (before != "no folder")
            QVERIFY(Snapshot::make(ProgramFolder::clientDatabasePath(), backup, made,
                                   QLocale::system()));
        FakeMessageBoxes boxes;
        Settings dialog;
        // Clear All Backups, answered Yes, removes today's snapshot before the failing press.
        if (before == "cleaned up") {
            boxes.answerNext(QMessageBox::Yes);
            child<QToolButton>(dialog, "toolButton_ClearAllBackups")->click();
            QCOMPARE(Snapshot::files(backup).size(), 0);
        }
        // Empty when no snapshot exists for today, so the next line ties the row's kept flag to
        // whether one exists.
        const QByteArray morning = fileBytes(todaysSnapshot());
        QCOMPARE(!morning.isEmpty(), kept);
        // The press fails: the register is gone.
        QVERIFY(QFile::remove(ProgramFolder::clientDatabasePath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Create Backup Now failed: .+"));
        child<QToolButton>(dialog, "toolButton_CreateBackupNow")->click();

        QCOMPARE(boxes.last().title, QString("Backup Failed"));
        // The box's first sentence mentions a kept snapshot only when one exists. A blank line
        // follows, then the reason, which begins with the register's path.
        const QString first = kept ? "No snapshot of the client database could be made; the "
                                     "snapshot made earlier today is kept as it was."
                                   : "No snapshot of the client database could be made.";
        const QString reason = ProgramFolder::clientDatabasePath() + " cannot be copied: ";
        QVERIFY2(boxes.last().text.startsWith(first + "\n\n" + reason),
                 qPrintable(boxes.last().text));
        // In the rows without a snapshot both sides are empty, which shows the failed press
        // created nothing at today's name.
        QCOMPARE(fileBytes(todaysSnapshot()), morning);
    }

    // Create Backup Now with no room left on the disk of the snapshots'
    // folder says so and names the folder, not in SQLite's words ("database
    // or disk is full Unable to fetch row"); the morning's snapshot stays.
    void createBackupNowOnAFullDiskNamesTheFolder()
    {
        fillRegister();
        QVERIFY(Snapshot::make(ProgramFolder::clientDatabasePath(), backup, QDate(2026, 3, 14),
                               QLocale::system()));
        const QByteArray morning = fileBytes(todaysSnapshot());
        FakeMessageBoxes boxes;
        Settings dialog;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Create Backup Now failed: The disk that holds "
                                                "the folder .+ is full\\.$"));
        {
            // FullFolder limits the full disk to the backup folder. refusedAWrite proves that a
            // write actually hit it, so the box's text comes from the full disk and not from some
            // other failure.
            FullFolder full(backup);
            child<QToolButton>(dialog, "toolButton_CreateBackupNow")->click();
            QVERIFY(full.refusedAWrite());
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Backup Failed"));
        // The whole text is compared, with the folder in native separators, so SQLite's wording
        // cannot appear in it.
        QCOMPARE(boxes.last().text,
                 "No snapshot of the client database could be made; the snapshot made earlier "
                 "today is kept as it was.\n\nThe disk that holds the folder " +
                     QDir::toNativeSeparators(backup) + " is full.");
        QCOMPARE(fileBytes(todaysSnapshot()), morning);
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(todaysSnapshot()).fileName()});
    }

    // Each failure box of the dialog holds names and the system's reasons:
    // the box reads its text as plain text, so a name that looks like markup
    // shows as typed.
    void failureBoxesShowTheirTextAsTyped_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed"); // shown as typed; empty: nothing typed here
        QTest::newRow("settings refused") << "refused"
                                          << "Settings Not Saved"
                                          << "<b>20000</b>";
        QTest::newRow("settings not written") << "not written"
                                              << "Settings Not Saved"
                                              << "";
        QTest::newRow("backup failed") << "backup"
                                       << "Backup Failed"
                                       << "";
        QTest::newRow("reset failed") << "reset"
                                      << "Database Reset Failed"
                                      << "<i>refused</i>";
        QTest::newRow("restore failed") << "restore"
                                        << "Database Restore Failed"
                                        << "";
    }

    void failureBoxesShowTheirTextAsTyped()
    {
        QFETCH(QString, failure);
        QFETCH(QString, title);
        QFETCH(QString, typed);
        FakeMessageBoxes boxes;
        // A folder stands where the settings file goes, so writing the file fails.
        if (failure == "not written") {
            // A folder where the settings file belongs.
            QVERIFY(QDir().mkpath(SettingsFile::path() + "/inside"));
        }
        if (failure == "reset") {
            fillRegister();
            // The trigger aborts any delete from Clients with the typed text as its message, which
            // the reset's failure box must quote as typed.
            QVERIFY(run("CREATE TRIGGER refuse BEFORE DELETE ON Clients BEGIN SELECT "
                        "RAISE(ABORT, '" +
                        typed + "'); END"));
        }
        if (failure == "restore") {
            writeFile(ProgramFolder::libraryPath(), "edited library");
            writeFile(install.filePath("iX.zvdb"), "pristine library");
            // A file inside the .restoring path blocks the restore's copy.
            writeFile(ProgramFolder::libraryPath() + ".restoring/blocker", "x");
        }
        if (failure == "backup")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Create Backup Now failed: .+"));
        Settings dialog;
        if (failure == "refused") {
            // Markup typed into the field; the box that refuses the save must show it as typed.
            child<QLineEdit>(dialog, "input_HPF_Value")->setText(typed);
        } else if (failure == "not written") {
            // The fields are filled before saving; the folder made above stands where the file
            // would be written.
            child<QLineEdit>(dialog, "input_SnapshotDays")->setText("15");
            child<QLineEdit>(dialog, "input_Prefix")->setText("C");
            child<QLineEdit>(dialog, "input_LPF_Value")->setText("20");
            child<QLineEdit>(dialog, "input_HPF_Value")->setText("18000");
        }
        if (failure == "refused" || failure == "not written") {
            child<QPushButton>(dialog, "pushButton_Save")->click();
        } else if (failure == "backup") {
            child<QToolButton>(dialog, "toolButton_CreateBackupNow")->click();
        } else {
            tickSafety(dialog);
            boxes.answerNext(QMessageBox::Yes);
            child<QPushButton>(dialog, failure == "reset" ? "pushButton_resetClientDB"
                                                          : "pushButton_RestoreDOZUDatabase")
                ->click();
        }

        const MessageBoxes::Box box = boxes.last();
        QCOMPARE(box.title, title);
        QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
        QCOMPARE(box.textFormat, Qt::PlainText);
        // buildBox makes the real box from the record, so the plain-text format and the text are
        // checked on what would be shown, not only on the record.
        const auto built = SystemMessageBoxes::buildBox(box);
        QCOMPARE(built->textFormat(), Qt::PlainText);
        QCOMPARE(built->text(), box.text);
        // An empty typed string is contained in any text, so rows that type nothing pass this line
        // trivially.
        QVERIFY2(box.text.contains(typed), qPrintable(box.text));
    }

    void restoreBackupNowOpensTheRestoreDialog()
    {
        writeFile(backup + "/2026-01-01-a.zvdb", "x");
        Settings dialog;
        QString opened;
        // The restore dialog runs modally inside click(), so the check has to be queued before it.
        // The zero-delay timer fires inside the modal loop, records the dialog's class name and
        // rejects it, which lets click() return.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->metaObject()->className();
                static_cast<QDialog *>(modal)->reject();
            }
        });
        child<QToolButton>(dialog, "toolButton_RestoreBackup")->click();
        QCOMPARE(opened, QString("RestoreFromBackup"));
    }

    void clearAllSnapshots_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void clearAllSnapshots()
    {
        QFETCH(bool, yes);
        // Besides two snapshots, the folder holds files that are not snapshots. One of them ends
        // in .partial without being a snapshot's leftover, and it must survive.
        writeFile(backup + "/2026-01-01-a.zvdb", "x");
        writeFile(backup + "/2026-01-02-b.zvdb", "x");
        writeFile(backup + "/notes.txt", "keep");
        writeFile(backup + "/notes.partial", "keep");
        // What a snapshot cut short left: the copy of the register on its
        // way and SQLite's journal of it.
        const QStringList leftovers{backup + "/2026-01-03-c.zvdb.qWeRty.partial",
                                    backup + "/2026-01-03-c.zvdb.qWeRty.partial-journal"};
        for (const QString &leftover : leftovers)
            writeFile(leftover, "client data");
        FakeMessageBoxes boxes;
        Settings dialog; // writes Settings.ini first
        // The tree is taken after the dialog is built, so Settings.ini appears both before and
        // after.
        const auto before = programFolderTree();
        boxes.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        child<QToolButton>(dialog, "toolButton_ClearAllBackups")->click();
        QCOMPARE(boxes.last().title, QString("Confirm Snapshot Delete Action"));
        // No is the default button, so the question is answered No unless Yes is chosen.
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        if (yes) {
            // With Yes, the snapshots and the leftovers (a snapshot's name followed by .partial
            // and .partial-journal) are gone, the other files are kept, and the count becomes 0.
            QCOMPARE(Snapshot::files(backup).size(), 0);
            for (const QString &leftover : leftovers)
                QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
            QCOMPARE(fileBytes(backup + "/notes.txt"), QByteArray("keep"));
            QCOMPARE(fileBytes(backup + "/notes.partial"), QByteArray("keep"));
            QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), QString("0"));
        } else {
            // With No, the whole tree is unchanged. The count stays 2, so the partial leftovers
            // were never counted as snapshots.
            QCOMPARE(programFolderTree(), before);
            QCOMPARE(child<QLabel>(dialog, "label_SnapshotCount")->text(), QString("2"));
        }
    }

    void cleanUpAnsweredNoTouchesNothing()
    {
        writeFile(exported + "/Ada Lind/a.mp3", "mp3");
        writeFile(installFolder + "/setup.exe", "exe");
        FakeMessageBoxes boxes;
        Settings dialog; // writes Settings.ini first
        // Taken after the dialog writes Settings.ini, so only the clean-up's effect is compared.
        const auto before = programFolderTree();
        boxes.answerNext(QMessageBox::No);
        child<QToolButton>(dialog, "toolButton_clearWorkingDir")->click();
        // Only the question was shown; No brings no further box.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Confirm Clean-up"));
        QCOMPARE(programFolderTree(), before);
    }

    // Links inside the export folder, or the folder itself being a link, never
    // take what they point to with them.
    void cleanUpNeverFollowsLinks_data()
    {
        QTest::addColumn<QString>("linkAt");
        QTest::newRow("link inside the export folder") << "Exported Therapies/elsewhere";
        QTest::newRow("link deeper inside") << "Exported Therapies/Ada Lind/elsewhere";
        QTest::newRow("link inside the install folder") << "_Install/elsewhere";
        QTest::newRow("the export folder itself a link") << "Exported Therapies";
    }

    void cleanUpNeverFollowsLinks()
    {
        QFETCH(QString, linkAt);
        QTemporaryDir outside;
        // The record lives outside the program folder and must survive the clean-up through any
        // link.
        writeFile(outside.filePath("precious/record.txt"), "keep me");
        writeFile(installFolder + "/setup.exe", "exe");
        const QString link = ProgramFolder::filePath(linkAt);
        // In the row where the export folder itself is the link, nothing is written under it
        // first, so the link can take that name.
        if (linkAt != "Exported Therapies")
            writeFile(exported + "/Ada Lind/a.mp3", "mp3");
        QDir().mkpath(QFileInfo(link).absolutePath());
        QVERIFY(QFile::link(outside.filePath("precious"), link));

        FakeMessageBoxes boxes;
        Settings dialog;
        boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(dialog, "toolButton_clearWorkingDir")->click();

        QCOMPARE(fileBytes(outside.filePath("precious/record.txt")), QByteArray("keep me"));
        // The link itself is gone, while the record it pointed to is kept.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(exported));
        QVERIFY(!QFileInfo::exists(installFolder));
        QCOMPARE(boxes.last().title, QString("Clean-up Successful"));
        QVERIFY(child<QToolButton>(dialog, "toolButton_clearWorkingDir")
                    ->styleSheet()
                    .contains("#00AA00"));
    }

    // A file the system will not delete (held open by another program) makes
    // the clean-up a failure: red border and the failure box, and everything
    // else is gone.
    void cleanUpThatCannotRemoveEverythingFails()
    {
        writeFile(exported + "/Ada Lind/a.mp3", "mp3");
        writeFile(exported + "/Ada Lind/in use.mp3", "mp3");
        writeFile(installFolder + "/setup.exe", "exe");
        // The fake remover refuses only this one path, as a file held open would be refused.
        FakeFileRemover remover;
        remover.refuse(exported + "/Ada Lind/in use.mp3");
        FakeMessageBoxes boxes;
        Settings dialog;
        boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(dialog, "toolButton_clearWorkingDir")->click();

        // Two boxes: the question and the failure.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QString("Clean-up Failed"));
        QCOMPARE(boxes.last().picture, QString(":/assets/Warning.png"));
        QVERIFY(child<QToolButton>(dialog, "toolButton_clearWorkingDir")
                    ->styleSheet()
                    .contains("#FF0000"));
        // Only the refused file remains; its neighbour and the whole install folder are removed.
        QVERIFY(QFileInfo::exists(exported + "/Ada Lind/in use.mp3"));
        QVERIFY(!QFileInfo::exists(exported + "/Ada Lind/a.mp3"));
        QVERIFY(!QFileInfo::exists(installFolder));
    }

    void cleanUpWithoutExportFolder()
    {
        // Only the install folder exists, and a missing export folder still counts as a successful
        // clean-up.
        writeFile(installFolder + "/setup.exe", "exe");
        FakeMessageBoxes boxes;
        Settings dialog;
        boxes.answerNext(QMessageBox::Yes);
        child<QToolButton>(dialog, "toolButton_clearWorkingDir")->click();
        QVERIFY(!QFileInfo::exists(installFolder));
        QCOMPARE(boxes.count(), 1); // the question only
        QVERIFY(child<QToolButton>(dialog, "toolButton_clearWorkingDir")
                    ->styleSheet()
                    .contains("#00AA00"));
    }

    void resetAnsweredNoKeepsTheRegister()
    {
        fillRegister();
        // The register's bytes before the question; a No answer must leave them identical.
        const QByteArray before = fileBytes(ProgramFolder::clientDatabasePath());
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::No);
        child<QPushButton>(dialog, "pushButton_resetClientDB")->click();
        QCOMPARE(boxes.last().title, QString("Confirm Database Reset Action"));
        QCOMPARE(fileBytes(ProgramFolder::clientDatabasePath()), before);
    }

    void resetEmptiesEverythingAndCountsFromOne_data()
    {
        QTest::addColumn<bool>("withAppointments");
        QTest::newRow("with appointments") << true;
        QTest::newRow("no appointments table yet") << false;
    }

    void resetEmptiesEverythingAndCountsFromOne()
    {
        QFETCH(bool, withAppointments);
        // In the row without appointments no Appointments table exists, and the reset must still
        // succeed.
        fillRegister(withAppointments);
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "pushButton_resetClientDB")->click();
        QCOMPARE(boxes.last().text,
                 QString("Databases has been Purged and Resetted.\n\nAll Data Dropped. All "
                         "Counters Nullified"));
        QCOMPARE(column("SELECT COUNT(*) FROM Clients"), QStringList{"0"});
        QCOMPARE(column("SELECT COUNT(*) FROM ClientsTherapyQueList"), QStringList{"0"});
        if (withAppointments)
            QCOMPARE(column("SELECT COUNT(*) FROM Appointments"), QStringList{"0"});
        // Clients 1 and 2 existed before the reset; the next client gets ClientID 1, not 3, so the
        // reset also restarted the numbering.
        QVERIFY(run("INSERT INTO Clients (FirstName, LastName) VALUES ('New', 'One')"));
        QCOMPARE(column("SELECT ClientID FROM Clients"), QStringList{"1"});
    }

    void failedResetChangesNothingAndSaysSo()
    {
        fillRegister();
        // The trigger aborts any delete from Clients, so the reset cannot complete.
        QVERIFY(run("CREATE TRIGGER refuse BEFORE DELETE ON Clients BEGIN SELECT "
                    "RAISE(ABORT, 'deletion refused'); END"));
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "pushButton_resetClientDB")->click();
        QCOMPARE(boxes.last().title, QString("Database Reset Failed"));
        QVERIFY(boxes.last().text.contains("deletion refused"));
        // The counts 2, 2 and 1 from fillRegister show that no table lost rows, including the ones
        // the reset may empty apart from Clients.
        QCOMPARE(column("SELECT COUNT(*) FROM Clients"), QStringList{"2"});
        QCOMPARE(column("SELECT COUNT(*) FROM ClientsTherapyQueList"), QStringList{"2"});
        QCOMPARE(column("SELECT COUNT(*) FROM Appointments"), QStringList{"1"});
    }

    void resetDoesNotCreateAMissingRegister()
    {
        // No fillRegister here, so no register file exists before the press.
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "pushButton_resetClientDB")->click();
        QCOMPARE(boxes.last().title, QString("Database Reset Failed"));
        // The failed reset leaves no register file behind.
        QVERIFY(!QFileInfo::exists(ProgramFolder::clientDatabasePath()));
    }

    void libraryRestore_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("pristineThere");
        QTest::addColumn<bool>("restored");
        // Columns are the answer, whether the pristine copy exists, and the expected outcome;
        // without a pristine copy, even Yes leaves everything unchanged.
        QTest::newRow("No") << false << true << false;
        QTest::newRow("Yes") << true << true << true;
        QTest::newRow("Yes, no pristine copy") << true << false << false;
    }

    void libraryRestore()
    {
        QFETCH(bool, yes);
        QFETCH(bool, pristineThere);
        QFETCH(bool, restored);
        writeFile(ProgramFolder::libraryPath(), "edited library");
        if (pristineThere)
            writeFile(install.filePath("iX.zvdb"), "pristine library");
        FakeMessageBoxes boxes;
        Settings dialog; // writes Settings.ini first
        // Taken after the dialog writes Settings.ini, so an unchanged tree shows the restore
        // touched nothing.
        const auto before = programFolderTree();
        tickSafety(dialog);
        boxes.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase")->click();
        QCOMPARE(boxes.count(), 1); // the question only: a restore reports no success
        QCOMPARE(boxes.last().title, QString("Confirm DOZU Database Restore"));
        if (restored) {
            QCOMPARE(fileBytes(ProgramFolder::libraryPath()), QByteArray("pristine library"));
            // The restored library can be written, even though the pristine copy came from the
            // install folder.
            QVERIFY(QFileInfo(ProgramFolder::libraryPath()).isWritable());
            // Only Settings.ini and the library remain, so no temporary name from the restore is
            // left behind.
            const QStringList files = QDir(ProgramFolder::path()).entryList(QDir::Files);
            QCOMPARE(QSet<QString>(files.begin(), files.end()),
                     (QSet<QString>{"Settings.ini", "iX.zvdb"}));
        } else {
            QCOMPARE(programFolderTree(), before);
        }
    }

    // Whichever step fails, the previous library is in place afterwards and
    // nothing is left beside it; the update's file names are never used.
    void failedRestoreKeepsThePreviousLibrary_data()
    {
        QTest::addColumn<int>("failingMove");
        QTest::newRow("moving the old library aside") << 1;
        QTest::newRow("moving the copy into place") << 2;
    }

    void failedRestoreKeepsThePreviousLibrary()
    {
        QFETCH(int, failingMove);
        writeFile(ProgramFolder::libraryPath(), "edited library");
        writeFile(install.filePath("iX.zvdb"), "pristine library");
        // No dialog is built here, so Settings.ini is absent and the library is the only file
        // expected afterwards.
        FailingMaintenance maintenance(failingMove);
        QString error;
        QCOMPARE(maintenance.restoreLibrary(&error), Maintenance::LibraryRestore::Failed);
        QVERIFY(error.contains("refused on purpose"));
        QCOMPARE(fileBytes(ProgramFolder::libraryPath()), QByteArray("edited library"));
        // Whether the first or the second rename fails, the edited library is back at its name and
        // no side copy remains.
        QCOMPARE(QDir(ProgramFolder::path()).entryList(QDir::Files), QStringList{"iX.zvdb"});
    }

    // A link at the library's name, even one that points nowhere, is set
    // aside as the old library would be: nothing is made where it points.
    void aLinkAtTheLibraryIsNeverWrittenThrough()
    {
        QTemporaryDir outside;
        const QString nowhere = outside.filePath("library.zvdb");
        // The link points to a path that does not exist yet.
        QVERIFY(QFile::link(nowhere, ProgramFolder::libraryPath()));
        writeFile(install.filePath("iX.zvdb"), "pristine library");
        Maintenance maintenance;
        QString error;
        QCOMPARE(maintenance.restoreLibrary(&error), Maintenance::LibraryRestore::Restored);
        QVERIFY(!QFileInfo(ProgramFolder::libraryPath()).isSymLink());
        QCOMPARE(fileBytes(ProgramFolder::libraryPath()), QByteArray("pristine library"));
        QVERIFY(!QFileInfo::exists(nowhere));
        // Nothing was created where the link pointed.
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // Hidden and system entries are listed too, so any leftover of the restore would appear
        // here.
        QCOMPARE(
            QDir(ProgramFolder::path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"iX.zvdb"});
    }

    void restoreCopyFailingIsShown()
    {
        writeFile(ProgramFolder::libraryPath(), "edited library");
        writeFile(install.filePath("iX.zvdb"), "pristine library");
        // Something the restore cannot clear sits where its copy would go.
        writeFile(ProgramFolder::libraryPath() + ".restoring/blocker", "x");
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase")->click();
        QCOMPARE(boxes.last().title, QString("Database Restore Failed"));
        QCOMPARE(fileBytes(ProgramFolder::libraryPath()), QByteArray("edited library"));
        // Neither a .temp nor an .old file is left beside the library after the failure.
        QVERIFY(!QFileInfo::exists(ProgramFolder::libraryPath() + ".temp"));
        QVERIFY(!QFileInfo::exists(ProgramFolder::libraryPath() + ".old"));
    }

    // The restored library reaches the disk while the library's name still
    // holds the old one; after the renames, the folder's entries do, so a
    // power cut never brings the old library back nor leaves a restored one
    // whose bytes were still in memory.
    void theRestoredLibraryReachesTheDiskBeforeItsName()
    {
        writeFile(ProgramFolder::libraryPath(), "edited library");
        writeFile(install.filePath("iX.zvdb"), "pristine library");
        // The paths reported to the watcher are compared against this canonical form of the
        // folder.
        const QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
        const QString library = folder + "/" + QFileInfo(ProgramFolder::libraryPath()).fileName();
        QVector<QPair<QString, QByteArray>> synced;
        // Logs each sync under the folder together with the bytes that the library's name held at
        // that moment.
        SyncLog::setWatcher([&](const QString &path) {
            if (path.startsWith(folder))
                synced.append({path, fileBytes(library)});
        });
        Maintenance maintenance;
        QString error;
        const Maintenance::LibraryRestore outcome = maintenance.restoreLibrary(&error);
        // The watcher is removed right after the restore, so later syncs are not logged.
        SyncLog::setWatcher({});
        QCOMPARE(outcome, Maintenance::LibraryRestore::Restored);

        // copy is the first sync of a .restoring path. folderSync ends as the last sync of the
        // folder itself made while the name held the pristine bytes, because the loop keeps
        // overwriting it.
        int copy = -1;
        int folderSync = -1;
        for (int i = 0; i < synced.size(); ++i) {
            const QString &path = synced.at(i).first;
            if (copy < 0 && path.startsWith(library + ".restoring"))
                copy = i;
            else if (path == folder && synced.at(i).second == "pristine library")
                folderSync = i;
        }
        QVERIFY2(copy >= 0, "the restored library was never synced");
        // When the copy was synced, the name still held the edited library, so the copy reached
        // the disk before the rename.
        QCOMPARE(synced.at(copy).second, QByteArray("edited library"));
        QVERIFY2(folderSync > copy, "the folder was not synced after the library took its name");
    }

    // A library restore whose copy cannot be written to the disk names the
    // disk's reason and keeps the library in use.
    void aLibraryRestoreWhoseSyncFailsSaysWhy()
    {
        writeFile(ProgramFolder::libraryPath(), "edited library");
        writeFile(install.filePath("iX.zvdb"), "pristine library");
        // A sync of any path containing /iX.zvdb.restoring reports EIO; every other path reports 0
        // and succeeds.
        SyncLog::setFailure(
            [](const QString &path) { return path.contains("/iX.zvdb.restoring") ? EIO : 0; });
        FakeMessageBoxes boxes;
        Settings dialog;
        tickSafety(dialog);
        boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase")->click();
        // The failure hook is cleared right after the click, before any check that could end the
        // test early.
        SyncLog::setFailure({});
        QCOMPARE(boxes.last().title, QString("Database Restore Failed"));
        // qt_error_string gives the system's text for EIO, which the box must quote after the
        // stated reason.
        QVERIFY2(
            boxes.last().text.contains("could not be written to the disk: " + qt_error_string(EIO)),
            qPrintable(boxes.last().text));
        QCOMPARE(fileBytes(ProgramFolder::libraryPath()), QByteArray("edited library"));
        // Hidden files are listed too, so a hidden leftover copy would make the set differ.
        const QStringList files = QDir(ProgramFolder::path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(QSet<QString>(files.begin(), files.end()),
                 (QSet<QString>{"Settings.ini", "iX.zvdb"}));
    }
};

// Creates the application object that the dialogs need and runs each private slot as a test. The
// moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
