#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The values of Settings.ini that the main window works with, named after
// their keys. The member initialisers are the values in force before the file
// was ever read (and kept when it cannot be found).
struct AppSettings
{
    bool UseHPF = false;
    double HPFValue = 0;
    bool UseLPF = false;
    double LPFValue = 0;
    bool UseSHS = false;
    bool UsingVisualFilters = false;
    bool WinSleepOverride = false;
    bool startFullScreen = false;
    bool ShowRifeTable = false;
    int SnapshotDays = 15;
    int Amplitude = 100;
    bool NotifyDiskUsage = true;
    qint16 DiskSize = 3;
};

// Settings.ini in the program folder: INI format, group "Settings", every
// value stored as text and booleans as "true" / "false".
//
// Start-up:
//     SettingsFile::writeDefaultsIfMissing();   // first start: the 21 defaults
//     SettingsFile::load(settings);             // AppSettings member of the window
// and load() again after the settings dialog closes.
//
// Classes that need other keys read them when they start their work:
//     auto ini = SettingsFile::open();
//     QString prefix = SettingsFile::text(*ini, "Prefix");
// Read through a fresh object like this (or call sync()): a QSettings created
// before the defaults were written does not see them.
class SettingsFile
{
public:
    static QString path();
    static bool exists();

    // The 21 keys and their default texts, in the order they are written.
    static const QList<QPair<QString, QString>> &defaults();

    // When Settings.ini does not exist, creates the program folder if needed and
    // writes the defaults, in order, to the file; the file is complete on disk
    // when this returns. Does nothing when the file exists. Returns whether the
    // file exists afterwards.
    static bool writeDefaultsIfMissing();
    // The same with other texts for the keys (the settings dialog's own
    // defaults): writes `values` in their order when the file is missing.
    static bool writeIfMissing(const QList<QPair<QString, QString>> &values);

    // Writes `values` over the same keys of the existing file and flushes it to
    // disk; keys not named keep their values. Returns false, with the reason
    // in `error`, when the file could not be written (the old file stays).
    static bool store(const QList<QPair<QString, QString>> &values, QString *error);

    // When Settings.ini exists, reads the main window's keys into settings and
    // returns true. Otherwise leaves settings as they are and returns false.
    // A missing key or a text that does not parse gives false / 0 / empty for
    // that value, except SnapshotDays, which reads as 15 unless it is a whole
    // number from 1 to 100 (a bad value must never delete every snapshot).
    static bool load(AppSettings &settings);

    // A settings object over Settings.ini in INI format, group "Settings" open.
    static std::unique_ptr<QSettings> open();

    // Typed reads of one key of an open settings object (group as opened).
    // boolean: true unless the text is empty, "0" or "false" (any case);
    // numbers: decimal with "." as separator, 0 when missing or not a number.
    static QString text(const QSettings &ini, const QString &key);
    static bool boolean(const QSettings &ini, const QString &key);
    static int whole(const QSettings &ini, const QString &key);
    static double decimal(const QSettings &ini, const QString &key);

    // The same conversions on a stored text.
    static bool toBoolean(const QString &text);
    static int toWhole(const QString &text);
    static double toDecimal(const QString &text);

    static constexpr int DefaultSnapshotDays = 15;
};
