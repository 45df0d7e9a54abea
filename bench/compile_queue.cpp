// Compiling a long queue with duplicate removal on: the filter's set beside the
// list against a scan of the list for every step (QStringList::contains),
// measured in one run on the same synthetic library.

#include "Database.h"
#include "FrequencyFilter.h"
#include "QueueCompiler.h"
#include "SequenceEntry.h"
#include "SyntheticData.h"
#include "TimeText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Therapies bounds the queue's ids 1 to 200 and, with Steps, sizes the synthetic library.
constexpr int Therapies = 200;
constexpr int Steps = 20000;
constexpr int Runs = 9;
constexpr double GoalMs = 50;

// The same walk as compileQueue, with the duplicate test made by scanning the
// list built so far.
CompiledQueue compileWithListScan(const QStringList &ids, const TherapyReader &read,
                                  const FilterSettings &settings)
{
    // The filter is built with duplicate removal off so it answers only the range question;
    // duplicates are judged here by scanning result.steps, so with n entries kept the k-th step
    // scans up to k - 1 entries, about n² / 2 comparisons in all.
    FilterSettings rangeOnly = settings;
    rangeOnly.useSHS = false;
    const FrequencyFilter range(rangeOnly);
    CompiledQueue result;
    QVector<TherapyStep> steps;
    // An id whose read fails is skipped and not counted in therapiesFound; steps is reused across
    // ids and refilled by each read.
    for (const QString &id : ids) {
        if (!read(id, steps))
            continue;
        ++result.therapiesFound;
        for (const TherapyStep &step : steps) {
            // Two steps are duplicates only when both the frequency text and the run-time text
            // match.
            const QString entry = step.frequency + QLatin1Char(':') + step.runTime;
            const auto verdict =
                range.rangeVerdict(FrequencyFilter::frequencyValue(step.frequency));
            // Range is tested first, so a repeated step out of range counts as over or under, and
            // duplicates are counted only among steps in range; sameResult below checks that this
            // order gives the same counts as compileQueue.
            if (verdict == FrequencyFilter::Verdict::OverRange) {
                ++result.counts.overRange;
            } else if (verdict == FrequencyFilter::Verdict::UnderRange) {
                ++result.counts.underRange;
            } else if (settings.useSHS && result.steps.contains(entry)) {
                ++result.counts.duplicates;
            } else {
                result.steps.append(entry);
                // The total adds each kept entry's run time, parsed back from the entry, through
                // saturatingAdd.
                result.totalMs = saturatingAdd(result.totalMs, SequenceEntry::parse(entry).runTime);
            }
        }
    }
    return result;
}

// Median and best of Runs timings, in milliseconds.
struct Timing
{
    double median = 0;
    double best = 0;
};

// Runs work Runs times and leaves the last result in last so callers can compare outputs; with 9
// runs the median is the fifth of the sorted times and best the first.
Timing measure(const std::function<CompiledQueue()> &work, CompiledQueue &last)
{
    QVector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        last = work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.first()};
}

