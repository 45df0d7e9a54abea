#include "CreatedNames.h"
#include "DamagedFiles.h"
#include "Database.h"
#include "FileLock.h"
#include "FullFolder.h"
#include "Snapshot.h"
#include "SyncLog.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

using TestFiles::contentOf;
using TestFiles::write;

QString pragma(const QString &path, const QString &name)
{
    Database db(path, Database::ExistingFile, "Read");
    QSqlQuery q = db.query();
    return Database::exec(q, "PRAGMA " + name) && q.next() ? q.value(0).toString() : QString();
}

// SQLite's quick_check gives the single text ok for a sound file, and an error description
// otherwise.
QString quickCheck(const QString &path)
{
    return pragma(path, "quick_check");
}

// -1 marks a failed query, so it can never equal a real count.
int clientCount(const QString &path)
{
    Database db(path, Database::ExistingFile, "Read");
    QSqlQuery q = db.query();
    return Database::exec(q, "SELECT COUNT(*) FROM Clients") && q.next() ? q.value(0).toInt() : -1;
}

QString firstNameOfClient(const QString &path, int id)
{
    Database db(path, Database::ExistingFile, "Read");
    QSqlQuery q = db.query();
    return Database::exec(q, "SELECT FirstName FROM Clients WHERE ClientID = ?", {id}) && q.next()
               ? q.value(0).toString()
               : QString();
}

// Inserts one client, so counts taken before and after differ by exactly one.
bool addClient(const QString &path)
{
    Database db(path, Database::ExistingFile, "Write");
    return db.exec("INSERT INTO Clients (FirstName) VALUES ('Later')");
}

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT
    TempHome home;
    // A fixed US English locale keeps weekday and month names in file names the same on every
    // machine.
    const QLocale english{QLocale::English, QLocale::UnitedStates};

