/*
 * Builds a filter from the settings and marks the frequency Green only when its verdict is Kept.
 */
#include "StepColour.h"

StepColour stepColour(const QString &frequencyText, const FilterSettings &settings)
{
    const FrequencyFilter filter(settings);
    return filter.rangeVerdict(FrequencyFilter::frequencyValue(frequencyText)) ==
                   FrequencyFilter::Verdict::Kept
               ? StepColour::Green
               : StepColour::Red;
}
