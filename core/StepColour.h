#pragma once

#include "FrequencyFilter.h"

#include <QString>

// The mark of a frequency row in the library view: whether the limits that are
// switched on let the step through. Duplicates play no part here; a text that
// is not a number reads as 0 and a non-finite value is always dropped, exactly
// as the filter takes them. The view paints Green with black text and
// Red with white text, and paints nothing when visual filters are off.
enum class StepColour
{
    Green,
    Red
};

StepColour stepColour(const QString &frequencyText, const FilterSettings &settings);