private Q_SLOTS:
    // Each row holds a date, a locale and the exact file name. The name is the ISO date, then in
    // brackets the weekday, the zero-padded day, the month name and the year joined by hyphens,
    // then .zvdb.
    void fileName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("english") << QDate(2026, 12, 15) << english
                                 << "2026-12-15-(Tuesday-15-December-2026).zvdb";
        QTest::newRow("zero-padded day and month")
            << QDate(2027, 3, 5) << english << "2027-03-05-(Friday-05-March-2027).zvdb";
        // Weekday and month names with blanks ("Thứ Ba", "tháng 12").
        QTest::newRow("blanks in names")
            << QDate(2026, 12, 15) << QLocale(QLocale::Vietnamese)
            << QString::fromUtf8("2026-12-15-(Thứ-Ba-15-tháng-12-2026).zvdb");
    }
    // Besides the exact name, no character may be whitespace, since blanks inside locale names
    // become hyphens.
    void fileName()
    {
        QFETCH(QDate, date);
        QFETCH(QLocale, locale);
        const QString name = Snapshot::fileName(date, locale);
        QTEST(name, "name");
        for (const QChar c : name)
            QVERIFY(!c.isSpace());
    }

    // make() writes one snapshot per day. Once the day's file exists, a second call returns false
    // and the file keeps its 3 clients even though a client was added. The next day's call makes a
    // second file holding 4.
    void neverOverwritesTheDaysSnapshot()
    {
        const QString folder = home.programFolder();
        const QString database = folder + "/clients.zvdb";
        const QString backup = folder + "/Backup";
        const QDate today(2026, 12, 15);
        // A register with 3 clients, as clientCount confirms on the snapshot below.
        QVERIFY(DamagedFiles::writeRegister(database, 3));

        // No Backup folder exists yet, so make() must create it.
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(Snapshot::make(database, backup, today, english));
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        QCOMPARE(clientCount(snapshot), 3);

        QVERIFY(addClient(database));
        QVERIFY(!Snapshot::make(database, backup, today, english));
        QCOMPARE(clientCount(snapshot), 3);

        // The next day gets its own snapshot.
        QVERIFY(Snapshot::make(database, backup, today.addDays(1), english));
        QCOMPARE(clientCount(backup + "/2026-12-16-(Wednesday-16-December-2026).zvdb"), 4);
        QCOMPARE(QDir(backup).entryList(QDir::Files).size(), 2);
    }

    // After a crash in the middle of a commit, the file alone holds half a
    // change; the snapshot is the register as SQLite recovers it.
    void aSnapshotAfterACrashIsConsistent()
    {
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        // 60 clients, then a hot journal left beside the file. The copy must come out with the
        // change rolled back, as SQLite recovers it, not with the half-written pages the file
        // holds alone.
        QVERIFY(DamagedFiles::writeRegister(database, 60));
        QVERIFY(DamagedFiles::leaveHotJournal(database));
        const QString target = dir.path() + "/snapshot.zvdb";
        QString error;
        QVERIFY2(Snapshot::copyDatabase(database, target, &error), qPrintable(error));
        QCOMPARE(quickCheck(target), QString("ok"));
        QCOMPARE(firstNameOfClient(target, 1), QString("First1"));
        QCOMPARE(clientCount(target), 60);
        // The copy must report auto_vacuum 1, which is SQLite's FULL mode.
        QCOMPARE(pragma(target, "auto_vacuum"), QString("1"));
        // The live register recovered the same way.
        QCOMPARE(firstNameOfClient(database, 1), QString("First1"));
    }

    void aFailedSnapshotLeavesNoFile_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("damaged register") << "damaged";
    }

    // Either cause makes make() fail: a FullDisk alive during the call, or a register overwritten
    // with random bytes. In both cases it returns false with an error text, logs one warning, and
    // leaves the Backup folder empty, with no partial copy.
    void aFailedSnapshotLeavesNoFile()
    {
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        QVERIFY(DamagedFiles::writeRegister(database, 20));
        if (cause == "damaged")
            QVERIFY(DamagedFiles::write(database, DamagedFiles::Kind::RandomBytes));
        QVERIFY(QDir().mkpath(backup));
        QString error;
        bool made = true;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Snapshot of .*clients.zvdb failed: .+"));
        {
            std::unique_ptr<FullDisk> full;
            if (cause == "full disk")
                full = std::make_unique<FullDisk>();
            made = Snapshot::make(database, backup, QDate(2026, 12, 15), english, &error);
        }
        QVERIFY(!made);
        QVERIFY(!error.isEmpty());
        // The folder existed before the call, so its emptiness shows that nothing was left in it,
        // not that nothing was made.
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The temporary file is made anew under a name of its own: what a crash
    // left, or a link someone put where a temporary name might be, is never
    // written to.
    void theTemporaryFileIsMadeAnew()
    {
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        QVERIFY(DamagedFiles::writeRegister(database, 5));
        const QString target = dir.path() + "/snapshot.zvdb";
        const QString outside = dir.path() + "/outside";
        QVERIFY(write(outside, QByteArray()));
        // A link sits at the plain .partial name and points at an empty file outside, and a
        // leftover sits at one random-looking name; copyDatabase must write to neither.
        QVERIFY(QFile::link(outside, target + ".partial"));
        QVERIFY(write(target + ".abc123.partial", "half a copy from a crash"));
        QVERIFY(Snapshot::copyDatabase(database, target));
        QCOMPARE(clientCount(target), 5);
        QCOMPARE(QFileInfo(outside).size(), 0);
        // 5 entries: the register, the outside file, the link, the leftover and the new snapshot.
        // System and Hidden make links and dot names count.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 5);
        // An existing target is never replaced.
        QString error;
        // A second copy to the same target fails, and its error text contains exists.
        QVERIFY(!Snapshot::copyDatabase(database, target, &error));
        QVERIFY(error.contains("exists"));
    }

    // Renewing writes today's snapshot again with the register as it is now;
    // when that fails, the snapshot made earlier stays as it was.
    void renewReplacesTheDaysSnapshot()
    {
        // renew() replaces the day's snapshot with the current register, so 3 clients become 4.
        // The result carries the register's permissions and no other entry stays in Backup. A
        // renew under FullDisk then returns false, and the earlier snapshot keeps its 4.
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        const QDate today(2026, 12, 15);
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        QVERIFY(Snapshot::make(database, backup, today, english));
        QVERIFY(addClient(database));
        QString error;
        QVERIFY2(Snapshot::renew(database, backup, today, english, &error), qPrintable(error));
        QCOMPARE(clientCount(snapshot), 4);
        QCOMPARE(QFile::permissions(snapshot), QFile::permissions(database));
        // Hidden is included so that a dot-named temporary file would show up as well.
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(snapshot).fileName()});

        QVERIFY(addClient(database));
        bool renewed = true;
        {
            FullDisk full;
            renewed = Snapshot::renew(database, backup, today, english, &error);
        }
        QVERIFY(!renewed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(clientCount(snapshot), 4);
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(snapshot).fileName()});
    }

    // A link at today's name, even one that points nowhere, is never
    // written through: the day's snapshot fails and the link's target is not
    // made. Renewing replaces the link itself.
    void aLinkAtTodaysNameIsNeverWrittenThrough_data()
    {
        QTest::addColumn<bool>("renewing");
        QTest::newRow("the snapshot at start") << false;
        QTest::newRow("renewing it") << true;
    }
    // A link at the day's name points into a folder outside Backup whose target file does not
    // exist. make() refuses and names the path in its error, leaving the link; renew() puts a real
    // file of 3 clients in the link's place. In both cases the folder outside stays empty and
    // Backup holds only the one name.
    void aLinkAtTodaysNameIsNeverWrittenThrough()
    {
        QFETCH(bool, renewing);
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        const QString outside = dir.path() + "/outside/register-copy.zvdb";
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        QVERIFY(QDir().mkpath(backup));
        QVERIFY(QDir().mkpath(dir.path() + "/outside"));
        QVERIFY(QFile::link(outside, snapshot));

        QString error;
        if (renewing) {
            QVERIFY2(Snapshot::renew(database, backup, QDate(2026, 12, 15), english, &error),
                     qPrintable(error));
            QVERIFY(!QFileInfo(snapshot).isSymLink());
            QCOMPARE(clientCount(snapshot), 3);
        } else {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^Snapshot of .*clients.zvdb failed: .+"));
            QVERIFY(!Snapshot::make(database, backup, QDate(2026, 12, 15), english, &error));
            QVERIFY2(error.contains(snapshot), qPrintable(error));
            QVERIFY(QFileInfo(snapshot).isSymLink());
        }
        QVERIFY(!QFileInfo::exists(outside));
        QCOMPARE(
            QDir(dir.path() + "/outside")
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList());
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 QStringList{QFileInfo(snapshot).fileName()});
    }

    // The snapshot of the day reads as a file written directly into the
    // folder would: it follows the umask, though its temporary file was
    // private.
    void theSnapshotFollowsTheUmask_data()
    {
        QTest::addColumn<bool>("renewing");
        QTest::addColumn<int>("mask");
        QTest::newRow("made, 022") << false << 0022;
        QTest::newRow("made, 002") << false << 0002;
        QTest::newRow("made, 077") << false << 0077;
        QTest::newRow("renewed, 022") << true << 0022;
        QTest::newRow("renewed, 027") << true << 0027;
    }
    // A plain file written under the mask gives the permissions the snapshot must match. For
    // example, with 077 a new file gets read and write for its owner alone, whether the snapshot
    // was made or renewed.
    void theSnapshotFollowsTheUmask()
    {
        QFETCH(bool, renewing);
        QFETCH(int, mask);
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        QVERIFY(DamagedFiles::writeRegister(database, 2));
        // The mask is held for the rest of the slot, so both the plain file and the snapshot are
        // created under it.
        const Umask testMask{mode_t(mask)};
        const QString direct = dir.path() + "/direct.txt";
        QVERIFY(write(direct, "x"));
        QString error;
        QVERIFY2(renewing ? Snapshot::renew(database, backup, QDate(2026, 12, 15), english, &error)
                          : Snapshot::make(database, backup, QDate(2026, 12, 15), english, &error),
                 qPrintable(error));
        QCOMPARE(QFile::permissions(backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb"),
                 QFile::permissions(direct));
    }

    // VACUUM INTO does not sync what it writes: the snapshot is synced
    // before it takes its name (over the morning's, when renewed), and the
    // folder after, so a power cut never leaves the day without a whole one.
    void theSnapshotReachesTheDiskBeforeItsName_data()
    {
        QTest::addColumn<bool>("renewing");
        QTest::newRow("made") << false;
        QTest::newRow("renewed") << true;
    }
    // The watcher records each synced path under Backup together with the day's bytes at that
    // moment. The temporary copy must be synced while the day's name still holds what was there
    // before. The folder must be synced after it, when the name already holds the new snapshot.
    void theSnapshotReachesTheDiskBeforeItsName()
    {
        QFETCH(bool, renewing);
        QTemporaryDir dir;
        // The canonical path resolves links in the temporary location, so the startsWith checks
        // match the paths the code syncs.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString database = root + "/clients.zvdb";
        const QString backup = root + "/Backup";
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        const QDate today(2026, 12, 15);
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        if (renewing) {
            QVERIFY(Snapshot::make(database, backup, today, english));
            QVERIFY(addClient(database));
        }
        // Before making, nothing is at the day's name yet; before renewing, this is the earlier
        // snapshot.
        const QByteArray morning = contentOf(snapshot);

        QVector<QPair<QString, QByteArray>> synced;
        SyncLog::setWatcher([&](const QString &path) {
            if (path.startsWith(backup))
                synced.append({path, contentOf(snapshot)});
        });
        QString error;
        const bool done = renewing ? Snapshot::renew(database, backup, today, english, &error)
                                   : Snapshot::make(database, backup, today, english, &error);
        // The watcher is cleared before any check, so a failing check cannot leave it set for the
        // slots that follow.
        SyncLog::setWatcher({});
        QVERIFY2(done, qPrintable(error));
        QCOMPARE(clientCount(snapshot), renewing ? 4 : 3);

        int copy = -1;
        int folder = -1;
        // Each kind keeps the last index that matched, so the order check uses the final sync of
        // the copy and of the folder.
        for (int i = 0; i < synced.size(); ++i) {
            const QString &path = synced.at(i).first;
            if (path == backup)
                folder = i;
            else if (path.startsWith(snapshot + ".") && path.endsWith(".partial"))
                copy = i;
        }
        QVERIFY2(copy >= 0, "the copy was never synced");
        QCOMPARE(synced.at(copy).second, morning);
        QVERIFY2(folder > copy, "the folder was not synced after the copy");
        QCOMPARE(synced.at(folder).second, contentOf(snapshot));
    }

    // A register that is not there is never copied: no snapshot folder is
    // made for it and the morning's snapshot stays.
    void renewingWithoutARegisterMakesNothing()
    {
        // renew() with no register returns false and names the missing path in its error. It
        // creates neither a Backup folder nor an empty register.
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        QString error;
        QVERIFY(!Snapshot::renew(database, backup, QDate(2026, 12, 15), english, &error));
        QVERIFY2(error.contains(database), qPrintable(error));
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(!QFileInfo::exists(database));
    }

    // What a snapshot cut short leaves (its copy on the way and SQLite's
    // journal of it) is the program's own: only that exact form goes.
    void leftoversOfSnapshotsAreRemoved_data()
    {
        // A leftover is a snapshot-shaped name, then a dot, exactly six letters or digits and
        // .partial, optionally followed by -journal. Seven or five characters, a -wal ending, a
        // base that is no snapshot name, a folder and a link all stay.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        const QString day = "2026-12-15-(Tuesday-15-December-2026).zvdb";
        QTest::newRow("a copy on the way") << day + ".qWeRty.partial" << true;
        QTest::newRow("with digits") << day + ".a1B2c3.partial" << true;
        QTest::newRow("its journal") << day + ".AbcDef.partial-journal" << true;
        QTest::newRow("another day's")
            << "2025-01-02-(Thursday-02-January-2025).zvdb.XyZabc.partial" << true;
        QTest::newRow("a snapshot") << day << false;
        QTest::newRow("seven characters") << day + ".BackUps.partial" << false;
        QTest::newRow("five characters") << day + ".BackU.partial" << false;
        QTest::newRow("another journal") << day + ".qWeRty.partial-wal" << false;
        QTest::newRow("not after a snapshot") << "notes.txt.qWeRty.partial" << false;
        QTest::newRow("a user's .partial file") << "clients.partial" << false;
        QTest::newRow("a folder") << day + ".FOLDer.partial" << false;
        QTest::newRow("a link") << day + ".LINKed.partial" << false;
    }
    // The folder and link rows are told apart by their marker in the name. removeLeftovers returns
    // how many it removed, and the file a link points at keeps its bytes.
    void leftoversOfSnapshotsAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString backup = dir.path() + "/Backup";
        const QString path = backup + "/" + name;
        const QString outside = dir.path() + "/someone's.zvdb";
        QVERIFY(QDir().mkpath(backup));
        QVERIFY(write(outside, "someone's"));
        if (name.contains("FOLDer"))
            QVERIFY(QDir().mkpath(path));
        else if (name.contains("LINKed"))
            QVERIFY(QFile::link(outside, path));
        else
            QVERIFY(write(path, "x"));
        QCOMPARE(Snapshot::removeLeftovers(backup), removed ? 1 : 0);
        // isSymLink is asked as well, because exists() follows a link and would miss one whose
        // target is gone.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(contentOf(outside), QByteArray("someone's"));
    }

    // The names a real snapshot gives its copy on the way, and SQLite its
    // journal, are those the clean-up takes for leftovers.
    void theCopyASnapshotMakesIsKnownAsALeftover()
    {
        // CreatedNames watches Backup while a real make() runs and collects every name created
        // there. Once the final snapshot name is taken out, the temporary names remain, and
        // withJournals adds their journals. When those files are planted again, removeLeftovers
        // must take exactly them.
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        QVERIFY(QDir().mkpath(backup));
        QStringList made;
        {
            CreatedNames created(backup);
            QVERIFY(created.isWatching());
            QVERIFY(Snapshot::make(database, backup, QDate(2026, 12, 15), english));
            made = created.names();
        }
        const QString snapshot = "2026-12-15-(Tuesday-15-December-2026).zvdb";
        // removeAll returns 1 only if the snapshot name was seen exactly once.
        QVERIFY(made.removeAll(snapshot) == 1);
        QVERIFY2(!made.isEmpty(), "no temporary file was seen");
        // What a kill at that moment would have left, the journal included.
        const QStringList leftovers = withJournals(made);
        for (const QString &name : leftovers)
            QVERIFY(write(backup + "/" + name, "half a copy"));
        QCOMPARE(Snapshot::removeLeftovers(backup), leftovers.size());
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 QStringList{snapshot});
    }

    // A copy a running snapshot holds is still being written, by another
    // running copy of the program or by this one: it stays, with its
    // journal, while one nobody holds goes. Once let go, it goes too.
    void aHeldCopyIsNoLeftover_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("held by another lock object") << false;
        QTest::newRow("held by another process") << true;
    }
    // Two pairs of copy and journal are planted, and one copy is held under an exclusive lock,
    // either by a FileLock here or by a flock child process. The first clean-up takes just the
    // unheld pair (2) and keeps the held copy with its journal. The second, after the lock is let
    // go, takes the held pair (2).
    void aHeldCopyIsNoLeftover()
    {
        QFETCH(bool, otherProcess);
        QTemporaryDir dir;
        const QString backup = dir.path() + "/Backup";
        const QString day = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        const QStringList held{day + ".HeLd01.partial", day + ".HeLd01.partial-journal"};
        const QStringList unheld{day + ".fReE02.partial", day + ".fReE02.partial-journal"};
        for (const QString &path : held + unheld)
            QVERIFY(write(path, "being written"));

        std::unique_ptr<FileLock> lock;
        QProcess holder;
        if (otherProcess) {
            const QString flock = QStandardPaths::findExecutable("flock");
            if (flock.isEmpty())
                QSKIP("flock (util-linux) is not installed");
            // The child takes the lock, prints held and then waits in cat on its standard input,
            // so the lock lasts until that input is closed.
            holder.start(flock, {"--exclusive", held.first(), "sh", "-c", "echo held; exec cat"});
            // Waiting for held makes sure the lock is taken before the clean-up runs.
            QVERIFY(holder.waitForReadyRead(30000));
            QCOMPARE(holder.readAll(), QByteArray("held\n"));
        } else {
            lock = std::make_unique<FileLock>(held.first());
            QVERIFY(lock->tryLock(FileLock::Exclusive));
        }
        QCOMPARE(Snapshot::removeLeftovers(backup), 2);
        for (const QString &path : held)
            QCOMPARE(contentOf(path), QByteArray("being written"));
        for (const QString &path : unheld)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));

        lock.reset();
        // Closing the input ends cat, so the child exits and its lock is released; in the
        // in-process case, lock.reset() has already let go.
        holder.closeWriteChannel();
        QVERIFY(!otherProcess || holder.waitForFinished(30000));
        QCOMPARE(Snapshot::removeLeftovers(backup), 2);
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 QStringList());
    }

    // A snapshot holds its copy from its making until it has its name: a
    // clean-up meanwhile (another copy of the program starting, or its Clean
    // up) takes nothing from it. Seen at the moment the copy is synced, when
    // all of it is written and it is about to take its name.
    void aCleanUpWhileASnapshotIsWrittenTakesNothing_data()
    {
        QTest::addColumn<bool>("renewing");
        QTest::newRow("made") << false;
        QTest::newRow("renewed") << true;
    }
    // The watcher runs removeLeftovers at the moment the day's copy is synced. It must remove only
    // the old leftover from another day (1) and take nothing from the copy in progress, which
    // still gets its name afterwards.
    void aCleanUpWhileASnapshotIsWrittenTakesNothing()
    {
        QFETCH(bool, renewing);
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString database = root + "/clients.zvdb";
        const QString backup = root + "/Backup";
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        const QDate today(2026, 12, 15);
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        if (renewing) {
            QVERIFY(Snapshot::make(database, backup, today, english));
            QVERIFY(addClient(database));
        }
        const QString leftover =
            backup + "/2025-01-02-(Thursday-02-January-2025).zvdb.oLd123.partial";
        // This name has the leftover form and nobody holds it, so the clean-up in mid-snapshot
        // must take it.
        QVERIFY(write(leftover, "half a copy from a crash"));

        QStringList cleanedAt;
        QList<int> removed;
        SyncLog::setWatcher([&](const QString &path) {
            if (path.startsWith(snapshot + ".") && path.endsWith(".partial")) {
                cleanedAt << path;
                removed << Snapshot::removeLeftovers(backup);
            }
        });
        QString error;
        const bool done = renewing ? Snapshot::renew(database, backup, today, english, &error)
                                   : Snapshot::make(database, backup, today, english, &error);
        SyncLog::setWatcher({});
        // Exactly one sync of the copy is expected, so the clean-up ran once.
        QCOMPARE(cleanedAt.size(), 1);
        QVERIFY2(done, qPrintable(error));
        QCOMPARE(removed, QList<int>{1});
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(clientCount(snapshot), renewing ? 4 : 3);
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 QStringList{QFileInfo(snapshot).fileName()});
    }

    // A full disk is told as such, naming the snapshots' folder, not in
    // SQLite's words ("database or disk is full Unable to fetch row"); the
    // copy on its way is gone and an earlier snapshot of the day stays.
    void aFullDiskIsToldWithTheFolder_data()
    {
        QTest::addColumn<bool>("renewing");
        QTest::newRow("made") << false;
        QTest::newRow("renewed") << true;
    }
    // FullFolder makes writes into Backup fail. The error must be the program's own sentence,
    // naming the folder with native separators, and no temporary copy may stay. When renewing, the
    // earlier snapshot keeps its bytes; when making, the folder ends up empty, and make() logs the
    // warning with the same sentence.
    void aFullDiskIsToldWithTheFolder()
    {
        QFETCH(bool, renewing);
        QTemporaryDir dir;
        const QString database = dir.path() + "/clients.zvdb";
        const QString backup = dir.path() + "/Backup";
        const QString snapshot = backup + "/2026-12-15-(Tuesday-15-December-2026).zvdb";
        const QDate today(2026, 12, 15);
        QVERIFY(DamagedFiles::writeRegister(database, 3));
        QVERIFY(QDir().mkpath(backup));
        if (renewing)
            QVERIFY(Snapshot::make(database, backup, today, english));
        const QByteArray morning = contentOf(snapshot);

        QString error;
        if (!renewing)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^Snapshot of .*clients.zvdb failed: The "
                                                    "disk that holds the folder .* is full\\.$"));
        {
            FullFolder full(backup);
            QVERIFY(!(renewing ? Snapshot::renew(database, backup, today, english, &error)
                               : Snapshot::make(database, backup, today, english, &error)));
            // refusedAWrite shows that the failure came from the full folder and not from
            // something else.
            QVERIFY(full.refusedAWrite());
        }
        QCOMPARE(error, "The disk that holds the folder " + QDir::toNativeSeparators(backup) +
                            " is full.");
        QCOMPARE(contentOf(snapshot), morning);
        QCOMPARE(QDir(backup).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 renewing ? QStringList{QFileInfo(snapshot).fileName()} : QStringList());
    }

    // With no program folder, make() fails without creating it, and removeOlderThan on the absent
    // Backup folder removes 0.
    void firstStartWithoutProgramFolder()
    {
        QTemporaryDir empty;
        const QString folder = empty.path() + "/Zelvan";
        QVERIFY(!Snapshot::make(folder + "/clients.zvdb", folder + "/Backup", QDate(2026, 12, 15),
                                english));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(Snapshot::removeOlderThan(folder + "/Backup", 15, QDate(2026, 12, 15)), 0);
    }

    void noDatabaseNoSnapshot()
    {
        QTemporaryDir dir;
        QVERIFY(!Snapshot::make(dir.path() + "/clients.zvdb", dir.path() + "/Backup",
                                QDate(2026, 12, 15), english));
        // QDir::isEmpty holds for a folder that does not exist as well, so this accepts either
        // outcome as long as nothing was written.
        QVERIFY(QDir(dir.path() + "/Backup").isEmpty());
    }

    // Files are created now; "today" is moved forward instead of the files back,
    // since a file's creation time cannot be set.
    void removesOnlyOldSnapshots_data()
    {
        QTest::addColumn<int>("snapshotDays");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<bool>("kept");
        QTest::newRow("made today") << 15 << 0 << true;
        QTest::newRow("age 15 of 15 stays") << 15 << 15 << true;
        QTest::newRow("age 16 of 15 goes") << 15 << 16 << false;
        QTest::newRow("age 1 of 1 stays") << 1 << 1 << true;
        QTest::newRow("age 2 of 1 goes") << 1 << 2 << false;
        QTest::newRow("age 100 of 100 stays") << 100 << 100 << true;
    }
    // Age counts whole days from the file's creation time, never from its name. An age equal to
    // SnapshotDays stays and one day more goes, so 15 of 15 stays and 16 of 15 goes. Other files,
    // files in subfolders, and a folder named like a snapshot all stay.
    void removesOnlyOldSnapshots()
    {
        QFETCH(int, snapshotDays);
        QFETCH(int, daysLater);
        QFETCH(bool, kept);

        QTemporaryDir dir;
        const QString backup = dir.path() + "/Backup";
        QVERIFY(QDir().mkpath(backup + "/old.zvdb"));
        QVERIFY(QDir().mkpath(backup + "/sub"));
        // Its name is dated months back; only its creation time counts.
        const QString snapshot = backup + "/2026-09-01-(Tuesday-01-September-2026).zvdb";
        const QStringList others = {backup + "/notes.txt", backup + "/clients.zvdb.bak",
                                    backup + "/sub/inner.zvdb", backup + "/old.zvdb/inner.zvdb"};
        QVERIFY(write(snapshot, "s"));
        for (const QString &path : others)
            QVERIFY(write(path, "x"));

        // birthTime is invalid where the file system keeps no creation time, so the slot is
        // skipped there.
        const QDateTime created = QFileInfo(snapshot).birthTime();
        if (!created.isValid())
            QSKIP("This file system records no creation times");
        // Today is moved forward from the local creation date by daysLater, so ageInDays must
        // return exactly daysLater.
        const QDate today = created.toLocalTime().date().addDays(daysLater);
        QCOMPARE(Snapshot::ageInDays(QFileInfo(snapshot), today), qint64(daysLater));

        QCOMPARE(Snapshot::removeOlderThan(backup, snapshotDays, today), kept ? 0 : 1);
        QCOMPARE(QFileInfo::exists(snapshot), kept);
        for (const QString &path : others)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(backup + "/old.zvdb").isDir());
    }
};

QTEST_GUILESS_MAIN(TestSnapshot)
#include "test_snapshot.moc"
