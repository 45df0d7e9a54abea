/*
 * Recovers tones from 16-bit square-wave samples. risingEdges finds crossings from negative to
 * positive, and pitch turns their spacing into hertz. Inside tones, stretches, splitAtPitchChanges
 * and joinSamePitch build on these in that order. The remaining helpers measure levels, silences
 * and drop-outs over index ranges, clamping begin to 0 and end to the sample count; dropOutsNamed
 * and onsetsApart turn those measurements into text for failure messages. No state is shared
 * between calls.
 */
#include "ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ToneAnalysis {

QVector<qint64> risingEdges(const QVector<qint16> &samples, qint64 begin, qint64 end)
{
    // Zeros are passed over: a converted wave may cross through exactly 0.
    QVector<qint64> edges;
    // lastSign stays 0 until the first non-zero sample, so a range that opens on a positive sample
    // records no edge there: an edge needs a negative sample seen before it.
    int lastSign = 0;
    for (qint64 n = qMax<qint64>(begin, 0); n < end && n < samples.size(); ++n) {
        const qint16 value = samples[int(n)];
        if (value > 0 && lastSign < 0)
            edges.append(n);
        if (value != 0)
            lastSign = value > 0 ? 1 : -1;
    }
    return edges;
}

double pitch(const QVector<qint16> &samples, int sampleRate, qint64 begin, qint64 end)
{
    const QVector<qint64> edges = risingEdges(samples, begin, end);
    if (edges.size() < 2)
        return 0;
    // The span from the first edge to the last holds edges − 1 whole cycles. Example: edges at 0,
    // 16 and 32 at 48000 Hz give 2 * 48000 / 32 = 3000 Hz.
    return double(edges.size() - 1) * sampleRate / double(edges.last() - edges.first());
}

QVector<Stretch> stretches(const QVector<qint16> &samples, int sampleRate, int minGap)
{
    QVector<Stretch> found;
    qint64 n = 0;
    const qint64 size = samples.size();
    while (n < size) {
        while (n < size && samples[int(n)] == 0)
            ++n;
        if (n >= size)
            break;
        Stretch stretch;
        stretch.begin = n;
        qint64 lastSound = n;
        // The stretch goes on while the distance from the last non-zero sample is at most minGap,
        // and its end is set just past that sample, so trailing zeros belong to no stretch. With
        // minGap 2, 5 0 5 is one stretch [0, 3). 5 0 0 5 gives [0, 1) and [3, 4), because at index
        // 3 the distance, 3, already exceeds minGap before that sample is read.
        while (n < size && n - lastSound <= minGap) {
            if (samples[int(n)] != 0)
                lastSound = n;
            ++n;
        }
        stretch.end = lastSound + 1;
        stretch.pitch = pitch(samples, sampleRate, stretch.begin, stretch.end);
        found.append(stretch);
        // Every sample between end and n is zero, since a non-zero one would have moved lastSound,
        // so restarting at end loses no sound; the skip loop above passes those zeros again.
        n = stretch.end;
    }
    return found;
}

QVector<Stretch> joinSamePitch(const QVector<Stretch> &parts, const QVector<qint16> &samples,
                               int sampleRate)
{
    QVector<Stretch> joined;
    for (const Stretch &part : parts) {
        // A part joins the one before when their pitches differ by less than 1 % of the new part's
        // pitch. Example: 1000 Hz then 1005 Hz differ by 5 < 10.05, so they join, and the pitch is
        // measured again from the first edge of the joined span to its last edge. A part of pitch
        // 0 (fewer than two edges) never joins, and a part that follows one of pitch 0 never joins
        // it either.
        if (!joined.isEmpty() && part.pitch > 0 &&
            std::abs(joined.last().pitch - part.pitch) < 0.01 * part.pitch) {
            joined.last().end = part.end;
            joined.last().pitch = pitch(samples, sampleRate, joined.last().begin, part.end);
        } else {
            joined.append(part);
        }
    }
    return joined;
}

