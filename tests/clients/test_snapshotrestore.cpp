#include "ChildWidget.h"
#include "ClientDatabase.h"
#include "CreatedNames.h"
#include "DamagedFiles.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "RestoreFromBackup.h"
#include "SnapshotRestore.h"
#include "SyncLog.h"
#include "TempHome.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtSql>
#include <QtTest>

#include <cerrno>

#include <sys/stat.h>

namespace {

QString backupFolder()
{
    return ProgramFolder::filePath("Backup");
}

// A client register holding clients of these first names.
bool writeRegister(const QString &path, const QStringList &firstNames)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database db(path, Database::CreateFile, "TestMake");
    if (!db.isOpen() || !ClientDatabase::createSchema(db.handle()))
        return false;
    for (const QString &name : firstNames) {
        if (!db.exec("INSERT INTO Clients (FirstName, LastName) VALUES (?, 'X')", {name}))
            return false;
    }
    return true;
}

// A client register from before the queues existed, holding client 7, "Old".
bool writeRegisterWithoutQueues(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database db(path, Database::CreateFile, "TestOld");
    return db.exec("CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "FirstName VARCHAR(30), LastName VARCHAR(30), Gender VARCHAR(15), "
                   "Birthday TEXT, BornCity TEXT, CurrentCity TEXT, Country TEXT, "
                   "ContactNo VARCHAR(15), Information TEXT, Avatar BLOB, Rating "
                   "VARCHAR(1) DEFAULT 0 NOT NULL)") &&
           db.exec("INSERT INTO Clients (ClientID, FirstName) VALUES (7, 'Old')");
}

QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList listed(const RestoreFromBackup &dialog)
{
    QStringList names;
    const auto *list = child<QListWidget>(dialog, "listWidget_BackupFiles");
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

void choose(const RestoreFromBackup &dialog, const QString &name)
{
    auto *list = child<QListWidget>(dialog, "listWidget_BackupFiles");
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
}

QString status(const RestoreFromBackup &dialog)
{
    return child<QLabel>(dialog, "label_Status")->text();
}

void pressRestore(const RestoreFromBackup &dialog)
{
    child<QPushButton>(dialog, "pushButton_Restore")->click();
}

const QString Snapshot1 = "2024-03-05-(Tuesday-05-March-2024)";
const QString Snapshot2 = "2024-11-20-(Wednesday-20-November-2024)";
const QString Snapshot3 = "2025-01-02-(Thursday-02-January-2025)";
const QString Succeeded = "<font color='#00AA00'>Restore Successful</font>";
const QString Failed = "<font color='#FF0000'>Restore Failed</font>";

} // namespace

