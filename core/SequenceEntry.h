#pragma once

#include <QString>

// One step of a compiled step list: the frequency text, ":" and the run-time
// text, e.g. "727.5:180000" (hertz, then milliseconds).
struct SequenceEntry
{
    float frequency = 0.0f; // 0 when the text before ":" is no number
    int runTime = 0;        // milliseconds; 0 when the text after ":" is no number

    // Splits at ":" keeping empty parts. The frequency is read as a
    // single-precision number with "." as decimal separator, the run time as a
    // decimal integer. An entry without ":" has a run time of 0.
    static SequenceEntry parse(const QString &entry);

    // The frequency as the channel panel shows it: up to 6 significant digits
    // and " Hz" ("727.5 Hz", "1e+06 Hz").
    static QString frequencyText(float frequency);
};