namespace {

// The parts of one stretch between the rising edges where the mean period of
// the cycles after an edge differs most from that of the cycles before it.
QVector<Stretch> splitAtPitchChanges(const QVector<qint16> &samples, int sampleRate,
                                     const Stretch &whole)
{
    // A few cycles on each side average out the period's rounding to whole
    // samples (up to 7 % a cycle at 3 kHz) and a cycle cut in two by the join.
    constexpr int Window = 3;
    // A cut needs the longer of the two Window-cycle spans to exceed the shorter by more than a
    // fifth.
    constexpr double Change = 1.2;
    const QVector<qint64> edges = risingEdges(samples, whole.begin, whole.end);
    // change(k) compares the Window cycles before edge k with the Window cycles after it and
    // returns the larger ratio, so it is at least 1 whichever way the pitch moves. Example: edges
    // 10 samples apart before k and 15 apart after it give 45 / 30 = 1.5.
    const auto change = [&edges](int k) {
        const double before = double(edges[k] - edges[k - Window]);
        const double after = double(edges[k + Window] - edges[k]);
        return std::max(before / after, after / before);
    };
    QVector<qint64> cuts;
    // k stays within [Window, edges.size() − Window) so that both spans hold Window whole cycles.
    // A stretch with fewer than 2 * Window + 1 edges is never split.
    int k = Window;
    while (k + Window < edges.size()) {
        if (change(k) <= Change) {
            ++k;
            continue;
        }
        // One pitch change lifts change() above Change at several edges around the boundary. That
        // whole run gives a single cut, at the edge where the ratio peaks, and k leaves the loop
        // past the run.
        int best = k;
        for (; k + Window < edges.size() && change(k) > Change; ++k) {
            if (change(k) > change(best))
                best = k;
        }
        cuts.append(edges[best]);
    }
    QVector<Stretch> parts;
    qint64 begin = whole.begin;
    // With whole.end as the last cut, the loop below also emits the tail, so the parts cover
    // [whole.begin, whole.end) without gaps. When there are no cuts, the only part is the whole
    // stretch.
    cuts.append(whole.end);
    for (qint64 cut : cuts) {
        Stretch part;
        part.begin = begin;
        part.end = cut;
        part.pitch = pitch(samples, sampleRate, begin, cut);
        parts.append(part);
        begin = cut;
    }
    return parts;
}

} // namespace

QVector<Stretch> tones(const QVector<qint16> &samples, int sampleRate, int minGap)
{
    QVector<Stretch> parts;
    // Each stretch is split on its own, so a cut never falls inside a silence. The parts of all
    // stretches are then joined across silences wherever their pitches match.
    for (const Stretch &stretch : stretches(samples, sampleRate, minGap))
        parts += splitAtPitchChanges(samples, sampleRate, stretch);
    return joinSamePitch(parts, samples, sampleRate);
}

int peak(const QVector<qint16> &samples, qint64 begin, qint64 end)
{
    int largest = 0;
    // The abs is taken on an int, not a qint16, so −32768 gives 32768 without overflow.
    for (qint64 n = qMax<qint64>(begin, 0); n < end && n < samples.size(); ++n)
        largest = qMax(largest, std::abs(int(samples[int(n)])));
    return largest;
}

qint64 longestSilence(const QVector<qint16> &samples, qint64 begin, qint64 end)
{
    qint64 longest = 0;
    qint64 lastSound = -1;
    for (qint64 n = qMax<qint64>(begin, 0); n < end && n < samples.size(); ++n) {
        if (samples[int(n)] == 0)
            continue;
        // Only runs of zeros with sound on both sides count: zeros before the first sound or after
        // the last one in range are ignored. Example: 0 5 0 0 5 0 gives 2; a range with at most
        // one non-zero sample gives 0.
        if (lastSound >= 0)
            longest = qMax(longest, n - lastSound - 1);
        lastSound = n;
    }
    return longest;
}

qint64 firstZeros(const QVector<qint16> &samples, qint64 from)
{
    // n + 1 < size keeps the pair inside the samples. A single 0 as the very last sample is no
    // pair, so the result is then samples.size().
    for (qint64 n = qMax<qint64>(from, 0); n + 1 < samples.size(); ++n) {
        if (samples[int(n)] == 0 && samples[int(n + 1)] == 0)
            return n;
    }
    return samples.size();
}

