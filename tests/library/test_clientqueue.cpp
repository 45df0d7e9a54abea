/*
 * Tests ClientQueue against real library and client databases built by LibraryFixture in a
 * temporary home. It covers loading a client's title and queue, saving them back, turning
 * TherapyIDs into library rows, and the title rule in QueueTitle. Most tests call freshDatabases
 * first, so each starts from the same three therapies and three clients whatever an earlier test
 * saved. Results are checked through ClientQueue and also through the fixture's direct reads, so a
 * save is confirmed in the file itself.
 */
#include "ClientQueue.h"
#include "LibraryFixture.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtTest>

using namespace LibraryFixture;

class TestClientQueue : public QObject
{
    Q_OBJECT
    TempHome home;
    // DOCIDs in the order given to makeLibrary, with item codes C00030, C00010 and C00020, so
    // therapies[0] does not hold the lowest item code.
    QStringList therapies;
    // ClientIDs of Ann, Bob and Cy; only Ann starts with a queue.
    QStringList clients;

    // Bob's "None" and Cy's empty title are both texts that titleRules rejects.
    void freshDatabases()
    {
        therapies = makeLibrary({{"C00030", "Gamma", "Third", "", {{"30", 30000}}, "00:00:30"},
                                 {"C00010", "Alpha", "First", "", {{"10", 10000}}, "00:00:10"},
                                 {"C00020", "Beta", "Second", "", {{"20", 20000}}, "00:00:20"}});
        clients = makeClients({{"Ann", "Lee", "Morning", {therapies[0], therapies[1]}},
                               {"Bob", "Ray", "None", {}},
                               {"Cy", "Fox", "", {}}});
    }

private Q_SLOTS:
    // The rows pin the rule to four exact texts: "", "None", "none" and "0". Another case, a
    // suffix, a blank or a second zero all make a title acceptable.
    void titleRules_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("None") << "None" << false;
        QTest::newRow("none") << "none" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("NONE") << "NONE" << true;
        QTest::newRow("None2") << "None2" << true;
        QTest::newRow("one blank") << " " << true;
        QTest::newRow("00") << "00" << true;
        QTest::newRow("a title") << "Morning set" << true;
    }
    void titleRules()
    {
        QFETCH(QString, title);
        QTEST(QueueTitle::isAcceptable(title), "acceptable");
    }

    void loadsTitleAndQueue()
    {
        freshDatabases();
        const ClientQueue::Stored stored = ClientQueue::loadStored(clients[0]);
        QCOMPARE(stored.title, QString("Morning"));
        // The stored order is kept, therapies[0] then therapies[1], not item-code order.
        QCOMPARE(stored.therapyIds, (QStringList{therapies[0], therapies[1]}));
        QCOMPARE(ClientQueue::loadStored(clients[1]).title, QString()); // "None" is no title
        // An unknown client gives an empty queue rather than a failure.
        QCOMPARE(ClientQueue::loadStored("999").therapyIds, QStringList());
    }

    // One therapy three times, in an order no sort would give by itself.
    void roundTripKeepsOrderAndRepeats()
    {
        freshDatabases();
        // therapies[2] is C00020 and sits at positions 0, 2 and 4; a set, or a sort by id or item
        // code, would lose or move those repeats.
        const QStringList ids = {therapies[2], therapies[1], therapies[2], therapies[0],
                                 therapies[2]};
        QCOMPARE(ClientQueue::save(clients[1], "Evening", ids), ClientQueue::Outcome::Saved);
        const ClientQueue::Stored stored = ClientQueue::loadStored(clients[1]);
        QCOMPARE(stored.title, QString("Evening"));
        QCOMPARE(stored.therapyIds, ids);
        // Saving the same title again is a save too, not an unknown client.
        QCOMPARE(ClientQueue::save(clients[1], "Evening", ids), ClientQueue::Outcome::Saved);
        // Read straight from the file: five rows equal to ids show that the second save replaced
        // the queue instead of adding five more.
        QCOMPARE(queue(clients[1]), ids);

        const QVector<QueueRow> rows = ClientQueue::libraryRows(stored.therapyIds);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].ItemCode, QString("C00020"));
        QCOMPARE(rows[2].ItemCode, QString("C00020"));
        QCOMPARE(rows[4].ItemCode, QString("C00020"));
        // rows[3] is therapies[0], the C00030 therapy stored with 00:00:30.
        QCOMPARE(rows[3].TotalTime, QString("00:00:30"));
        // The other clients keep their queues.
        QCOMPARE(queue(clients[0]), (QStringList{therapies[0], therapies[1]}));
    }

    void missingTherapyIsSkippedWithoutAGap()
    {
        freshDatabases();
        // An id with no Medical row and an empty id are both dropped, and the rest keep their
        // given order, so five ids give three rows.
        const QVector<QueueRow> rows =
            ClientQueue::libraryRows({therapies[0], "999", therapies[2], "", therapies[1]});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].DOCID, therapies[0]);
        QCOMPARE(rows[1].DOCID, therapies[2]);
        QCOMPARE(rows[2].DOCID, therapies[1]);
    }

    void libraryListIsOrderedByItemCode()
    {
        freshDatabases();
        // The rows were stored as C00030, C00010, C00020, so the order checked here comes from
        // ItemCode, not from DOCID.
        const QVector<QueueRow> rows = ClientQueue::allTherapies();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].ItemCode, QString("C00010"));
        QCOMPARE(rows[0].CommonName, QString("First"));
        QCOMPARE(rows[2].ItemCode, QString("C00030"));
    }

    // A trigger aborts the third queue insert: title and queue stay as stored.
    void failedSaveChangesNothing()
    {
        freshDatabases();
        // With four ids, the first two queue inserts succeed and the third is aborted. The
        // unchanged title and queue afterwards show that the whole save was undone, not only the
        // failed insert.
        QVERIFY(
            run(ProgramFolder::clientDatabasePath(), abortNthInsert("ClientsTherapyQueList", 3)));
        QString error;
        QCOMPARE(ClientQueue::save(clients[0], "Changed",
                                   {therapies[2], therapies[2], therapies[2], therapies[2]},
                                   &error),
                 ClientQueue::Outcome::StatementFailed);
        // The error text carries the trigger's RAISE message.
        QVERIFY(error.contains("made to fail"));
        QCOMPARE(title(clients[0]), QString("Morning"));
        QCOMPARE(queue(clients[0]), (QStringList{therapies[0], therapies[1]}));
    }

    void unknownOrEmptyClientWritesNothing()
    {
        freshDatabases();
        // Every queue row is compared, so a stray row under any ClientID would show.
        const QStringList before = allQueueRows();
        QCOMPARE(ClientQueue::save("999", "Title", {therapies[0]}),
                 ClientQueue::Outcome::UnknownClient);
        QCOMPARE(ClientQueue::save(QString(), "Title", {therapies[0]}),
                 ClientQueue::Outcome::UnknownClient);
        QCOMPARE(allQueueRows(), before);
    }

    void missingClientDatabaseIsNotCreated()
    {
        freshDatabases();
        // Only the client file is removed; the library stays.
        QFile::remove(ProgramFolder::clientDatabasePath());
        QCOMPARE(ClientQueue::save(clients[0], "Title", {therapies[0]}),
                 ClientQueue::Outcome::CannotOpen);
        QCOMPARE(ClientQueue::loadStored(clients[0]).therapyIds, QStringList());
        // Neither save nor loadStored may leave a client file where none was.
        QVERIFY(!QFile::exists(ProgramFolder::clientDatabasePath()));
    }
};

QTEST_GUILESS_MAIN(TestClientQueue)
#include "test_clientqueue.moc"
