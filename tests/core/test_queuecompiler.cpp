/*
 * Exercises reading a client's therapy queue and compiling it into frequency:run-time steps
 * against two SQLite files built once in a temporary home. One file is a library of therapies
 * (Medical) with their steps (RifeSeq); the other lists the therapy ids queued for each client.
 * Each check opens one file at a time on the default connection through withDatabase, so a client
 * queue is read and its file closed before the library opens. The checks cover filter counts,
 * duplicate dropping, long totals, transactions and a library that fails to open.
 */
#include "QueueCompiler.h"
#include "TempHome.h"
#include "TimeText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <limits>

namespace {

// Opens path on the default connection, runs body and removes the connection
// again, the way the program keeps one database open at a time.
void withDatabase(const QString &path, const std::function<void(QSqlDatabase &)> &body)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
        db.setDatabaseName(path);
        // If the file fails to open, the failure is recorded and the helper returns without
        // running body.
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        body(db);
        db.close();
    }
    // The inner scope destroys db first, because removing a connection that a QSqlDatabase still
    // refers to makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

// Runs one prepared statement with values bound by position in list order; a prepare or exec error
// fails the current test with the driver's message.
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Turns both filters on with the bounds 20000 and 20. By the expectations below, 25000 then counts
// as over range and 10 as under, and useSHS on drops repeated steps.
FilterSettings shs(bool on)
{
    FilterSettings s;
    s.useHPF = true;
    s.hpfValue = 20000;
    s.useLPF = true;
    s.lpfValue = 20;
    s.useSHS = on;
    return s;
}

} // namespace

class TestQueueCompiler : public QObject
{
    Q_OBJECT
    TempHome home;
    QString libraryPath;
    QString clientsPath;

    CompiledQueue compileClient(const QString &clientId, const FilterSettings &settings)
    {
        // Read the queue and close the client database before the library opens.
        QStringList queue;
        withDatabase(clientsPath, [&](QSqlDatabase &db) { queue = readClientQueue(db, clientId); });
        CompiledQueue compiled;
        withDatabase(libraryPath,
                     [&](QSqlDatabase &db) { compiled = compileQueue(queue, db, settings); });
        return compiled;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // compileFromLibrary reads this same file when given no path, so it must stay in the
        // program folder.
        libraryPath = home.programFolder() + "/iX.zvdb";
        clientsPath = home.programFolder() + "/clients.zvdb";

        withDatabase(libraryPath, [](QSqlDatabase &db) {
            exec(db,
                 "CREATE TABLE Medical (DOCID INTEGER PRIMARY KEY AUTOINCREMENT, ItemCode "
                 "TEXT, ScientificName TEXT, CommonName TEXT, Description TEXT, TotalTime TEXT)");
            exec(db, "CREATE TABLE RifeSeq (SeqID INTEGER PRIMARY KEY AUTOINCREMENT, DOCID "
                     "INTEGER, Frequancy TEXT, RunTime INTEGER)");
            exec(db, "CREATE INDEX RifeSeqByDOCID ON RifeSeq (DOCID)");
            // Item codes out of key order; 3 is never created (a deleted therapy).
            exec(db, "INSERT INTO Medical VALUES (1, 'C2', 'Alpha', 'A', '', '00:00:12')");
            exec(db, "INSERT INTO Medical VALUES (2, 'C1', 'Beta', 'B', '', '00:00:07')");
            exec(db, "INSERT INTO Medical VALUES (4, 'C3', 'Long', 'L', '', '')");
            // Rows of two therapies interleaved, frequencies not sorted.
            const QVariantList rows[] = {
                {1, "727.5", 3000},    {2, "100", 2000},      {1, "25000", 1000},
                {2, "727.5", 3000},    {1, "10", 4000},       {1, "727.50", 5000},
                {2, "50", 2000},       {4, "60", 2000000000}, {4, "61", 2000000000},
                {4, "62", 2000000000},
            };
            // Each row binds DOCID, frequency text and run time. Each of therapy 4's three
            // 2000000000 ms steps fits in an int, but together they pass its range.
            for (const QVariantList &row : rows)
                exec(db, "INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) VALUES (?, ?, ?)", row);
        });

        withDatabase(clientsPath, [](QSqlDatabase &db) {
            exec(db, "CREATE TABLE ClientsTherapyQueList (HiveID INTEGER PRIMARY KEY "
                     "AUTOINCREMENT, ClientID INT, TherapyID INT)");
            // Client 7: therapy 1 three times with an unknown id among them;
            // client 8's rows in between must not leak into 7's queue.
            const QVariantList rows[] = {{7, 1}, {8, 2}, {7, 3}, {7, 1}, {8, 4}, {7, 1}, {9, 4}};
            // Client 9 queues only therapy 4, which the long-total check relies on.
            for (const QVariantList &row : rows)
                exec(db, "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)",
                     row);
        });
    }

