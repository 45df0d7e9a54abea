#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QSettings;
struct AppSettings;

// The switches and limits of the frequency filter. The main window reads the
// limits from the settings file as decimal numbers, the queue and export
// dialogs as whole numbers; both end up here as doubles for the comparison.
struct FilterSettings
{
    enum class LimitForm
    {
        Decimal,    // "20.5" reads as 20.5
        WholeNumber // "20.5" reads as 0
    };

    bool useHPF = false;
    double hpfValue = 0; // upper limit in Hz
    bool useLPF = false;
    double lpfValue = 0; // lower limit in Hz
    bool useSHS = false; // drop a step whose text is already in the list

    // The main window's values, loaded by SettingsFile::load (decimal limits).
    static FilterSettings from(const AppSettings &settings);
    // Reads UseHPF, HPFValue, UseLPF, LPFValue and UseSHS from the group that
    // is open in settings (SettingsFile::open() opens "Settings"), with the
    // settings file's own conversions. A missing key reads as its default.
    static FilterSettings read(const QSettings &settings, LimitForm form);
    // A limit's text as the given reader takes it; text that does not parse is 0.
    static double limitFromText(const QString &text, LimitForm form);
};

// How many steps a compilation dropped, by cause.
struct FilterCounts
{
    int overRange = 0;
    int underRange = 0;
    int duplicates = 0;
};

// The rule every compilation applies to every step: the range test against the
// limits that are switched on, then (with UseSHS) the duplicate test against
// the list built so far. Holds that list, a set of its texts beside it so the
// duplicate test costs the same however long the list grows, and the counts.
class FrequencyFilter
{
public:
    enum class Verdict
    {
        Kept,
        OverRange,
        UnderRange,
        Duplicate
    };

    explicit FrequencyFilter(const FilterSettings &settings = FilterSettings());

    const FilterSettings &settings() const { return limits; }

    // What the limits alone say about a frequency. A frequency equal to a limit
    // passes. A value that is not finite is never a playable tone, so it is
    // out of range whatever the switches: +inf over, nan and -inf under.
    Verdict rangeVerdict(double frequency) const;

    // Tests one step (its frequency and its whole entry text): appends the
    // entry when it is kept, otherwise adds 1 to the count of the cause.
    Verdict offer(double frequency, const QString &entry);

    const QStringList &steps() const { return list; }
    // Moves the list out; later offers start from an empty list. Counts stay.
    QStringList takeSteps();
    const FilterCounts &counts() const { return dropped; }

    // Empties the list and sets the counts to 0; the settings stay.
    void clear();

    // A frequency text as a number: text that is not a number reads as 0; a
    // number too large for a double reads as infinite (and so out of range).
    static double frequencyValue(const QString &text);

private:
    FilterSettings limits;
    QStringList list;
    QSet<QString> seen; // the texts of list, filled only while UseSHS is on
    FilterCounts dropped;
};
