#include "SquareWaveTable.h"
#include "WideInteger.h"

#include "SoundThreadPriority.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <future>
#include <list>
#include <unordered_map>

namespace {

using Complex = std::complex<double>;

constexpr int MinPoints = 1 << SquareWaveTable::MinSizeBits;
constexpr int PointsPerTopCycle = 16;
// Enough for every table of 20 Hz to 20 kHz at once (about 27 MB at 44100 Hz,
// 33 MB at 48000 Hz), so a long list of varied steps builds each table once.
constexpr qint64 CacheBudget = 40 * 1024 * 1024;

// In-place radix-2 transform with positive exponent (no scaling):
// data[i] becomes the sum over j of data[j]·e^(2πi·ij/n).
void inverseTransform(std::vector<Complex> &data)
{
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    std::vector<Complex> roots(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        roots[k] = std::polar(1.0, 2 * M_PI * double(k) / double(n));
    for (size_t length = 2; length <= n; length <<= 1) {
        const size_t half = length / 2;
        const size_t step = n / length;
        for (size_t start = 0; start < n; start += length) {
            for (size_t k = 0; k < half; ++k) {
                const Complex odd = data[start + k + half] * roots[k * step];
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
        }
    }
}

int pointsFor(int harmonicCount)
{
    const int highest = 2 * harmonicCount - 1;
    int points = MinPoints;
    while (points < PointsPerTopCycle * highest)
        points *= 2;
    return points;
}

struct Cache
{
    QMutex mutex;
    // Most recently used first.
    std::list<std::shared_ptr<const SquareWaveTable>> recent;
    std::unordered_map<int, std::list<std::shared_ptr<const SquareWaveTable>>::iterator> byCount;
    // Tables being built: a second caller waits for the first one's.
    std::unordered_map<int, std::shared_future<std::shared_ptr<const SquareWaveTable>>> building;
    qint64 bytes = 0;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// Builds the tables asked for ahead, one at a time in the order asked, on a
// thread of its own, made with the first table asked for. A step whose table
// is late waits for it on a raised feeding thread, so this thread raises
// itself like the feeders as it starts. Its priority is set on purpose: not
// inherited from whichever thread happened to make it (a pool thread made
// again by a feeder would run raised for everyone after), and no thread that
// runs others' work is left raised.
class TableBuilder
{
public:
    void add(int harmonicCount)
    {
        QMutexLocker lock(&mutex);
        asked.push_back(harmonicCount);
        if (!thread) {
            thread.reset(QThread::create([this] { work(); }));
            thread->setObjectName(QString::fromLatin1(SquareWaveTable::BuilderThreadName));
            thread->start();
        }
        wake.wakeOne();
    }

    // At exit: what has not been begun is dropped; a table under way is
    // finished first, as it would reach the cache gone otherwise.
    ~TableBuilder()
    {
        {
            QMutexLocker lock(&mutex);
            quitting = true;
            asked.clear();
            wake.wakeOne();
        }
        if (thread)
            thread->wait();
    }

private:
    void work()
    {
        SoundThreadPriority::raiseCurrentThread();
        QMutexLocker lock(&mutex);
        for (;;) {
            while (asked.empty() && !quitting)
                wake.wait(&mutex);
            if (quitting)
                return;
            const int harmonicCount = asked.front();
            asked.pop_front();
            lock.unlock();
            SquareWaveTable::shared(harmonicCount);
            lock.relock();
        }
    }

    QMutex mutex;
    QWaitCondition wake;
    std::deque<int> asked;
    bool quitting = false;
    std::unique_ptr<QThread> thread;
};

} // namespace

SquareWaveTable::SquareWaveTable(int harmonicCount)
    : harmonics(std::clamp(harmonicCount, 1, MaxHarmonics)), pointCount(pointsFor(harmonics))
{
    while ((1 << pointBits) < pointCount)
        ++pointBits;
    // The first crest lies at phase 1/(4M), M the number of harmonics: the
    // points are shifted by a fraction of a point so that one falls on it.
    const qint64 quarterCycles = 4 * qint64(harmonics);
    crest = int((pointCount + quarterCycles - 1) / quarterCycles);
    offsetNumerator = crest * quarterCycles - pointCount;
    offsetDenominator = quarterCycles;
    const double shift = offset();

    // Only odd harmonics: the second half of the period is the first half
    // negated, and the first half comes from a transform of half the length.
    // With k = 2j + 1 and T points, Σ_k c_k·e^(2πi·ki/T) equals
    // e^(2πi·i/T) · Σ_j c_(2j+1)·e^(2πi·ji/(T/2)).
    const int half = pointCount / 2;
    std::vector<Complex> spectrum(size_t(half), Complex(0));
    for (int j = 0; j < harmonics; ++j) {
        const int k = 2 * j + 1;
        spectrum[size_t(j)] = std::polar(1.0 / k, -2 * M_PI * k * shift / pointCount);
    }
    inverseTransform(spectrum);

    // The largest value of the sum is its first crest: scaled to 1 there.
    std::vector<double> firstHalf(static_cast<size_t>(half));
    for (int i = 0; i < half; ++i)
        firstHalf[size_t(i)] =
            (std::polar(1.0, 2 * M_PI * i / pointCount) * spectrum[size_t(i)]).imag();
    const double crestValue = firstHalf[size_t(crest)];
    values.resize(size_t(pointCount) + 1);
    for (int i = 0; i < half; ++i) {
        const float scaled = float(std::clamp(firstHalf[size_t(i)] / crestValue, -1.0, 1.0));
        values[size_t(i)] = scaled;
        values[size_t(i + half)] = -scaled;
    }
    values[size_t(crest)] = 1.0f;
    values[size_t(crest + half)] = -1.0f;
    values[size_t(pointCount)] = values[0];
}

quint64 SquareWaveTable::offsetFixed() const
{
    using Wide = WideInteger;
    return quint64((Wide(quint64(offsetNumerator)) << 64) / quint64(offsetDenominator));
}

std::shared_ptr<const SquareWaveTable> SquareWaveTable::shared(int harmonicCount)
{
    harmonicCount = std::clamp(harmonicCount, 1, MaxHarmonics);
    Cache &c = cache();
    std::promise<std::shared_ptr<const SquareWaveTable>> built;
    {
        QMutexLocker lock(&c.mutex);
        const auto found = c.byCount.find(harmonicCount);
        if (found != c.byCount.end()) {
            c.recent.splice(c.recent.begin(), c.recent, found->second);
            return c.recent.front();
        }
        const auto underWay = c.building.find(harmonicCount);
        if (underWay != c.building.end()) {
            const auto pending = underWay->second;
            lock.unlock();
            return pending.get();
        }
        c.building.emplace(harmonicCount, built.get_future().share());
    }
    // Built outside the lock, so a large table does not hold up the other
    // channel's step start.
    auto table = std::make_shared<const SquareWaveTable>(harmonicCount);
    {
        QMutexLocker lock(&c.mutex);
        c.building.erase(harmonicCount);
        c.recent.push_front(table);
        c.byCount[harmonicCount] = c.recent.begin();
        c.bytes += table->byteSize();
        while (c.bytes > CacheBudget && c.recent.size() > 1) {
            const std::shared_ptr<const SquareWaveTable> &oldest = c.recent.back();
            c.bytes -= oldest->byteSize();
            c.byCount.erase(oldest->harmonicCount());
            c.recent.pop_back();
        }
    }
    built.set_value(table);
    return table;
}

bool SquareWaveTable::ready(int harmonicCount)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    return c.byCount.count(std::clamp(harmonicCount, 1, MaxHarmonics)) > 0;
}

void SquareWaveTable::buildAhead(int harmonicCount)
{
    harmonicCount = std::clamp(harmonicCount, 1, MaxHarmonics);
    Cache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        if (c.byCount.count(harmonicCount) || c.building.count(harmonicCount))
            return;
    }
    // Made after the cache, so at exit it is ended first and waits for a
    // table still being built, which would otherwise reach a cache gone.
    static TableBuilder builder;
    builder.add(harmonicCount);
}
