/*
 * Checks how QueueTiming totals the run time of a queue of therapies held in a temporary library.
 * The filtered total reads each queued therapy's frequency:run-time steps and applies the upper
 * (HPF) and lower (LPF) frequency limits and the UseSHS duplicate rule taken from Settings.ini.
 * The unfiltered total keeps a running sum of "h:m:s" texts. initTestCase builds the library once,
 * and each filteredTotal row rewrites or removes the settings file before computing, so rows do
 * not depend on one another.
 */
#include "LibraryFixture.h"
#include "ProgramFolder.h"
#include "QueueTiming.h"
#include "TempHome.h"

#include <QtTest>

#include <algorithm>

using namespace LibraryFixture;

class TestQueueTiming : public QObject
{
    Q_OBJECT
    TempHome home;
    // DOCIDs returned by makeLibrary in the order given, so a queue entry i in the data rows means
    // the i-th therapy below.
    QStringList ids;

private Q_SLOTS:
    void initTestCase()
    {
        // Run times sum to 15000 ms for therapy 0, 48000 for therapy 1 and 80000 for therapy 2;
        // therapy 3's 0 is overwritten below.
        ids = makeLibrary({
            // 0: the limits and just beyond them
            {"C1",
             "Edges",
             "",
             "",
             {{"20000", 1000}, {"20000.01", 2000}, {"20", 4000}, {"19.99", 8000}},
             {}},
            // 1 and 2 share the step 100:16000
            {"C2", "Pair", "", "", {{"100", 16000}, {"200", 32000}}, {}},
            {"C3", "Shares", "", "", {{"100", 16000}, {"300", 64000}}, {}},
            // 3: a run time that is no whole number, and a frequency that is no number
            {"C4", "Odd", "", "", {{"400", 0}, {"abc", 128000}}, {}},
        });
        // Writing the run time after creation stores a text that is not a whole number, which the
        // integer run time given to makeLibrary cannot produce.
        QVERIFY(run(ProgramFolder::libraryPath(),
                    {"UPDATE RifeSeq SET RunTime = '1.5e3x' WHERE Frequancy = '400'"}));
    }

    void filteredTotal_data()
    {
        QTest::addColumn<QStringList>("settings"); // empty: no Settings.ini
        QTest::addColumn<QList<int>>("queue");     // indexes into ids
        QTest::addColumn<qint64>("total");

        const QStringList off = {"UseHPF=false", "UseLPF=false", "UseSHS=false"};
        // With no file nothing is filtered and a repeated therapy counts again: 15000 + 48000 +
        // 48000 = 111000.
        QTest::newRow("no settings file: every step")
            << QStringList() << QList<int>{0, 1, 1} << qint64(15000 + 48000 + 48000);
        QTest::newRow("all off") << off << QList<int>{0} << qint64(15000);
        // HPFValue is an upper bound: 20000 Hz is kept and only the 20000.01 Hz step (2000 ms)
        // goes, 15000 - 2000 = 13000.
        QTest::newRow("upper limit: equal passes, above dropped")
            << QStringList{"UseHPF=true", "HPFValue=20000"} << QList<int>{0} << qint64(13000);
        // LPFValue is a lower bound: 20 Hz is kept and the 19.99 Hz step (8000 ms) goes, 15000 -
        // 8000 = 7000.
        QTest::newRow("lower limit: equal passes, below dropped")
            << QStringList{"UseLPF=true", "LPFValue=20"} << QList<int>{0} << qint64(7000);
        // Both steps beyond the limits go: 15000 - 2000 - 8000 = 5000.
        QTest::newRow("both limits")
            << QStringList{"UseHPF=true", "HPFValue=20000", "UseLPF=true", "LPFValue=20"}
            << QList<int>{0} << qint64(5000);
        QTest::newRow("limits switched off are not used")
            << QStringList{"UseHPF=false", "HPFValue=1", "UseLPF=false", "LPFValue=100000"}
            << QList<int>{0} << qint64(15000);
        // With UseSHS on, a frequency:run-time step already counted in the queue is skipped, so
        // the second copy of therapy 1 adds nothing.
        QTest::newRow("same therapy twice, duplicates on")
            << QStringList{"UseSHS=true"} << QList<int>{1, 1} << qint64(48000);
        QTest::newRow("same therapy twice, duplicates off")
            << QStringList{"UseSHS=false"} << QList<int>{1, 1} << qint64(96000);
        // The shared 100:16000 step is counted once: 48000 + (80000 - 16000) = 112000.
        QTest::newRow("shared step counted once")
            << QStringList{"UseSHS=true"} << QList<int>{1, 2} << qint64(48000 + 64000);
        QTest::newRow("shared step counted twice without duplicates")
            << QStringList{"UseSHS=false"} << QList<int>{1, 2} << qint64(48000 + 80000);
        // A limit that is not a whole number reads as 0, and an upper limit of 0 drops every step
        // of both therapies.
        QTest::newRow("decimal upper limit reads as 0")
            << QStringList{"UseHPF=true", "HPFValue=20000.5"} << QList<int>{0, 1} << qint64(0);
        QTest::newRow("decimal lower limit reads as 0")
            << QStringList{"UseLPF=true", "LPFValue=19.5"} << QList<int>{0} << qint64(15000);
        // The '1.5e3x' run time adds 0, while "abc" is taken as 0 Hz and its 128000 ms still
        // counts.
        QTest::newRow("run time no whole number adds 0; no number is 0 Hz")
            << QStringList() << QList<int>{3} << qint64(128000);
        // Since "abc" is taken as 0 Hz, a 20 Hz lower limit drops it and nothing remains.
        QTest::newRow("no number is below the lower limit")
            << QStringList{"UseLPF=true", "LPFValue=20"} << QList<int>{3} << qint64(0);
        QTest::newRow("empty queue") << QStringList{"UseSHS=true"} << QList<int>() << qint64(0);
    }
    void filteredTotal()
    {
        QFETCH(QStringList, settings);
        QFETCH(QList<int>, queue);
        // Removing the file first makes a row with an empty settings list really run without one.
        QFile::remove(ProgramFolder::settingsPath());
        // A missing key reads as its default; the filters a row does not name
        // are switched off, so each row shows its own.
        if (!settings.isEmpty()) {
            QStringList lines = {"UseHPF=false", "UseLPF=false", "UseSHS=false"};
            for (const QString &line : settings) {
                const QString key = line.section('=', 0, 0);
                // Removing any line with the same key before appending leaves each key once,
                // holding the row's value.
                lines.erase(std::remove_if(
                                lines.begin(), lines.end(),
                                [&key](const QString &l) { return l.section('=', 0, 0) == key; }),
                            lines.end());
                lines << line;
            }
            writeSettings(lines);
        }
        QStringList queued;
        for (int i : queue)
            queued.append(ids.at(i));
        // QTEST compares the result with the current row's "total" column.
        QTEST(QueueTiming::filteredTotal(queued, QueueTiming::getSettings()), "total");
    }

