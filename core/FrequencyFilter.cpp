/*
 * Builds the filter's switches and limits from the loaded settings or from a settings group, then
 * applies them to steps one at a time. offer runs the range test first and the duplicate test only
 * after it. It appends kept entries to the list and counts dropped ones. takeSteps hands the list
 * out for the next compilation while the counts keep adding up until clear.
 */
#include "FrequencyFilter.h"

#include "SettingsFile.h"

#include <QSettings>

#include <cmath>

FilterSettings FilterSettings::from(const AppSettings &settings)
{
    FilterSettings s;
    s.useHPF = settings.UseHPF;
    s.hpfValue = settings.HPFValue;
    s.useLPF = settings.UseLPF;
    s.lpfValue = settings.LPFValue;
    s.useSHS = settings.UseSHS;
    return s;
}

FilterSettings FilterSettings::read(const QSettings &settings, LimitForm form)
{
    FilterSettings s;
    s.useHPF = SettingsFile::boolean(settings, SettingsKey::UseHPF);
    s.hpfValue = limitFromText(SettingsFile::text(settings, SettingsKey::HPFValue), form);
    s.useLPF = SettingsFile::boolean(settings, SettingsKey::UseLPF);
    s.lpfValue = limitFromText(SettingsFile::text(settings, SettingsKey::LPFValue), form);
    s.useSHS = SettingsFile::boolean(settings, SettingsKey::UseSHS);
    return s;
}

// The two readers can disagree on the same text: "20.5" gives 20.5 as a decimal but 0 as a whole
// number.
double FilterSettings::limitFromText(const QString &text, LimitForm form)
{
    return form == LimitForm::WholeNumber ? SettingsFile::toWhole(text)
                                          : SettingsFile::toDecimal(text);
}

FrequencyFilter::FrequencyFilter(const FilterSettings &settings) : limits(settings) {}

FrequencyFilter::Verdict FrequencyFilter::rangeVerdict(double frequency) const
{
    // NaN compares false with 0, so it lands on UnderRange together with -inf.
    if (!std::isfinite(frequency))
        return frequency > 0 ? Verdict::OverRange : Verdict::UnderRange;
    // Example: with HPF on at 20000 and LPF on at 20, the values 20000 and 20 are kept, 20000.5 is
    // OverRange and 19.9 is UnderRange.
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
    // Without UseSHS nothing enters seen, so switching the test off costs no memory and repeated
    // texts are all appended.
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
    // seen must empty together with the list; otherwise a step of the next list would be dropped
    // as a duplicate of one already taken out.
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
    // Any other failure, such as "abc" or an empty text, gives 0.
    if (ok)
        return value;
    // toDouble reports an overflow ("1e400") as a failure with an infinite value.
    return std::isinf(value) ? value : 0;
}