    // Ids come back in the order they were stored, including an id with no therapy behind it. A
    // client with no rows yields an empty list.
    void readsTheQueueInStoredOrder()
    {
        QStringList queue;
        withDatabase(clientsPath, [&](QSqlDatabase &db) { queue = readClientQueue(db, "7"); });
        QCOMPARE(queue, QStringList({"1", "3", "1", "1"}));
        withDatabase(clientsPath, [&](QSqlDatabase &db) { queue = readClientQueue(db, "8"); });
        QCOMPARE(queue, QStringList({"2", "4"}));
        withDatabase(clientsPath, [&](QSqlDatabase &db) { queue = readClientQueue(db, "42"); });
        QVERIFY(queue.isEmpty());
    }

    // Steps keep RifeSeq's insertion order, and frequencies stay text, so 727.5 and 727.50 are
    // distinct steps.
    void readsStepsInInsertionOrderAsStored()
    {
        withDatabase(libraryPath, [](QSqlDatabase &db) {
            LibraryStepReader reader(db);
            QVector<TherapyStep> steps;
            QVERIFY(reader.read("1", steps));
            QCOMPARE(steps.size(), 4);
            const QStringList frequencies = {"727.5", "25000", "10", "727.50"};
            const QStringList runTimes = {"3000", "1000", "4000", "5000"};
            for (int i = 0; i < steps.size(); ++i) {
                QCOMPARE(steps.at(i).frequency, frequencies.at(i));
                QCOMPARE(steps.at(i).runTime, runTimes.at(i));
            }
            // steps still holds four entries here, so this also shows that a failed read clears
            // it.
            QVERIFY(!reader.read("3", steps));
            QVERIFY(steps.isEmpty());
        });
    }

    // over, under and duplicates are the filter counts, total is the summed run time in ms, and
    // found is how many queued ids had a therapy.
    void compilesAQueue_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("useSHS");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("over");
        QTest::addColumn<int>("under");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("found");

