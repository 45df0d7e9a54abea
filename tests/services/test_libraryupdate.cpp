/*
 * Tests LibraryUpdate::offer against real files in a temporary home: a current library, a waiting
 * update, and backup, leftover and refused copies at the paths the class names. Each test lays out
 * files, queues answers on FakeMessageBoxes, calls offer, then checks the Outcome, how many boxes
 * were shown and which content ends up under which path. SabotagedUpdate makes a chosen move fail
 * by deleting its source or putting a folder at its target just before the real move, which drives
 * the backup, upgrade and restore failure paths. init clears every path before each test, so no
 * file carries over from one test to the next.
 */
#include "FakeMessageBoxes.h"
#include "LibraryUpdate.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "TempHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Outcome = LibraryUpdate::Outcome;

// A library whose one therapy is named after the file's role, so a test can
// tell which content ended up under which name.
void writeNamedLibrary(const QString &path, const QString &name)
{
    // A failed write is recorded as a test failure, but QVERIFY only returns from this helper, so
    // the calling test keeps running on whatever was written.
    QVERIFY(Fixtures::writeLibrary(path, {Fixtures::therapy("C1", name, {"440"})}));
}

QString contentOf(const QString &path)
{
    // value(0) yields an empty string when the list is empty, so a missing or unreadable library
    // compares unequal to every expected name.
    return Fixtures::libraryNames(path).value(0);
}

// Makes chosen moves fail for real reasons, at the moment they are made.
class SabotagedUpdate : public LibraryUpdate
{
public:
    // Before move number `vanish` (1-based) the file to be moved disappears;
    // before move number `block` a folder takes the target's name.
    int vanish = 0;
    // Zero for vanish or block never matches, because moves is already 1 at the first call.
    int block = 0;
    // Counts every call, including moves that then fail, so a test can check how many moves were
    // tried.
    int moves = 0;

protected:
    // The damage is done before delegating, so the base move meets a really broken file system and
    // reports its own reason.
    bool moveFile(const QString &from, const QString &to, QString *reason) override
    {
        ++moves;
        if (moves == vanish)
            QFile::remove(from);
        // With vanish and block equal, both happen to the same move.
        if (moves == block)
            QDir().mkpath(to);
        return LibraryUpdate::moveFile(from, to, reason);
    }
};

} // namespace

class TestLibraryUpdate : public QObject
{
    Q_OBJECT

    TempHome home;

    // With old set, a third file named "leftover" sits at the backup path, as if an earlier update
    // had left it there.
    void writeAll(bool old = false)
    {
        writeNamedLibrary(LibraryUpdate::libraryPath(), "current");
        writeNamedLibrary(LibraryUpdate::waitingPath(), "update");
        if (old)
            writeNamedLibrary(LibraryUpdate::backupPath(), "leftover");
    }

private Q_SLOTS:
    void initTestCase() { home.programFolder(); }

    void init()
    {
        // Each path is removed both as a file and as a folder, because tests leave folders, files
        // and links at these names; QFile::remove deletes a link itself, not what it points to.
        for (const QString &p : {LibraryUpdate::libraryPath(), LibraryUpdate::waitingPath(),
                                 LibraryUpdate::backupPath(), LibraryUpdate::refusedPath(),
                                 LibraryUpdate::leftoverPath()}) {
            QFile::remove(p);
            QDir(p).removeRecursively();
        }
    }

    void nothingWaitingAsksNothing()
    {
        FakeMessageBoxes boxes;
        writeNamedLibrary(LibraryUpdate::libraryPath(), "current");
        // With no waiting update, offer returns at once and shows no box at all.
        QCOMPARE(LibraryUpdate().offer(), Outcome::NothingWaiting);
        QCOMPARE(boxes.count(), 0);
    }

