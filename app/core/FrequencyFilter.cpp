/*
 * Filters frequency steps by an upper and a lower limit, with optional duplicate removal, reading
 * the switches and limits from QSettings keys. FilterSettings::read builds the limits and parses
 * each one as a whole number or a decimal, by form. FrequencyFilter::offer classifies each step
 * through rangeVerdict, counts each drop by its reason, and appends kept entries to list.
 * takeSteps hands over the list and empties the duplicate set but keeps the counts; clear resets
 * all three.
 */
#include "FrequencyFilter.h"

#include <QSettings>
#include <QVariant>

#include <cmath>

namespace {

bool readSwitch(const QSettings &settings, const char *key)
{
    // QVariant's text-to-bool: anything but "", "0" and "false" (any case) is true.
    return settings.value(QLatin1String(key)).toBool();
}

QString readText(const QSettings &settings, const char *key)
{
    return settings.value(QLatin1String(key)).toString();
}

} // namespace

FilterSettings FilterSettings::read(const QSettings &settings, LimitForm form)
{
    FilterSettings s;
    s.useHPF = readSwitch(settings, "UseHPF");
    s.hpfValue = limitFromText(readText(settings, "HPFValue"), form);
    s.useLPF = readSwitch(settings, "UseLPF");
    s.lpfValue = limitFromText(readText(settings, "LPFValue"), form);
    s.useSHS = readSwitch(settings, "UseSHS");
    return s;
}

double FilterSettings::limitFromText(const QString &text, LimitForm form)
{
    bool ok = false;
    // Text that cannot be parsed gives 0 in both forms; in the WholeNumber form "12.5" fails toInt
    // and gives 0, while the decimal form gives 12.5.
    if (form == LimitForm::WholeNumber) {
        const int value = text.toInt(&ok);
        return ok ? value : 0;
    }
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

FrequencyFilter::FrequencyFilter(const FilterSettings &settings) : limits(settings) {}

FrequencyFilter::Verdict FrequencyFilter::rangeVerdict(double frequency) const
{
    // Non-finite values bypass the switches: +infinity is over range and -infinity under range
    // even with no limit on; NaN is not > 0, so it counts as under range.
    if (!std::isfinite(frequency))
        return frequency > 0 ? Verdict::OverRange : Verdict::UnderRange;
    // The upper limit is tested first, so when both limits are on and hpfValue 100 lies below
    // lpfValue 200, a frequency of 150 counts as over range.
    if (limits.useHPF && frequency > limits.hpfValue)
        return Verdict::OverRange;
    if (limits.useLPF && frequency < limits.lpfValue)
        return Verdict::UnderRange;
    return Verdict::Kept;
}

FrequencyFilter::Verdict FrequencyFilter::offer(double frequency, const QString &entry)
{
    const Verdict range = rangeVerdict(frequency);
    if (range == Verdict::OverRange) {
        ++dropped.overRange;
        return range;
    }
    if (range == Verdict::UnderRange) {
        ++dropped.underRange;
        return range;
    }
    if (limits.useSHS) {
        // The set holds exactly the texts of the list, so this is the same
        // whole-text comparison as a scan of the list.
        if (seen.contains(entry)) {
            ++dropped.duplicates;
            return Verdict::Duplicate;
        }
        seen.insert(entry);
    }
    list.append(entry);
    return Verdict::Kept;
}

QStringList FrequencyFilter::takeSteps()
{
    QStringList taken;
    taken.swap(list);
    seen.clear();
    return taken;
}

void FrequencyFilter::clear()
{
    list.clear();
    seen.clear();
    dropped = FilterCounts();
}

double FrequencyFilter::frequencyValue(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        return value;
    // toDouble reports an overflow ("1e400") as a failure with an infinite value.
    return std::isinf(value) ? value : 0;
}