        // For queue 1, 3, 1, 1, each pass over therapy 1 drops 25000 and 10 and keeps 727.5:3000
        // and 727.50:5000. The second and third passes give 2 duplicates each, the total is 3000 +
        // 5000 = 8000, and 3 of the 4 ids are found.
        QTest::newRow("one therapy three times, duplicates dropped")
            << "7" << true << QStringList{"727.5:3000", "727.50:5000"} << 3 << 3 << 4
            << qint64(8000) << 3;
        // With SHS off, the same pair is kept on all three passes, giving 3 × 8000 = 24000.
        QTest::newRow("one therapy three times, duplicates kept")
            << "7" << false << QStringList{"727.5:3000",  "727.50:5000", "727.5:3000",
                                           "727.50:5000", "727.5:3000",  "727.50:5000"}
            << 3 << 3 << 0 << qint64(24000) << 3;
        // Therapy 2 gives 2000 + 3000 + 2000 = 7000 and therapy 4 gives three times 2000000000, so
        // the total of 6000007000 needs 64 bits.
        QTest::newRow("two therapies, long run times")
            << "8" << true << QStringList{"100:2000",      "727.5:3000",    "50:2000",
                                          "60:2000000000", "61:2000000000", "62:2000000000"}
            << 0 << 0 << 0 << qint64(6000007000) << 2;
        QTest::newRow("no queue") << "42" << true << QStringList{} << 0 << 0 << 0 << qint64(0) << 0;
    }

    void compilesAQueue()
    {
        QFETCH(QString, clientId);
        QFETCH(bool, useSHS);

        const CompiledQueue compiled = compileClient(clientId, shs(useSHS));
        QTEST(compiled.steps, "steps");
        QTEST(compiled.counts.overRange, "over");
        QTEST(compiled.counts.underRange, "under");
        QTEST(compiled.counts.duplicates, "duplicates");
        QTEST(compiled.totalMs, "total");
        QTEST(compiled.therapiesFound, "found");
    }

    void sharedStepsAcrossTherapies()
    {
        // Therapies 1 and 2 both hold 727.5:3000: kept once with duplicates off.
        CompiledQueue compiled;
        withDatabase(libraryPath, [&](QSqlDatabase &db) {
            compiled = compileQueue({"2", "1"}, db, shs(true));
            // Its read transaction has ended: a new one can begin.
            QVERIFY(db.transaction());
            QVERIFY(db.rollback());
        });
        // Therapy 2 contributes 7000, and therapy 1 adds only 727.50:5000 once its 727.5:3000
        // repeat and out-of-range steps are dropped, making 12000.
        QCOMPARE(compiled.steps, QStringList({"100:2000", "727.5:3000", "50:2000", "727.50:5000"}));
        QCOMPARE(compiled.counts.duplicates, 1);
        QCOMPARE(compiled.totalMs, qint64(12000));
    }

    void leavesTheCallersTransactionOpen()
    {
        withDatabase(libraryPath, [](QSqlDatabase &db) {
            QVERIFY(db.transaction());
            exec(db, "INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) VALUES (2, '99', 1000)");
            const CompiledQueue compiled = compileQueue({"2"}, db, shs(true));
            // The caller's uncommitted row is seen, and still only the caller ends it.
            QCOMPARE(compiled.steps.last(), QString("99:1000"));
            QVERIFY(db.rollback());
        });
        CompiledQueue after;
        // A fresh connection no longer sees 99:1000 because the rollback discarded it, which
        // leaves the shared fixture as built for later checks.
        withDatabase(libraryPath,
                     [&](QSqlDatabase &db) { after = compileQueue({"2"}, db, shs(true)); });
        QCOMPARE(after.steps, QStringList({"100:2000", "727.5:3000", "50:2000"}));
    }

    void longTotalsDoNotWrap()
    {
        // Default FilterSettings let all three steps of therapy 4 through. The 6000000000 ms total
        // clamps to the int maximum and prints as 1666:40:00, since 6000000 s = 1666 × 3600 +
        // 2400.
        const CompiledQueue compiled = compileClient("9", FilterSettings());
        QCOMPARE(compiled.totalMs, qint64(6000000000));
        QCOMPARE(clampToInt(compiled.totalMs), std::numeric_limits<int>::max());
        QCOMPARE(msToTime(compiled.totalMs), QString("1666:40:00"));
    }

    void aClosedLibraryYieldsNothing()
    {
        CompiledQueue compiled;
        withDatabase(libraryPath, [&](QSqlDatabase &db) {
            // Closing the connection before compiling leaves compileQueue with a database it
            // cannot query.
            db.close();
            compiled = compileQueue({"1", "2"}, db, FilterSettings());
        });
        QVERIFY(compiled.steps.isEmpty());
        QCOMPARE(compiled.therapiesFound, 0);
    }

    void compilesFromTheLibraryFile()
    {
        // Id 3 has no therapy, so only therapy 2's steps come back and one id is found; the
        // default connection is removed afterwards.
        const CompiledQueue compiled = compileFromLibrary({"2", "3"}, shs(true));
        QVERIFY(compiled.libraryOpened);
        QCOMPARE(compiled.steps, QStringList({"100:2000", "727.5:3000", "50:2000"}));
        QCOMPARE(compiled.therapiesFound, 1);
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
    }

    void aLibraryThatCannotOpenIsReported()
    {
        // The folder does not exist, so the library cannot open. The checks also confirm that no
        // file appears there and that the connection is gone.
        const QString missing = home.path() + "/elsewhere/iX.zvdb";
        const CompiledQueue compiled = compileFromLibrary({"2"}, shs(true), missing);
        QVERIFY(!compiled.libraryOpened);
        QVERIFY(compiled.steps.isEmpty());
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
    }

    void runTimesThatAreNotNumbersAddNothing()
    {
        // A reader stub stands in for the library. The run-time text is copied into each step as
        // is, while only the number 1500 adds to the total.
        const TherapyReader reader = [](const QString &, QVector<TherapyStep> &steps) {
            steps = {{"100", "abc"}, {"200", "1500"}, {"300", ""}};
            return true;
        };
        const CompiledQueue compiled = compileQueue({"x"}, reader, FilterSettings());
        QCOMPARE(compiled.steps, QStringList({"100:abc", "200:1500", "300:"}));
        QCOMPARE(compiled.totalMs, qint64(1500));
    }
};

QTEST_GUILESS_MAIN(TestQueueCompiler)
#include "test_queuecompiler.moc"
