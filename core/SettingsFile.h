#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class QSettings;

// The 21 keys of Settings.ini, in the order they are written; each is named
// as its key in the file. Readers name a key through this, never by its text.
enum class SettingsKey
{
    UseHPF,
    HPFValue,
    UseLPF,
    LPFValue,
    UseSHS,
    OpenFlashDrive,
    ShowOnlyClientsTherapyInList,
    UsingVisualFilters,
    WinSleepOverride,
    startFullScreen,
    ShowRifeTable,
    SampleRate,
    SampleSize,
    Amplitude,
    EncoderMode,
    EncoderKBPS,
    SnapshotDays,
    Prefix,
    AutoIncrementPrefix,
    NotifyDiskUsage,
    DiskSize
};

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
//     if (!SettingsFile::writeDefaultsIfMissing())  // first start: the 21 defaults
//         SettingsFile::loadDefaults(settings);     // in force even on a full disk
//     SettingsFile::load(settings);                 // AppSettings member of the window
// and load() again after the settings dialog closes.
//
// Classes that need other keys read them when they start their work:
//     auto ini = SettingsFile::open();
//     QString prefix = SettingsFile::text(*ini, SettingsKey::Prefix);
// Read through a fresh object like this (or call sync()): a QSettings created
// before the defaults were written does not see them.
//
// Writing (the settings dialog saves every key this way):
//     QString error;
//     if (!SettingsFile::store({{SettingsFile::name(SettingsKey::UseHPF), "true"}}, &error))
// The file is replaced only once its whole new content is on disk, so a full
// disk or any other failed write leaves the previous file as it was.
//
// A damaged or hand-edited file never silences the program: any of the 21
// keys that is missing, whose text cannot be read as its kind of value or
// whose value lies outside its range (see keys() and isReadable) reads as its
// default, not as false or 0, and load() writes the corrected keys back.
// Every reader of these keys goes through the typed reads below, so each one
// sees the same value.
class SettingsFile
{
public:
    // How the text of a key is read.
    enum class Kind
    {
        Boolean, // any text but empty, "0" and "false" (any case) is true
        Decimal, // a finite decimal number with "." as separator
        Whole,   // a whole number
        Text     // any text
    };
    // One of the 21 keys: its name in the file, kind, default text and, for
    // numbers, the values it can hold (both ends included).
    struct Key
    {
        SettingsKey id;
        const char *name;
        Kind kind;
        const char *defaultText;
        double minimum;
        double maximum;
    };

    static QString path();
    static bool exists();

    // The 21 keys in the order they are written.
    static const QVector<Key> &keys();
    static const Key &key(SettingsKey id);
    // The entry of the key with this name; nullptr for a key not of the 21.
    static const Key *key(const QString &name);
    // The key's name in the file.
    static QString name(SettingsKey id);

    // The 21 keys and their default texts, in the order they are written.
    static const QList<QPair<QString, QString>> &defaults();
    static QString defaultText(SettingsKey id);
    // By name: a null text for a key not of the 21.
    static QString defaultText(const QString &key);
    // Whether text is a value the key can hold: for booleans any non-empty
    // text; for numbers a number of the key's kind within its range; for
    // Prefix any text.
    static bool isReadable(SettingsKey id, const QString &text);
    // By name: keys other than the 21 accept any text.
    static bool isReadable(const QString &key, const QString &text);

    // When Settings.ini does not exist, creates the program folder if needed and
    // writes the defaults, in order, to the file; the file is complete on disk
    // when this returns, or not there at all. Does nothing when the file exists.
    // Returns whether the file exists afterwards.
    static bool writeDefaultsIfMissing();
    // The same with other texts for the keys (the settings dialog's own
    // defaults): writes `values` in their order when the file is missing,
    // completely or not at all.
    static bool writeIfMissing(const QList<QPair<QString, QString>> &values);

    // When Settings.ini exists, reads the main window's keys into settings and
    // returns true; keys that are missing or cannot be read are written back
    // with their defaults first (repair()). Otherwise leaves settings as they
    // are and returns false.
    static bool load(AppSettings &settings);
    // The main window's values as the 21 defaults give them.
    static void loadDefaults(AppSettings &settings);

    // Writes the defaults of the keys (of the 21) that are missing from the
    // file or cannot be read, keeping every other key and value. Returns
    // whether the file holds readable values for all 21 afterwards; a failed
    // write is also written to the log and leaves the file as it was.
    static bool repair(QString *error = nullptr);

    // Sets these keys of group "Settings" to these texts, keeping every other
    // key the file holds, and replaces the file at once when the new content
    // is complete on disk. On failure the file is as it was and error says why.
    static bool store(const QList<QPair<QString, QString>> &values, QString *error = nullptr);

    // A settings object over Settings.ini in INI format, group "Settings" open.
    static std::unique_ptr<QSettings> open();

    // Typed reads of one of the 21 keys of an open settings object (group as
    // opened). A key that is missing, cannot be read or lies outside its
    // range gives its default.
    // boolean: true unless the text is empty, "0" or "false" (any case);
    // numbers: decimal with "." as separator, 0 when not a number.
    static QString text(const QSettings &ini, SettingsKey id);
    static bool boolean(const QSettings &ini, SettingsKey id);
    static int whole(const QSettings &ini, SettingsKey id);
    static double decimal(const QSettings &ini, SettingsKey id);
    // The same by name, for the keys outside the 21 that a feature reads when
    // the file has them (an update server, a mail host): a missing one gives
    // an empty text, false or 0. The name of one of the 21 reads as above.
    static QString text(const QSettings &ini, const QString &key);
    static bool boolean(const QSettings &ini, const QString &key);
    static int whole(const QSettings &ini, const QString &key);
    static double decimal(const QSettings &ini, const QString &key);

    // The same conversions on a stored text.
    static bool toBoolean(const QString &text);
    static int toWhole(const QString &text);
    static double toDecimal(const QString &text);
};