    void missingTherapyAndMissingLibrary()
    {
        QFile::remove(ProgramFolder::settingsPath());
        // An unknown DOCID adds nothing; the known therapy still counts its 48000.
        QCOMPARE(QueueTiming::filteredTotal({"999", ids[1]}, {}), qint64(48000));
        QFile::rename(ProgramFolder::libraryPath(), ProgramFolder::libraryPath() + ".away");
        // With the library file moved away the total is 0, and the check below shows the call does
        // not create a new file.
        QCOMPARE(QueueTiming::filteredTotal({ids[1]}, {}), qint64(0));
        QVERIFY(!QFile::exists(ProgramFolder::libraryPath()));
        // The library is put back for the test functions that follow.
        QFile::rename(ProgramFolder::libraryPath() + ".away", ProgramFolder::libraryPath());
    }

    void unfilteredTotal()
    {
        QueueTiming timing;
        // 3 min 30 s is 210 s, so 210000 ms.
        timing.TimeToMS("00:03:30", "add");
        QCOMPARE(timing.unfilteredTotal(), qint64(210000));
        // Fields need no zero padding: 1 h 5 min 7 s is 3907 s, so 3907000 ms.
        timing.TimeToMS("1:5:7", "add");
        QCOMPARE(timing.unfilteredTotal(), qint64(210000 + 3907000));
        timing.TimeToMS("1:5:7", "Subtract"); // only "subtract" subtracts
        QCOMPARE(timing.unfilteredTotal(), qint64(210000 + 2 * 3907000));
        // Two subtractions take back both earlier 3907000 additions, leaving 210000.
        timing.TimeToMS("1:5:7", "subtract");
        timing.TimeToMS("1:5:7", "subtract");
        QCOMPARE(timing.unfilteredTotal(), qint64(210000));
        // A library text far beyond 32 bits neither wraps nor overflows.
        timing.TimeToMS("99999999999:00:00", "add");
        // 99999999999 hours times 3600000 ms per hour is 359999999996400000, which a qint64 holds.
        QCOMPARE(timing.unfilteredTotal(), qint64(359999999996400000) + 210000);
        // reset puts the running sum back to 0.
        timing.reset();
        QCOMPARE(timing.unfilteredTotal(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestQueueTiming)
#include "test_queuetiming.moc"