    void yesAppliesTheUpdate()
    {
        FakeMessageBoxes boxes;
        writeAll();
        boxes.answerNext(QMessageBox::Yes);
        QCOMPARE(LibraryUpdate().offer(), Outcome::Applied);
        QCOMPARE(boxes.count(), 1);
        // The one box is the question; its title, kind, default button, picture and text are all
        // fixed.
        const MessageBoxes::Box ask = boxes.last();
        QCOMPARE(ask.title, QString("Confirm Database Update"));
        QCOMPARE(ask.kind, MessageBoxes::Kind::Question);
        QCOMPARE(ask.defaultButton, QMessageBox::Yes);
        QCOMPARE(ask.picture, MessageBoxes::logo());
        QCOMPARE(ask.pictureSize, 128);
        QCOMPARE(ask.text, QString("A new database update was found.\n\nIt was previously "
                                   "downloaded and is waiting to be applied.\n\nDo you want to "
                                   "upgrade now and use the new version ?"));
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("update"));
        // After a successful update neither the waiting file nor the backup of the old library
        // remains.
        QVERIFY(!QFile::exists(LibraryUpdate::waitingPath()));
        QVERIFY(!QFile::exists(LibraryUpdate::backupPath()));
    }

    void theDefaultAnswerIsYes()
    {
        FakeMessageBoxes boxes; // no answer queued: the default button
        writeAll();
        QCOMPARE(LibraryUpdate().offer(), Outcome::Applied);
    }

    void noChangesNothingAndAsksAgain()
    {
        FakeMessageBoxes boxes;
        writeAll();
        boxes.answerNext(QMessageBox::No);
        QCOMPARE(LibraryUpdate().offer(), Outcome::Declined);
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("current"));
        QCOMPARE(contentOf(LibraryUpdate::waitingPath()), QString("update"));
        boxes.answerNext(QMessageBox::No);
        // Declining leaves the waiting file in place, so a fresh LibraryUpdate asks again; the
        // count of 2 is one question per offer.
        QCOMPARE(LibraryUpdate().offer(), Outcome::Declined); // next start
        QCOMPARE(boxes.count(), 2);
    }

    // A leftover iX.zvdb.old of an earlier update is moved aside, and the
    // update goes ahead.
    void aLeftoverBackupIsMovedAside_data()
    {
        QTest::addColumn<bool>("olderLeftover");
        QTest::addColumn<bool>("folder");
        // Three starting states: a plain backup file, a backup file plus an older file at the
        // leftover path, and a folder at the backup path.
        QTest::newRow("old library file") << false << false;
        QTest::newRow("replacing an older leftover") << true << false;
        QTest::newRow("folder named iX.zvdb.old") << false << true;
    }

    void aLeftoverBackupIsMovedAside()
    {
        QFETCH(bool, olderLeftover);
        QFETCH(bool, folder);
        FakeMessageBoxes boxes;
        // No backup file is written in the folder row, so mkpath below can make a folder at that
        // name.
        writeAll(!folder);
        if (folder)
            QVERIFY(QDir().mkpath(LibraryUpdate::backupPath() + "/inside"));
        if (olderLeftover)
            writeNamedLibrary(LibraryUpdate::leftoverPath(), "older leftover");
        boxes.answerNext(QMessageBox::Yes);
        QCOMPARE(LibraryUpdate().offer(), Outcome::Applied);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("update"));
        QVERIFY(!QFileInfo::exists(LibraryUpdate::waitingPath()));
        QVERIFY(!QFileInfo::exists(LibraryUpdate::backupPath()));
        // A folder is moved aside whole, with its contents still inside.
        if (folder)
            QVERIFY(QFileInfo(LibraryUpdate::leftoverPath() + "/inside").isDir());
        else
            QCOMPARE(contentOf(LibraryUpdate::leftoverPath()), QString("leftover"));
    }

    // A folder at the leftover path blocks setting the backup aside; the result is BackupFailed
    // with two boxes (question, then error) and all three files untouched.
    void aLeftoverThatCannotBeMovedStopsBeforeAnyMove()
    {
        FakeMessageBoxes boxes;
        writeAll(true);
        // Something that is not a file holds the place the leftover would go.
        QVERIFY(QDir().mkpath(LibraryUpdate::leftoverPath() + "/inside"));
        boxes.answerNext(QMessageBox::Yes);
        QCOMPARE(LibraryUpdate().offer(), Outcome::BackupFailed);
        QCOMPARE(boxes.count(), 2);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("Something went very wrong while trying to backup the old "
                                 "databse.\n\nMore Information: "),
                 qPrintable(text));
        // The error text names the backup path in native separators, so a user can find it.
        QVERIFY2(text.contains(QDir::toNativeSeparators(LibraryUpdate::backupPath())),
                 qPrintable(text));
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("current"));
        QCOMPARE(contentOf(LibraryUpdate::waitingPath()), QString("update"));
        QCOMPARE(contentOf(LibraryUpdate::backupPath()), QString("leftover"));
    }

    // A link at a name a move goes to, even one that points nowhere, refuses
    // the move, which is reported: the library is never copied through it.
    void aLinkWhereTheLibraryWouldGoRefusesTheMove()
    {
        FakeMessageBoxes boxes;
        writeAll();
        QTemporaryDir outside;
        const QString nowhere = outside.filePath("library.zvdb");
        // A dangling link at the backup path: the target does not exist.
        QVERIFY(QFile::link(nowhere, LibraryUpdate::backupPath()));
        boxes.answerNext(QMessageBox::Yes);
        QCOMPARE(LibraryUpdate().offer(), Outcome::BackupFailed);
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(LibraryUpdate::backupPath())),
                 qPrintable(boxes.last().text));
        // Nothing was written through the link: the target still does not exist, the outside
        // folder stays empty and the link itself remains.
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(QFileInfo(LibraryUpdate::backupPath()).isSymLink());
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("current"));
        QCOMPARE(contentOf(LibraryUpdate::waitingPath()), QString("update"));
    }

    void aFailedMoveNamesBothFiles()
    {
        FakeMessageBoxes boxes;
        writeAll();
        boxes.answerNext(QMessageBox::Yes);
        SabotagedUpdate update;
        update.block = 1; // a folder takes the name iX.zvdb.old at the first move
        QCOMPARE(update.offer(), Outcome::BackupFailed);
        const QString text = boxes.last().text;
        // The text has the form "<library> could not be moved to <backup>", both in native
        // separators.
        QVERIFY2(text.contains(QDir::toNativeSeparators(LibraryUpdate::libraryPath()) +
                               " could not be moved to " +
                               QDir::toNativeSeparators(LibraryUpdate::backupPath())),
                 qPrintable(text));
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("current"));
    }

    void failedUpgradePutsTheOldLibraryBack()
    {
        FakeMessageBoxes boxes;
        writeAll();
        boxes.answerNext(QMessageBox::Yes);
        SabotagedUpdate update;
        update.vanish = 2; // the .temp is gone when it is to be moved into place
        QCOMPARE(update.offer(), Outcome::UpgradeFailed);
        // Three moves: library to backup, waiting file into place (fails, source gone), then
        // backup back to the library path; the old content is restored and no backup remains.
        QCOMPARE(update.moves, 3);
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.last().text.startsWith("Something went very wrong while trying to "
                                              "upgrade.\n\nRestoring ...\n\nMore Information: "),
                 qPrintable(boxes.last().text));
        QCOMPARE(contentOf(LibraryUpdate::libraryPath()), QString("current"));
        QVERIFY(!QFile::exists(LibraryUpdate::backupPath()));
    }

    void failedRestoreKeepsTheOldLibraryAndSaysWhere()
    {
        FakeMessageBoxes boxes;
        writeAll();
        boxes.answerNext(QMessageBox::Yes);
        SabotagedUpdate update;
        update.vanish = 2;
        update.block = 3; // and a folder takes the name iX.zvdb before the way back
        // The third move, the restore, also fails, giving three boxes: question, upgrade error,
        // restore error.
        QCOMPARE(update.offer(), Outcome::RestoreFailed);
        QCOMPARE(boxes.count(), 3);
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(LibraryUpdate::backupPath())));
        // The old library is kept at the backup path, and the last message names that path.
        QCOMPARE(contentOf(LibraryUpdate::backupPath()), QString("current"));
    }

    // Each row is a waiting file that must be refused: junk text, an empty file, a database
    // lacking a table or column, and a folder.
    void notALibraryIsRefusedBeforeAnyMove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("database without RifeSeq") << "no RifeSeq";
        QTest::newRow("Medical without Description") << "no Description";
        QTest::newRow("folder") << "folder";
    }

    // Refused without asking, and set aside so that it is not offered again.
    void notALibraryIsRefusedBeforeAnyMove()
    {
        QFETCH(QString, kind);
        FakeMessageBoxes boxes;
        writeNamedLibrary(LibraryUpdate::libraryPath(), "current");
        // An earlier refused update is replaced.
        QVERIFY(Fixtures::writeText(LibraryUpdate::refusedPath(), "refused before"));
        const QString temp = LibraryUpdate::waitingPath();
        if (kind == "text") {
            QVERIFY(Fixtures::writeText(temp, "<html>404 Not Found</html>"));
        } else if (kind == "empty") {
            QVERIFY(Fixtures::writeText(temp, ""));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(temp));
        } else {
            // One row builds the full Medical table without RifeSeq; the other builds RifeSeq and
            // a Medical table with no Description column.
            Database db(temp, Database::CreateFile, "Broken");
            QVERIFY(db.exec(kind == "no RifeSeq"
                                ? LibraryDatabase::CreateMedicalSql
                                : "CREATE TABLE Medical (DOCID INTEGER PRIMARY KEY, ItemCode TEXT, "
                                  "ScientificName TEXT, CommonName TEXT, TotalTime TEXT)"));
            if (kind != "no RifeSeq")
                QVERIFY(db.exec(LibraryDatabase::CreateRifeSeqSql));
        }
        // Hashes taken before offer prove that the refused file is moved byte for byte and that
        // the library is not touched.
        const QByteArray before = Fixtures::fileHash(temp);
        const QByteArray library = Fixtures::fileHash(LibraryUpdate::libraryPath());

        QCOMPARE(LibraryUpdate().offer(), Outcome::NotALibrary);
        // Only one box: the refusal message, with no question before it.
        QCOMPARE(boxes.count(), 1);
        const QString text = boxes.last().text;
        QVERIFY2(text.startsWith("The database update that is waiting to be applied is not a "
                                 "valid DOZU database."),
                 qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(temp)), qPrintable(text));
        if (kind == "folder") {
            // A folder is moved aside as it is.
            QVERIFY(QFileInfo(LibraryUpdate::refusedPath()).isDir());
        } else {
            QVERIFY2(text.contains(QDir::toNativeSeparators(LibraryUpdate::refusedPath())),
                     qPrintable(text));
            QCOMPARE(Fixtures::fileHash(LibraryUpdate::refusedPath()), before);
        }
        // With the waiting file moved to the refused path, the next offer finds nothing waiting
        // and the box count stays at 1.
        QVERIFY(!QFileInfo::exists(temp));
        QCOMPARE(Fixtures::fileHash(LibraryUpdate::libraryPath()), library);
        QVERIFY(!QFile::exists(LibraryUpdate::backupPath()));

        // The next start asks nothing.
        QCOMPARE(LibraryUpdate().offer(), Outcome::NothingWaiting);
        QCOMPARE(boxes.count(), 1);
    }
};

QTEST_MAIN(TestLibraryUpdate)
#include "test_libraryupdate.moc"
