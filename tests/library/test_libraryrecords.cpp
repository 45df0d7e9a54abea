/*
 * Exercises LibraryRecords, which loads, updates, inserts and deletes therapies and their step
 * rows in the library database, and LibraryActions, the library page's Delete and Edit actions
 * that wrap those calls in message boxes. Before every test, init rebuilds a library of three
 * therapies and removes the client database, so each test decides whether client queues exist. The
 * failure cases install SQLite triggers that abort a chosen insert or delete. They then compare
 * the tables before and after to show that the whole save or deletion was undone. A missing
 * library file gives CannotOpen, and the file is not created.
 */
#include "FakeMessageBoxes.h"
#include "LibraryActions.h"
#include "LibraryFixture.h"
#include "LibraryRecords.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtTest>

using namespace LibraryFixture;

class TestLibraryRecords : public QObject
{
    Q_OBJECT
    TempHome home;
    // Keys of the three therapies, in the order makeLibrary added them; tests index them 0 to 2.
    QStringList ids;

    // Beta has three steps and a stored total, so loads and edits can be checked across several
    // rows; the fractional frequency 20.5 is kept as text.
    static QVector<Therapy> threeTherapies()
    {
        return {
            {"C00010", "Alpha", "First", "one", {{"10", 1000}, {"20.5", 2000}}, {}},
            {"C00020",
             "Beta",
             "Second",
             "two",
             {{"30", 3000}, {"40", 4000}, {"50", 5000}},
             "01:02:03"},
            {"C00030", "Gamma", "Third", "three", {{"60", 6000}}, {}},
        };
    }

private Q_SLOTS:
    void init()
    {
        // The client database is removed so that tests which never call makeClients run without
        // one, as deletionWithoutClientDatabaseIsReported requires.
        QFile::remove(ProgramFolder::clientDatabasePath());
        ids = makeLibrary(threeTherapies());
        QCOMPARE(ids.size(), 3);
    }

    void loadsARecordAndItsSteps()
    {
        TherapyRecord record;
        QCOMPARE(LibraryRecords::load(ids[1], record), LibraryRecords::Outcome::Done);
        QCOMPARE(record.DOCID, ids[1]);
        QCOMPARE(record.ItemCode, QString("C00020"));
        QCOMPARE(record.CommonName, QString("Second"));
        QCOMPARE(record.TotalTime, QString("01:02:03"));
        QCOMPARE(record.steps.size(), 3);
        // Steps come back in their stored order, and run times come back as text: the stored 5000
        // reads as "5000".
        QCOMPARE(record.steps[2].frequency, QString("50"));
        QCOMPARE(record.steps[2].runTime, QString("5000"));
    }

    void loadOfAMissingKeyOrLibrary()
    {
        TherapyRecord record;
        QCOMPARE(LibraryRecords::load("999", record), LibraryRecords::Outcome::NoRecord);
        // A NoRecord load leaves the record as it was, which here means still empty.
        QVERIFY(record.ItemCode.isEmpty() && record.steps.isEmpty());
        QFile::remove(ProgramFolder::libraryPath());
        QCOMPARE(LibraryRecords::load(ids[0], record), LibraryRecords::Outcome::CannotOpen);
        // A load of a missing library reports CannotOpen and does not create the file.
        QVERIFY(!QFile::exists(ProgramFolder::libraryPath()));
    }