qint64 lastSound(const QVector<qint16> &samples, qint64 begin, qint64 end)
{
    // Scanning down from the last index in range finds the last sound first. An empty range
    // returns begin − 1 at once.
    for (qint64 n = qMin<qint64>(end, samples.size()) - 1; n >= begin; --n) {
        if (samples[int(n)] != 0)
            return n;
    }
    return begin - 1;
}

bool allZero(const QVector<qint16> &samples)
{
    for (qint16 s : samples) {
        if (s != 0)
            return false;
    }
    return true;
}

QVector<qint16> withoutSilences(const QVector<qint16> &samples, int sampleRate)
{
    // shortest is one millisecond in samples, 48 at 48000 Hz. A run of up to 47 zeros is put back
    // before the next sound; a run of 48 or more is dropped. Zeros after the last sound are never
    // put back, since no sound follows to flush them.
    const int shortest = sampleRate / 1000;
    QVector<qint16> kept;
    kept.reserve(samples.size());
    int zeros = 0;
    for (qint16 value : samples) {
        if (value == 0) {
            ++zeros;
            continue;
        }
        if (zeros < shortest)
            kept.insert(kept.end(), zeros, qint16(0));
        zeros = 0;
        kept.append(value);
    }
    return kept;
}

QVector<Stretch> dropOuts(const QVector<qint16> &samples, int sampleRate)
{
    // ms is one millisecond in samples, at least 1, so a rate below 1000 Hz still looks at one
    // sample on each side.
    const qint64 ms = std::max(sampleRate / 1000, 1);
    // A step's own fade ends under 6 % of full scale, and a rise begins there.
    const int level = 32767 * 6 / 100;
    QVector<Stretch> found;
    const qint64 size = samples.size();
    qint64 n = 0;
    while (n < size) {
        if (samples[int(n)] != 0) {
            ++n;
            continue;
        }
        const qint64 begin = n;
        while (n < size && samples[int(n)] == 0)
            ++n;
        // A run of zeros counts only when sound lies on both sides of it and it lasts at least a
        // millisecond. The millisecond before it and the millisecond after it must each peak above
        // level; a fade or a rise keeps one side below it. peak clamps begin − ms at 0.
        if (begin > 0 && n < size && n - begin >= ms && peak(samples, begin - ms, begin) > level &&
            peak(samples, n, n + ms) > level)
            found.append(Stretch{begin, n, 0});
    }
    return found;
}

QString dropOutsNamed(const QVector<qint16> &samples, int sampleRate)
{
    QStringList named;
    for (const Stretch &silence : dropOuts(samples, sampleRate)) {
        // Example: 1632 zero samples from index 60960 at 48000 Hz read "34.0 ms at 1.270 s".
        named.append(QStringLiteral("%1 ms at %2 s")
                         .arg(silence.length() * 1000.0 / sampleRate, 0, 'f', 1)
                         .arg(double(silence.begin) / sampleRate, 0, 'f', 3));
    }
    if (named.isEmpty())
        return QString();
    return QStringLiteral("; drop-outs of the output: ") + named.join(QStringLiteral(", "));
}

QString onsetsApart(const QVector<qint16> &left, const QVector<qint16> &right, qint64 apart,
                    int sampleRate)
{
    QString text = QStringLiteral("B (right) begins %1 ms after A (left); the test sink's "
                                  "period is %2 ms")
                       .arg(apart * 1000.0 / sampleRate, 0, 'f', 1)
                       .arg(StartPeriodMs);
    // A side is named only when it has drop-outs, so a clean pair gives just the onset sentence.
    // Example: apart 240 at 48000 Hz reads 5.0 ms.
    for (const auto &[side, samples] :
         {std::pair<const char *, const QVector<qint16> *>{"left", &left}, {"right", &right}}) {
        const QString named = dropOutsNamed(*samples, sampleRate);
        if (!named.isEmpty())
            text += QStringLiteral("; %1 side").arg(QLatin1String(side)) + named;
    }
    return text;
}

} // namespace ToneAnalysis