// Restoring the client register from a daily snapshot: the list, the
// replacement that never leaves the program without a register, and the
// snapshots that are refused.
class TestSnapshotRestore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    QString live;

    // Everything in the program folder apart from the snapshot folder: a
    // failed restore must leave no copy behind.
    static QStringList programFolderEntries()
    {
        return QDir(ProgramFolder::path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        live = ProgramFolder::clientDatabasePath();
        QVERIFY(writeRegister(live, {"Live"}));
    }
    void cleanup() { home.reset(); }

    void missingOrEmptySnapshotFolder_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no Backup folder") << false;
        QTest::newRow("empty Backup folder") << true;
    }
    void missingOrEmptySnapshotFolder()
    {
        QFETCH(bool, folder);
        if (folder)
            QVERIFY(QDir().mkpath(backupFolder()));
        QVERIFY(SnapshotRestore::names(backupFolder()).isEmpty());
        const QByteArray before = bytes(live);
        RestoreFromBackup dialog;
        QCOMPARE(listed(dialog), QStringList());
        pressRestore(dialog);
        QCOMPARE(status(dialog), QString());
        QCOMPARE(bytes(live), before);
    }

    // Oldest first whatever the folder yields; only "*.zvdb" files directly
    // in the folder, named by the text before the first ".zvdb".
    void theListShowsSnapshotsOldestFirst()
    {
        for (const QString &name : {Snapshot3, Snapshot1, Snapshot2})
            QVERIFY(writeRegister(backupFolder() + "/" + name + ".zvdb", {name}));
        writeBytes(backupFolder() + "/notes.txt", "x");
        writeBytes(backupFolder() + "/upper.ZVDB", "x");
        writeBytes(backupFolder() + "/twice.zvdb.zvdb", "x");
        writeBytes(backupFolder() + "/.hidden.zvdb", "x");
        writeBytes(backupFolder() + "/deeper/2023-01-01-(x).zvdb", "x");
        QVERIFY(QDir().mkpath(backupFolder() + "/folder.zvdb"));

        RestoreFromBackup dialog;
        QCOMPARE(dialog.windowTitle(), QString("Restore Client Database"));
        QCOMPARE(listed(dialog),
                 (QStringList{Snapshot1, Snapshot2, Snapshot3, "twice", "upper.ZVDB"}));
        QCOMPARE(child<QListWidget>(dialog, "listWidget_BackupFiles")->currentItem(), nullptr);

        // Listed, but no "twice.zvdb" or "upper.ZVDB.zvdb" lies there.
        for (const QString &name : {QString("twice"), QString("upper.ZVDB")}) {
            choose(dialog, name);
            pressRestore(dialog);
            QCOMPARE(status(dialog), Failed);
        }
    }

    void theChosenSnapshotBecomesTheRegister()
    {
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot1 + ".zvdb", {"Old"}));
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot2 + ".zvdb", {"Newer"}));
        RestoreFromBackup dialog;
        dialog.show();
        choose(dialog, Snapshot1);
        pressRestore(dialog);
        QCOMPARE(status(dialog), Succeeded);
        QCOMPARE(child<QLabel>(dialog, "label_Status")->textFormat(), Qt::RichText);
        QCOMPARE(bytes(live), bytes(backupFolder() + "/" + Snapshot1 + ".zvdb"));
        QCOMPARE(programFolderEntries(), (QStringList{"Backup", "clients.zvdb"}));
        // Still open at once, closed 1.5 s later.
        QVERIFY(dialog.isVisible());
        QTest::qWait(RestoreFromBackup::CloseAfterSuccessMs / 2);
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    }

    void aMissingRegisterIsCreated()
    {
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot1 + ".zvdb", {"Old"}));
        QVERIFY(QFile::remove(live));
        RestoreFromBackup dialog;
        choose(dialog, Snapshot1);
        pressRestore(dialog);
        QCOMPARE(status(dialog), Succeeded);
        QCOMPARE(bytes(live), bytes(backupFolder() + "/" + Snapshot1 + ".zvdb"));
    }

    // A restored register can be read and written by whoever could before: it
    // keeps the permissions the register had, and a new one gets those of
    // any file the program makes (read and write for all, less the umask).
    void theRestoredRegisterKeepsItsPermissions_data()
    {
        QTest::addColumn<int>("before"); // -1: no register
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("after");
        QTest::newRow("shared with the group") << 0660 << 022 << 0660;
        QTest::newRow("readable for all") << 0644 << 077 << 0644;
        QTest::newRow("private") << 0600 << 022 << 0600;
        QTest::newRow("new, umask 022") << -1 << 022 << 0644;
        QTest::newRow("new, umask 007") << -1 << 007 << 0660;
    }
    void theRestoredRegisterKeepsItsPermissions()
    {
        QFETCH(int, before);
        QFETCH(int, mask);
        QFETCH(int, after);
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot1 + ".zvdb", {"Old"}));
        if (before < 0)
            QVERIFY(QFile::remove(live));
        else
            QCOMPARE(::chmod(QFile::encodeName(live).constData(), mode_t(before)), 0);
        const mode_t previousMask = ::umask(mode_t(mask));
        const SnapshotRestore::Outcome outcome =
            SnapshotRestore::restore(backupFolder(), Snapshot1, live);
        ::umask(previousMask);
        QCOMPARE(outcome, SnapshotRestore::Outcome::Restored);
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(live).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), after);
    }

    // Each failure: red status, the dialog stays open, the live register is
    // byte for byte what it was and no copy is left beside it.
    void aFailedRestoreChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("snapshot removed after listing") << "removed";
        QTest::newRow("snapshot is no database") << "text";
        QTest::newRow("snapshot is an empty file") << "empty";
        QTest::newRow("snapshot holds no client register") << "library";
        QTest::newRow("register cannot be replaced") << "target";
        QTest::newRow("disk full at the end of the copy") << "full";
        QTest::newRow("disk full within the only copy chunk") << "full early";
        QTest::newRow("the copy cannot be written to the disk") << "sync";
    }
    void aFailedRestoreChangesNothing()
    {
        QFETCH(QString, fault);
        const QString snapshot = backupFolder() + "/" + Snapshot1 + ".zvdb";
        QVERIFY(writeRegister(snapshot, {"Old"}));
        RestoreFromBackup dialog;
        dialog.show();
        choose(dialog, Snapshot1);

        if (fault == "removed") {
            QVERIFY(QFile::remove(snapshot));
        } else if (fault == "text") {
            writeBytes(snapshot, QByteArray("FirstName;LastName\n").repeated(300));
        } else if (fault == "empty") {
            writeBytes(snapshot, QByteArray());
        } else if (fault == "library") {
            QVERIFY(QFile::remove(snapshot));
            Database db(snapshot, Database::CreateFile, "TestMake");
            QVERIFY(db.exec("CREATE TABLE Medical (DOCID INTEGER PRIMARY KEY)"));
        } else if (fault.startsWith("full")) {
            // Just over one copy chunk: the last few pages sit in the save
            // file's buffer until it is flushed, where a full disk shows.
            // Or under one chunk, yet more than the disk takes: its one
            // write is cut short, and only the next says why.
            const int wanted = fault == "full" ? 258 : 100;
            Database db(snapshot, Database::ExistingFile, "TestGrow");
            QSqlQuery q = db.query();
            for (int pages = 0; pages < wanted;) {
                QVERIFY(db.exec("INSERT INTO Clients (FirstName, Avatar) VALUES ('Pad', ?)",
                                {QByteArray(3000, 'p')}));
                QVERIFY(Database::exec(q, "PRAGMA page_count") && q.next());
                pages = q.value(0).toInt();
            }
        } else if (fault == "target") {
            // A folder in the register's place cannot be replaced by a file.
            QVERIFY(QFile::remove(live));
            QVERIFY(QDir().mkpath(live));
            writeBytes(live + "/inside", "kept");
        }
        const QByteArray before = fault == "target" ? bytes(live + "/inside") : bytes(live);
        const QStringList entries = programFolderEntries();

        if (fault == "sync") {
            // The first sync of a file beside the register, the copy's own
            // (it may have no name yet), fails.
            const QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
            auto failed = std::make_shared<bool>(false);
            SyncLog::setFailure([folder, failed](const QString &path) {
                if (*failed || QFileInfo(path).path() != folder)
                    return 0;
                *failed = true;
                return EIO;
            });
        }
        // The log names the copy and the system's reason, never "Unknown
        // error". (The file-size limit stands in for the full disk.)
        QString reason;
        if (fault.startsWith("full"))
            reason = "could not be written: " + qt_error_string(EFBIG);
        else if (fault == "sync")
            reason = "could not be written to the disk: " + qt_error_string(EIO);
        if (!reason.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^Restore of the client database failed: .*/"
                                                    "clients\\.zvdb\\.restoring-[A-Za-z0-9]{6} " +
                                                    QRegularExpression::escape(reason) + "$"));
        {
            // Writes stop a little after the first copy chunk of any file,
            // or at 64 KiB.
            std::unique_ptr<FullDisk> full;
            if (fault == "full")
                full = std::make_unique<FullDisk>((1 << 20) + 2048);
            else if (fault == "full early")
                full = std::make_unique<FullDisk>(64 * 1024);
            pressRestore(dialog);
        }
        SyncLog::setFailure({});
        QCOMPARE(status(dialog), Failed);
        QCOMPARE(fault == "target" ? bytes(live + "/inside") : bytes(live), before);
        QCOMPARE(programFolderEntries(), entries);
        QTest::qWait(100);
        QVERIFY(dialog.isVisible());
    }

    // A snapshot from before the queues existed is brought up to date as the
    // register is at every start: the queues work at once after the restore.
    void anOlderSnapshotIsUpgraded()
    {
        const QString snapshot = backupFolder() + "/" + Snapshot1 + ".zvdb";
        QVERIFY(writeRegisterWithoutQueues(snapshot));
        const QByteArray snapshotBytes = bytes(snapshot);
        QCOMPARE(SnapshotRestore::restore(backupFolder(), Snapshot1, live),
                 SnapshotRestore::Outcome::Restored);
        QCOMPARE(bytes(snapshot), snapshotBytes);
        QCOMPARE(programFolderEntries(), (QStringList{"Backup", "clients.zvdb"}));

        Database db(live, Database::ExistingFile, "TestCheck");
        QVERIFY(db.exec("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (7, 3)"));
        QVERIFY(db.exec("UPDATE Clients SET ClientTherapyName = 'Plan' WHERE ClientID = 7"));
        QSqlQuery q = db.query();
        QVERIFY(Database::exec(q, "SELECT ClientID, FirstName FROM Clients"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), QString("Old"));
    }

    // The register a restore puts in place, its upgrade included, reaches the
    // disk while the register's name still holds the earlier one, and the
    // folder after the name has changed: a power cut on the way leaves one
    // register or the other whole, never one whose pages were still in memory.
    void theRestoredRegisterIsOnTheDiskBeforeItTakesItsName()
    {
        QVERIFY(writeRegisterWithoutQueues(backupFolder() + "/" + Snapshot1 + ".zvdb"));
        const QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
        const QString registerPath = folder + "/clients.zvdb";
        const QByteArray earlier = bytes(live);
        struct Sync
        {
            QString path;
            QByteArray synced;    // what the synced file held
            QByteArray atTheName; // what the register's name held
        };
        QVector<Sync> syncs;
        SyncLog::setWatcher([&](const QString &path) {
            if (path == folder || QFileInfo(path).path() == folder)
                syncs.append(
                    {path, QFileInfo(path).isFile() ? bytes(path) : QByteArray(), bytes(live)});
        });
        const SnapshotRestore::Outcome outcome =
            SnapshotRestore::restore(backupFolder(), Snapshot1, live);
        SyncLog::setWatcher({});
        QCOMPARE(outcome, SnapshotRestore::Outcome::Restored);
        const QByteArray restored = bytes(live);
        QVERIFY(restored != earlier);

        int file = -1;
        for (int i = 0; i < syncs.size(); ++i) {
            const Sync &sync = syncs.at(i);
            if (sync.path != folder && sync.path != registerPath && sync.synced == restored &&
                sync.atTheName == earlier)
                file = i;
        }
        QVERIFY2(file >= 0, "the restored register was not synced before it took its name");
        bool folderSynced = false;
        for (int i = file + 1; i < syncs.size() && !folderSynced; ++i)
            folderSynced = syncs.at(i).path == folder && syncs.at(i).atTheName == restored;
        QVERIFY2(folderSynced, "the folder was not synced after the register took its name");
    }

    // The snapshot is only looked at: one that a crash left with an
    // unfinished change is refused and stays byte for byte as it is, its
    // journal too.
    void aSnapshotIsCheckedReadOnly()
    {
        const QString snapshot = backupFolder() + "/" + Snapshot1 + ".zvdb";
        QDir().mkpath(backupFolder());
        QVERIFY(DamagedFiles::writeRegister(snapshot, 60));
        QVERIFY(DamagedFiles::leaveHotJournal(snapshot));
        const QByteArray snapshotBytes = bytes(snapshot);
        const QByteArray journalBytes = bytes(snapshot + "-journal");
        const QByteArray liveBytes = bytes(live);
        QString error;
        QCOMPARE(SnapshotRestore::restore(backupFolder(), Snapshot1, live, &error),
                 SnapshotRestore::Outcome::NotARegister);
        QVERIFY(!error.isEmpty());
        QCOMPARE(bytes(snapshot), snapshotBytes);
        QCOMPARE(bytes(snapshot + "-journal"), journalBytes);
        QCOMPARE(bytes(live), liveBytes);
    }

    // The list is text: a name that leads out of the snapshot folder is
    // refused, even when a sound register lies where it points.
    void namesOutsideTheSnapshotFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../elsewhere";
        QTest::newRow("sub-folder") << "deeper/elsewhere";
        QTest::newRow("absolute path") << "ABSOLUTE";
    }
    void namesOutsideTheSnapshotFolderAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(backupFolder()));
        const QString absolute = home->path() + "/elsewhere";
        if (name == "ABSOLUTE")
            name = absolute;
        const QString target = QDir(backupFolder()).filePath(name + ".zvdb");
        QVERIFY(writeRegister(target, {"Foreign"}));
        const QByteArray before = bytes(live);
        QCOMPARE(SnapshotRestore::restore(backupFolder(), name, live),
                 SnapshotRestore::Outcome::NotARegister);
        QCOMPARE(bytes(live), before);
    }

    // A restore cut short leaves its copy beside the register; the next start
    // removes it, and nothing that only looks similar: a practitioner's own
    // copies of the register stay, whatever letters they are named with.
    void leftoversOfRestoresAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a copy") << "clients.zvdb.restoring-qWeRty" << true;
        QTest::newRow("small letters only") << "clients.zvdb.restoring-qwerty" << true;
        QTest::newRow("capitals only") << "clients.zvdb.restoring-QWERTY" << true;
        QTest::newRow("with digits") << "clients.zvdb.restoring-a1B2c3" << true;
        QTest::newRow("its journal") << "clients.zvdb.restoring-AbcDef-journal" << true;
        QTest::newRow("a copy named Backup") << "clients.zvdb.Backup" << false;
        QTest::newRow("a copy named MyCopy") << "clients.zvdb.MyCopy" << false;
        QTest::newRow("a copy named OldOne") << "clients.zvdb.OldOne" << false;
        QTest::newRow("a copy named AbCdEf") << "clients.zvdb.AbCdEf" << false;
        QTest::newRow("the journal of a copy named AbCdEf")
            << "clients.zvdb.AbCdEf-journal" << false;
        QTest::newRow("small letters") << "clients.zvdb.backup" << false;
        QTest::newRow("seven characters") << "clients.zvdb.restoring-BackUps" << false;
        QTest::newRow("five characters") << "clients.zvdb.restoring-BackU" << false;
        QTest::newRow("another journal") << "clients.zvdb.restoring-qWeRty-wal" << false;
        QTest::newRow("another file's copy") << "iX.zvdb.restoring-qWeRty" << false;
        QTest::newRow("a snapshot name") << "clients.zvdb.restoring-qWeRty.zvdb" << false;
        QTest::newRow("a folder") << "clients.zvdb.restoring-FOLDer" << false;
        QTest::newRow("a link") << "clients.zvdb.restoring-LINKed" << false;
    }
    void leftoversOfRestoresAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        const QString path = ProgramFolder::filePath(name);
        const QString linkTarget = home->path() + "/linked.zvdb";
        if (name.endsWith("FOLDer")) {
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (name.endsWith("LINKed")) {
            writeBytes(linkTarget, "kept");
            QVERIFY(QFile::link(linkTarget, path));
        } else {
            writeBytes(path, "copy");
        }
        const QByteArray liveBytes = bytes(live);
        QCOMPARE(SnapshotRestore::removeLeftovers(live), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(bytes(live), liveBytes);
        if (name.endsWith("LINKed"))
            QCOMPARE(bytes(linkTarget), QByteArray("kept"));
    }

    // The names a real restore gives its copy on the way, and SQLite the
    // copy's journal while it is upgraded, are those the next start takes
    // for leftovers.
    void theCopyARestoreMakesIsKnownAsALeftover()
    {
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot1 + ".zvdb", {"Old"}));
        QStringList made;
        {
            CreatedNames created(ProgramFolder::path());
            QVERIFY(created.isWatching());
            QString error;
            QCOMPARE(SnapshotRestore::restore(backupFolder(), Snapshot1, live, &error),
                     SnapshotRestore::Outcome::Restored);
            made = created.names();
        }
        QVERIFY(made.removeAll("clients.zvdb") == 1);
        QVERIFY2(!made.isEmpty(), "no copy was seen");
        // What a kill at that moment would have left, the journal included.
        const QStringList leftovers = withJournals(made);
        for (const QString &name : leftovers)
            writeBytes(ProgramFolder::filePath(name), "half a copy");
        QCOMPARE(SnapshotRestore::removeLeftovers(live), leftovers.size());
        QCOMPARE(programFolderEntries(), (QStringList{"Backup", "clients.zvdb"}));
    }

    void cancelCloses()
    {
        RestoreFromBackup dialog;
        dialog.show();
        child<QPushButton>(dialog, "pushButton_cancel")->click();
        QVERIFY(!dialog.isVisible());
    }

    // The delayed close belongs to the dialog: once the dialog is gone it
    // does nothing.
    void theDelayedCloseDiesWithTheDialog()
    {
        QVERIFY(writeRegister(backupFolder() + "/" + Snapshot1 + ".zvdb", {"Old"}));
        {
            RestoreFromBackup dialog;
            choose(dialog, Snapshot1);
            pressRestore(dialog);
            QCOMPARE(status(dialog), Succeeded);
        }
        QTest::qWait(RestoreFromBackup::CloseAfterSuccessMs + 200);
        QCOMPARE(bytes(live), bytes(backupFolder() + "/" + Snapshot1 + ".zvdb"));
    }
};

QTEST_MAIN(TestSnapshotRestore)
#include "test_snapshotrestore.moc"
