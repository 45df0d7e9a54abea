/*
 * Reads the export dialog's values from Settings.ini in one pass and formats the encoder mode and
 * bit rate for display.
 */
#include "ExportSettings.h"

#include "SettingsFile.h"

#include <QSettings>

ExportSettings ExportSettings::read()
{
    ExportSettings settings;
    if (!SettingsFile::exists())
        return settings;
    const auto ini = SettingsFile::open();
    settings.found = true;
    settings.filter = FilterSettings::read(*ini, FilterSettings::LimitForm::WholeNumber);
    settings.sampleRate = SettingsFile::text(*ini, SettingsKey::SampleRate);
    settings.sampleSize = SettingsFile::text(*ini, SettingsKey::SampleSize);
    settings.encoderKbps = SettingsFile::text(*ini, SettingsKey::EncoderKBPS);
    // Any EncoderMode value other than 1 selects "-h", so once the file is found the switch is
    // never the initial "0".
    settings.encoderSwitch = SettingsFile::whole(*ini, SettingsKey::EncoderMode) == 1
                                 ? QStringLiteral("-f")
                                 : QStringLiteral("-h");
    return settings;
}

QString ExportSettings::modeLabel() const
{
    // Without the file the label is empty, rather than "Best @ 256 kbps" from the initial values.
    if (!found)
        return QString();
    return (fastMode() ? QStringLiteral("Fast @ ") : QStringLiteral("Best @ ")) + encoderKbps +
           QStringLiteral(" kbps");
}