// Two compiles agree when the kept list, the total and all three counts match; therapiesFound is
// not compared.
bool sameResult(const CompiledQueue &a, const CompiledQueue &b)
{
    return a.steps == b.steps && a.totalMs == b.totalMs &&
           a.counts.overRange == b.counts.overRange && a.counts.underRange == b.counts.underRange &&
           a.counts.duplicates == b.counts.duplicates;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // The library lives in a temporary folder removed when dir goes out of scope at the end of
    // main.
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("iX.zvdb"));
    SyntheticData::LibrarySpec spec;
    spec.therapies = Therapies;
    spec.steps = Steps;
    QString error;
    if (!SyntheticData::writeLibrary(library, spec, nullptr, &error)) {
        out << "cannot write the synthetic library: " << error << "\n";
        return 1;
    }

    QStringList queue;
    for (int id = 1; id <= Therapies; ++id)
        queue << QString::number(id);
    FilterSettings settings;
    settings.useHPF = true;
    settings.hpfValue = 20000;
    settings.useLPF = true;
    settings.lpfValue = 20;
    settings.useSHS = true;

    // The steps once in memory, to time the filter apart from SQLite.
    QHash<QString, QVector<TherapyStep>> inMemory;
    {
        Database db(library);
        LibraryStepReader reader(db.handle());
        for (const QString &id : queue)
            reader.read(id, inMemory[id]);
    }
    // Returns a copy of the stored steps and whether the id was loaded; an unknown id gives an
    // empty list and false.
    const TherapyReader fromMemory = [&inMemory](const QString &id, QVector<TherapyStep> &steps) {
        steps = inMemory.value(id);
        return inMemory.contains(id);
    };

    // Results of the four paths: filter only with the set and with the scan, whole compile with
    // each.
    CompiledQueue withSet, withScan, fileWithSet, fileWithScan;
    const Timing filterSet =
        measure([&] { return compileQueue(queue, fromMemory, settings); }, withSet);
    const Timing filterScan =
        measure([&] { return compileWithListScan(queue, fromMemory, settings); }, withScan);
    const Timing fileSet =
        measure([&] { return compileFromLibrary(queue, settings, library); }, fileWithSet);
    // The scan version opens the library on each run, so its time includes the open as
    // compileFromLibrary's does; the rollback ends the read transaction without writing anything.
    const Timing fileScan = measure(
        [&] {
            // Read the way compileQueue reads: in one read transaction.
            Database db(library);
            db.transaction();
            LibraryStepReader reader(db.handle());
            const CompiledQueue compiled = compileWithListScan(
                queue,
                [&reader](const QString &id, QVector<TherapyStep> &steps) {
                    return reader.read(id, steps);
                },
                settings);
            db.rollback();
            return compiled;
        },
        fileWithScan);

    out << "Queue of " << Therapies << " therapies, " << Steps
        << " steps, both limits and duplicate removal on; " << Runs << " runs each\n";
    out << "kept " << withSet.steps.size() << ", over " << withSet.counts.overRange << ", under "
        << withSet.counts.underRange << ", duplicates " << withSet.counts.duplicates << ", total "
        << msToTime(withSet.totalMs) << "\n\n";
    out << "median (best) in ms\n";
    const auto cell = [](const Timing &t) {
        return QStringLiteral("%1 (%2)").arg(t.median, 0, 'f', 2).arg(t.best, 0, 'f', 2);
    };
    // The header uses the same widths as each row: 44 for the label, 20 for each cell, 8 for the
    // ratio.
    out << qSetFieldWidth(44) << Qt::left << "" << qSetFieldWidth(20) << Qt::right << "set"
        << "list scan" << qSetFieldWidth(8) << "ratio" << qSetFieldWidth(0) << "\n";
    // The ratio is the scan median over the set median; for example 30 ms against 5 ms prints
    // 6.0x.
    const auto row = [&](const char *what, const Timing &set, const Timing &scan) {
        out << qSetFieldWidth(44) << Qt::left << what << qSetFieldWidth(20) << Qt::right
            << cell(set) << cell(scan) << qSetFieldWidth(8)
            << QString::number(scan.median / set.median, 'f', 1) + "x" << qSetFieldWidth(0) << "\n";
    };
    row("filter only (steps in memory)", filterSet, filterScan);
    row("whole compile (open library, read, filter)", fileSet, fileScan);

    // All four results are checked against withSet; any mismatch prints NO and gives exit status
    // 1.
    const bool same = sameResult(withSet, withScan) && sameResult(withSet, fileWithSet) &&
                      sameResult(withSet, fileWithScan);
    out << "\nsame result from all four: " << (same ? "yes" : "NO") << "\n";
    // The goal is judged only on the whole compile with the set.
    out << "goal: whole compile under " << GoalMs
        << " ms: " << (fileSet.median < GoalMs ? "met" : "missed") << "\n";
    return same ? 0 : 1;
}