    void editRoundTripLeavesOtherTherapiesUntouched()
    {
        // The rows and steps of the other two therapies are captured first, so the edit can be
        // shown to touch only the middle one.
        const QVector<QStringList> before = medicalRows();
        const QStringList firstSteps = steps(ids[0]);
        const QStringList lastSteps = steps(ids[2]);

        TherapyRecord record;
        QCOMPARE(LibraryRecords::load(ids[1], record), LibraryRecords::Outcome::Done);
        record.CommonName = "Second, renamed";
        record.steps.remove(0);                             // a row removed in the editor
        record.steps.append(TherapyStep{"7.83", "180000"}); // and one added at the end
        // update replaces the record's whole step list with what the record holds: the step 30 is
        // gone, 40 and 50 stay, and 7.83 comes last.
        QCOMPARE(LibraryRecords::update(record), LibraryRecords::Outcome::Done);

        const QVector<QStringList> after = medicalRows();
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[2], before[2]);
        QCOMPARE(after[1][3], QString("Second, renamed"));
        QCOMPARE(after[1][5], QString("01:02:03")); // the total as the editor held it
        QCOMPARE(steps(ids[1]), (QStringList{"40:4000", "50:5000", "7.83:180000"}));
        QCOMPARE(steps(ids[0]), firstSteps);
        QCOMPARE(steps(ids[2]), lastSteps);
    }

    void editOfAKeyWithoutRecordWritesNothing()
    {
        const QStringList before = allSteps();
        TherapyRecord record;
        record.DOCID = "999";
        record.steps = {{"100", "1000"}};
        // An unknown key is reported as NoRecord before any step row is written, so the step table
        // is unchanged.
        QCOMPARE(LibraryRecords::update(record), LibraryRecords::Outcome::NoRecord);
        QCOMPARE(allSteps(), before);
        QCOMPARE(medicalRows().size(), 3);
    }

    void newTherapyWithTheSameNamesGetsItsOwnRows()
    {
        TherapyRecord record;
        QCOMPARE(LibraryRecords::load(ids[0], record), LibraryRecords::Outcome::Done);
        // With the key cleared, insert creates a new therapy even though every name matches the
        // first one; insert writes the new key back into the record.
        record.DOCID.clear();
        record.steps = {{"99", "9000"}};
        QCOMPARE(LibraryRecords::insert(record), LibraryRecords::Outcome::Done);
        QVERIFY(record.DOCID.toLongLong() > ids[2].toLongLong());
        QCOMPARE(steps(record.DOCID), QStringList{"99:9000"});
        QCOMPARE(steps(ids[0]), (QStringList{"10:1000", "20.5:2000"}));
    }

    // A trigger aborts the second step insert of a save: the whole save is
    // undone, and the library holds exactly what it held before.
    void failedEditChangesNothing()
    {
        // The trigger lets the first step insert through and aborts the second, so the failure
        // comes partway through writing steps.
        QVERIFY(run(ProgramFolder::libraryPath(), abortNthInsert("RifeSeq", 2)));
        const QVector<QStringList> before = medicalRows();
        const QStringList stepsBefore = allSteps();

        TherapyRecord record;
        QCOMPARE(LibraryRecords::load(ids[1], record), LibraryRecords::Outcome::Done);
        record.ItemCode = "CHANGED";
        record.steps = {{"1", "1"}, {"2", "2"}, {"3", "3"}};
        QString error;
        // Passing an error string collects the database's message, which carries the trigger's
        // text.
        QCOMPARE(LibraryRecords::update(record, &error), LibraryRecords::Outcome::StatementFailed);
        QVERIFY(error.contains("made to fail"));
        // Both tables match their earlier state, so the header change and the removed steps were
        // rolled back along with the failed insert.
        QCOMPARE(medicalRows(), before);
        QCOMPARE(allSteps(), stepsBefore);
    }

    void failedAddChangesNothing()
    {
        QVERIFY(run(ProgramFolder::libraryPath(), abortNthInsert("RifeSeq", 2)));
        const QVector<QStringList> before = medicalRows();
        const QStringList stepsBefore = allSteps();

        TherapyRecord record;
        record.ItemCode = "C00040";
        record.steps = {{"1", "1"}, {"2", "2"}};
        QCOMPARE(LibraryRecords::insert(record), LibraryRecords::Outcome::StatementFailed);
        // On failure the key is left empty, so a caller cannot take the record for saved.
        QVERIFY(record.DOCID.isEmpty());
        QCOMPARE(medicalRows(), before);
        QCOMPARE(allSteps(), stepsBefore);
    }

    void saveWithoutLibraryCreatesNone()
    {
        QFile::remove(ProgramFolder::libraryPath());
        TherapyRecord record;
        record.steps = {{"1", "1"}};
        // Both insert and update report CannotOpen on a missing library, and neither creates the
        // file.
        QCOMPARE(LibraryRecords::insert(record), LibraryRecords::Outcome::CannotOpen);
        record.DOCID = "1";
        QCOMPARE(LibraryRecords::update(record), LibraryRecords::Outcome::CannotOpen);
        QVERIFY(!QFile::exists(ProgramFolder::libraryPath()));
    }

    void deletionReachesEveryQueue()
    {
        // Ann holds ids[1] twice, Bob holds only ids[1], and Cy holds it last, so the deletion
        // must remove repeated entries and sole entries alike.
        const QStringList clients = makeClients({{"Ann", "Lee", "A", {ids[1], ids[0], ids[1]}},
                                                 {"Bob", "Ray", "B", {ids[1]}},
                                                 {"Cy", "Fox", "C", {ids[2], ids[1]}}});
        QCOMPARE(LibraryRecords::deleteTherapy(ids[1]), LibraryRecords::Deletion::Deleted);
        QCOMPARE(medicalRows().size(), 2);
        QVERIFY(steps(ids[1]).isEmpty());
        QCOMPARE(steps(ids[0]).size(), 2);
        // allQueueRows lists client/therapy pairs; only Ann's ids[0] and Cy's ids[2] remain.
        QCOMPARE(allQueueRows(),
                 (QStringList{clients[0] + "/" + ids[0], clients[2] + "/" + ids[2]}));
        QCOMPARE(title(clients[1]), QString("B")); // the title stays even with no row left
    }

    void failedLibraryDeletionDeletesNothing()
    {
        makeClients({{"Ann", "Lee", "A", {ids[1]}}});
        QVERIFY(run(ProgramFolder::libraryPath(),
                    {"CREATE TRIGGER KeepMedical BEFORE DELETE ON Medical BEGIN "
                     "SELECT RAISE(ABORT, 'made to fail by the test'); END"}));
        const QStringList stepsBefore = allSteps();
        // The aborted delete gives NotDeleted, and Ann's queue row is kept as well as the therapy
        // and its steps.
        QCOMPARE(LibraryRecords::deleteTherapy(ids[1]), LibraryRecords::Deletion::NotDeleted);
        QCOMPARE(allSteps(), stepsBefore); // its steps were deleted first, and came back
        QCOMPARE(medicalRows().size(), 3);
        QCOMPARE(allQueueRows().size(), 1);
        // An empty key is refused as NotDeleted.
        QCOMPARE(LibraryRecords::deleteTherapy(QString()), LibraryRecords::Deletion::NotDeleted);
    }

    void deletionWithoutClientDatabaseIsReported()
    {
        // init removed the client database, so the library row is still deleted, leaving two rows,
        // but QueuesKeptIt reports that no queue was reached and no client database is created.
        QCOMPARE(LibraryRecords::deleteTherapy(ids[1]), LibraryRecords::Deletion::QueuesKeptIt);
        QCOMPARE(medicalRows().size(), 2);
        QVERIFY(!QFile::exists(ProgramFolder::clientDatabasePath()));
    }

    // The library page's Delete button, with the boxes answered by the test.
    void deleteActionAsksAndReports()
    {
        makeClients({{"Ann", "Lee", "A", {ids[0]}}});
        // FakeMessageBoxes records each box shown and answers the next question with the value
        // given to answerNext.
        FakeMessageBoxes boxes;
        const TherapyListRow selected{ids[0], "C00010", "Alpha", "First", ""};

        // With nothing selected, the action returns false and shows a notice with the bin picture.
        QVERIFY(!LibraryActions::deleteTherapy(std::nullopt));
        QCOMPARE(boxes.last().text, QString("Nothing was selected for deletion..."));
        QCOMPARE(boxes.last().picture, QString(":/assets/bin.png"));

        // Answering No returns false and deletes nothing; the confirmation has No as its default
        // button.
        boxes.answerNext(QMessageBox::No);
        QVERIFY(!LibraryActions::deleteTherapy(selected));
        QCOMPARE(boxes.last().title, QString("Confirm Delete Action"));
        QCOMPARE(boxes.last().text,
                 QString("Are you sure you want to delete this record for \n\nC00010\n\nFirst"
                         "\n\nAlpha"));
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(medicalRows().size(), 3);

        boxes.answerNext(QMessageBox::Yes);
        QVERIFY(LibraryActions::deleteTherapy(selected));
        // Three boxes in all: the earlier notice and two confirmations, so a successful deletion
        // adds no box of its own.
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(medicalRows().size(), 2);
        QVERIFY(allQueueRows().isEmpty());

        // With the library file gone, the confirmed deletion fails, and a box reports it.
        QFile::remove(ProgramFolder::libraryPath());
        boxes.answerNext(QMessageBox::Yes);
        QVERIFY(!LibraryActions::deleteTherapy(selected));
        QCOMPARE(boxes.last().text,
                 QString("Something went wrong when Zelvan tried to delete the entry..."));
    }

    void editActionWithoutSelection()
    {
        FakeMessageBoxes boxes;
        QVERIFY(!LibraryActions::editTherapy(std::nullopt));
        QCOMPARE(boxes.last().text, QString("Nothing was selected for editing..."));
        // This notice uses the logo, not the bin picture the delete notice shows.
        QCOMPARE(boxes.last().picture, MessageBoxes::logo());
    }
};

QTEST_MAIN(TestLibraryRecords)
#include "test_libraryrecords.moc"
