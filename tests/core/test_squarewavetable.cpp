#include "ProcessThreads.h"
#include "SquareWaveTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

// Run with this argument, the test's executable asks for tables ahead and
// quits at once (see quitWhileBuilding()).
const char QuitWhileBuilding[] = "--quit-while-building";
const char BuiltBeforeTheCacheWent[] = "every table was built before the cache went";
const char BuiltAfterTheCacheWent[] = "a table was still being built after the cache went";
const char NothingUnderWay[] = "no table was being built when the program quit";

// The quitting process: set once the table cache has been destroyed, and by
// any allocation another thread makes after that (a table under way).
std::atomic<bool> cacheGone{false};
std::atomic<bool> workAfterCacheGone{false};
std::thread::id quittingThread;
bool buildingAtExit = false;

int threadCount()
{
    int count = 0;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Registered before the table cache was made, so it runs once the cache has
// been destroyed: waits until the other threads have ended or one of them
// works on, and says which. Leaves at once, before a late table can reach
// the cache gone.
void afterTheCache()
{
    cacheGone = true;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!workAfterCacheGone && threadCount() > 1 && std::chrono::steady_clock::now() < limit)
        usleep(1000);
    const char *said = workAfterCacheGone ? BuiltAfterTheCacheWent
                       : buildingAtExit   ? BuiltBeforeTheCacheWent
                                          : NothingUnderWay;
    std::printf("%s\n", said);
    std::fflush(stdout);
    _exit(workAfterCacheGone ? 1 : threadCount() > 1 ? 2 : 0);
}

// Made after the tables were asked for, so it is destroyed first as the
// program quits: notes whether the last of them was still under way then.
struct UnderWayAtExit
{
    int harmonics;
    ~UnderWayAtExit() { buildingAtExit = !SquareWaveTable::ready(harmonics); }
};

// The quitting process: asks for three of the largest tables ahead (a tenth
// of a second and more each) and returns from main while they are built.
int quitWhileBuilding()
{
    quittingThread = std::this_thread::get_id();
    std::atexit(afterTheCache);
    const int largest = SquareWaveTable::MaxHarmonics;
    for (int harmonics = largest; harmonics > largest - 3; --harmonics)
        SquareWaveTable::buildAhead(harmonics);
    static UnderWayAtExit last{largest - 2};
    return 0;
}

// The sum of the first `harmonics` odd harmonics, sin(2πkφ)/k, at phase φ.
double harmonicSum(int harmonics, double phase)
{
    double sum = 0;
    for (int j = 0; j < harmonics; ++j)
        sum += std::sin(2 * M_PI * (2 * j + 1) * phase) / (2 * j + 1);
    return sum;
}

} // namespace

class TestSquareWaveTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pointsFollowTheHarmonicSum_data()
    {
        QTest::addColumn<int>("harmonics");
        QTest::newRow("a sine") << 1;
        QTest::newRow("2 harmonics") << 2;
        QTest::newRow("25 harmonics (441 Hz at 44100)") << 25;
        QTest::newRow("551 harmonics (20 Hz at 44100)") << 551;
        QTest::newRow("1408 harmonics (7.83 Hz at 44100)") << 1408;
        QTest::newRow("the most") << int(SquareWaveTable::MaxHarmonics);
    }
    void pointsFollowTheHarmonicSum()
    {
        QFETCH(int, harmonics);
        const SquareWaveTable table(harmonics);
        const int size = table.size();
        QCOMPARE(table.harmonicCount(), harmonics);
        QCOMPARE(size, 1 << table.sizeBits());
        // At least 16 points a cycle of the highest harmonic.
        QVERIFY(size >= 16 * (2 * harmonics - 1));

        // The crest, 1/(4·harmonics) of a cycle after the rising edge, is a
        // point, and exactly 1; half a cycle later it is exactly −1.
        const int crest = table.crestIndex();
        QCOMPARE((crest - table.offset()) / size, 1.0 / (4 * harmonics));
        QCOMPARE(table.points()[crest], 1.0f);
        QCOMPARE(table.points()[crest + size / 2], -1.0f);

        const double scale = harmonicSum(harmonics, 1.0 / (4 * harmonics));
        const int stride = std::max(1, size / 4096); // enough points to see the shape
        for (int i = 0; i <= size; i += stride) {
            const float point = table.points()[i];
            QVERIFY(point >= -1.0f && point <= 1.0f);
            const double wanted = harmonicSum(harmonics, (i - table.offset()) / size) / scale;
            if (std::abs(point - wanted) > 1e-5)
                QFAIL(qPrintable(
                    QStringLiteral("point %1 is %2, not %3").arg(i).arg(point).arg(wanted)));
        }
        QCOMPARE(table.points()[size], table.points()[0]);
    }

    // Any count from 1 to the most, and outside that range the nearest.
    void harmonicCountsAreKeptInRange()
    {
        QCOMPARE(SquareWaveTable(0).harmonicCount(), 1);
        QCOMPARE(SquareWaveTable(-5).harmonicCount(), 1);
        QCOMPARE(SquareWaveTable::shared(SquareWaveTable::MaxHarmonics + 1)->harmonicCount(),
                 int(SquareWaveTable::MaxHarmonics));
    }

    // One table per harmonic count while it is in use; the cache lets the
    // least recently used go once it holds tens of megabytes, while a table
    // still in use stays valid.
    void sharedTablesAreReusedAndTheCacheIsBounded()
    {
        const std::shared_ptr<const SquareWaveTable> first = SquareWaveTable::shared(15);
        QCOMPARE(SquareWaveTable::shared(15), first);
        QVERIFY(SquareWaveTable::shared(16) != first);
        QCOMPARE(SquareWaveTable::shared(16)->harmonicCount(), 16);

        const float crest = first->points()[first->crestIndex()];
        for (int harmonics = SquareWaveTable::MaxHarmonics - 11;
             harmonics <= SquareWaveTable::MaxHarmonics; ++harmonics)
            QCOMPARE(SquareWaveTable::shared(harmonics)->harmonicCount(), harmonics); // 4 MB each
        QVERIFY(SquareWaveTable::shared(15) != first);
        QCOMPARE(first->points()[first->crestIndex()], crest);
    }

    // The tables asked for ahead are built on a thread of their own, raised
    // as a thread that feeds the sound output is, whatever the priority of
    // the thread that asked; no other thread is left raised, not the pool
    // thread that asked either.
    void tablesAheadAreBuiltOnARaisedThreadOfTheirOwn()
    {
        const int ordinary = ProcessThreads::niceOf(ProcessThreads::current());
        constexpr int Harmonics = 1500; // a table no other test asks for ahead
        QVERIFY(!SquareWaveTable::ready(Harmonics));
        QThreadPool::globalInstance()->start([] { SquareWaveTable::buildAhead(Harmonics); });
        QTRY_VERIFY_WITH_TIMEOUT(SquareWaveTable::ready(Harmonics), 60000);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));

        pid_t builder = 0;
        QStringList raised;
        for (const ProcessThreads::Thread &thread : ProcessThreads::list()) {
            if (thread.name == QLatin1String(SquareWaveTable::BuilderThreadName))
                builder = thread.id;
            else if (thread.nice != ordinary)
                raised << QStringLiteral("%1 (%2) at nice %3")
                              .arg(thread.id)
                              .arg(thread.name)
                              .arg(thread.nice);
        }
        QVERIFY2(builder != 0, "no thread builds the tables");
        QVERIFY2(raised.isEmpty(), qPrintable(raised.join(QStringLiteral(", "))));

        QCOMPARE(ProcessThreads::niceOf(builder), ProcessThreads::grantedToSoundThreads());
    }

    // Quitting while tables asked for ahead are being built waits for them
    // before the table cache is destroyed: a table finished later would be
    // put into a cache already gone (a crash at exit, now and then).
    void aQuitWhileTablesAreBuiltWaitsForThem()
    {
        // The quit has to come while a table is under way: a run in which
        // the machine built them all first is tried again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            QProcess quitting;
            quitting.start(QCoreApplication::applicationFilePath(), {QuitWhileBuilding});
            QVERIFY(quitting.waitForFinished(120000));
            const QString said = QString::fromUtf8(quitting.readAllStandardOutput()).trimmed();
            const QString shown =
                QStringLiteral("exit status %1, code %2: %3 %4")
                    .arg(quitting.exitStatus())
                    .arg(quitting.exitCode())
                    .arg(said, QString::fromUtf8(quitting.readAllStandardError()));
            if (said == QLatin1String(NothingUnderWay))
                continue;
            QVERIFY2(quitting.exitStatus() == QProcess::NormalExit && quitting.exitCode() == 0,
                     qPrintable(shown));
            QVERIFY2(said == QLatin1String(BuiltBeforeTheCacheWent), qPrintable(shown));
            return;
        }
        QFAIL("every quit came after the tables were built");
    }
};

// Every allocation passes here, so the quitting process sees a thread that
// works on after the table cache went. What is allocated here is released
// here, so every replaced form of new has its delete (a delete left to the
// library would free with another allocator, which a checker such as the
// address sanitizer refuses).
namespace {
void *allocate(std::size_t size) noexcept
{
    if (cacheGone.load(std::memory_order_relaxed) && std::this_thread::get_id() != quittingThread)
        workAfterCacheGone = true;
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

void *operator new(std::size_t size)
{
    if (void *memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}
void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], QuitWhileBuilding) == 0)
        return quitWhileBuilding();
    QCoreApplication app(argc, argv);
    TestSquareWaveTable test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_squarewavetable.moc"
