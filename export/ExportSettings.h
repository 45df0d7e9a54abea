#pragma once

#include "FrequencyFilter.h"

#include <QString>

// What the export dialog reads from Settings.ini when it opens. Without the
// file every value stays as initialised here: the filter off, the labels
// pending and the encoder switch "0" (no switch at all on the encoder's
// command line).
struct ExportSettings
{
    bool found = false;
    // The limits as whole numbers: "20.5" reads as 0.
    FilterSettings filter;
    QString sampleRate; // display only; the generator reads the rate itself
    QString sampleSize;
    QString encoderSwitch = QStringLiteral("0"); // "-f" (EncoderMode 1) or "-h"
    QString encoderKbps = QStringLiteral("256");

    static ExportSettings read();

    bool fastMode() const { return encoderSwitch == QLatin1String("-f"); }
    // "Fast @ 256 kbps" or "Best @ 256 kbps"; empty before the file was read.
    QString modeLabel() const;
};
