#include "SettingsFile.h"

#include "ProgramFolder.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QString Group = QStringLiteral("Settings");

using Kind = SettingsFile::Kind;

// Frequency limits are also read as whole numbers (the export and the queue
// dialog), so they stay within what an int holds.
constexpr double MaxHertz = std::numeric_limits<int>::max();

// The 21 keys in the order they are written, with their kinds, defaults and
// the values they can hold. A value outside its range would silence playback
// (Amplitude below 0), drop every step (a negative limit), make an empty
// export (SampleRate 0) or select no item in the settings dialog.
constexpr SettingsFile::Key Keys[] = {
    {SettingsKey::UseHPF, "UseHPF", Kind::Boolean, "true", 0, 0},
    {SettingsKey::HPFValue, "HPFValue", Kind::Decimal, "20000", 0, MaxHertz},
    {SettingsKey::UseLPF, "UseLPF", Kind::Boolean, "true", 0, 0},
    {SettingsKey::LPFValue, "LPFValue", Kind::Decimal, "20", 0, MaxHertz},
    {SettingsKey::UseSHS, "UseSHS", Kind::Boolean, "true", 0, 0},
    {SettingsKey::OpenFlashDrive, "OpenFlashDrive", Kind::Boolean, "true", 0, 0},
    {SettingsKey::ShowOnlyClientsTherapyInList, "ShowOnlyClientsTherapyInList", Kind::Boolean,
     "true", 0, 0},
    {SettingsKey::UsingVisualFilters, "UsingVisualFilters", Kind::Boolean, "true", 0, 0},
    {SettingsKey::WinSleepOverride, "WinSleepOverride", Kind::Boolean, "true", 0, 0},
    {SettingsKey::startFullScreen, "startFullScreen", Kind::Boolean, "true", 0, 0},
    {SettingsKey::ShowRifeTable, "ShowRifeTable", Kind::Boolean, "true", 0, 0},
    {SettingsKey::SampleRate, "SampleRate", Kind::Whole, "44100", 8000, 384000},
    // Playback and export are 16-bit.
    {SettingsKey::SampleSize, "SampleSize", Kind::Whole, "16", 16, 16},
    {SettingsKey::Amplitude, "Amplitude", Kind::Whole, "100", 0, 100},
    // The encoder mode's two items, and the bit rates the encoder can write.
    {SettingsKey::EncoderMode, "EncoderMode", Kind::Whole, "1", 0, 1},
    {SettingsKey::EncoderKBPS, "EncoderKBPS", Kind::Whole, "256", 8, 320},
    // A bad value must never delete every snapshot; the dialog stores up to
    // 999 as typed.
    {SettingsKey::SnapshotDays, "SnapshotDays", Kind::Whole, "15", 1, 999},
    {SettingsKey::Prefix, "Prefix", Kind::Text, "C", 0, 0},
    {SettingsKey::AutoIncrementPrefix, "AutoIncrementPrefix", Kind::Boolean, "true", 0, 0},
    {SettingsKey::NotifyDiskUsage, "NotifyDiskUsage", Kind::Boolean, "true", 0, 0},
    // The seven thresholds of the dialog.
    {SettingsKey::DiskSize, "DiskSize", Kind::Whole, "3", 0, 6},
};

// A key's entry is found by its position, so the table follows the enum.
constexpr bool followsTheEnum()
{
    int position = 0;
    for (const SettingsFile::Key &key : Keys) {
        if (key.id != SettingsKey(position++))
            return false;
    }
    return position == int(SettingsKey::DiskSize) + 1;
}
static_assert(followsTheEnum(), "Keys must list every SettingsKey in its order");

// The stored text of a key as written (a text with commas comes back whole);
// present is false when the file does not have the key.
QString storedText(const QSettings &ini, const QString &key, bool *present)
{
    const QVariant value = ini.value(key);
    *present = value.isValid();
    // The INI reader turns a text with commas into a list; give it back whole.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Fills the main window's values from the texts of their keys.
template <class TextOf> void fill(AppSettings &settings, TextOf textOf)
{
    const auto flag = [&](SettingsKey key) { return SettingsFile::toBoolean(textOf(key)); };
    const auto number = [&](SettingsKey key) { return SettingsFile::toWhole(textOf(key)); };
    const auto decimal = [&](SettingsKey key) { return SettingsFile::toDecimal(textOf(key)); };
    settings.UseHPF = flag(SettingsKey::UseHPF);
    settings.HPFValue = decimal(SettingsKey::HPFValue);
    settings.UseLPF = flag(SettingsKey::UseLPF);
    settings.LPFValue = decimal(SettingsKey::LPFValue);
    settings.UseSHS = flag(SettingsKey::UseSHS);
    settings.UsingVisualFilters = flag(SettingsKey::UsingVisualFilters);
    settings.WinSleepOverride = flag(SettingsKey::WinSleepOverride);
    settings.startFullScreen = flag(SettingsKey::startFullScreen);
    settings.ShowRifeTable = flag(SettingsKey::ShowRifeTable);
    settings.SnapshotDays = number(SettingsKey::SnapshotDays);
    settings.Amplitude = number(SettingsKey::Amplitude);
    settings.NotifyDiskUsage = flag(SettingsKey::NotifyDiskUsage);
    settings.DiskSize = qint16(number(SettingsKey::DiskSize));
}

// Keys and values the way the INI reader of QSettings reads them back. Plain
// texts are written as they are (so the file stays easy to read); anything
// else is quoted, with escapes for quotes, backslashes, control characters
// and every character outside ASCII.
QString iniKey(const QString &key)
{
    QString out;
    for (const QChar c : key) {
        const ushort u = c.unicode();
        if (u == '/')
            out += QLatin1Char('\\');
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                 u == '_' || u == '-' || u == '.')
            out += c;
        else if (u <= 0xff)
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

bool isPlain(const QString &value)
{
    for (const QChar c : value) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || QStringLiteral("_.:/?=&%+~-").contains(c);
        if (!plain)
            return false;
    }
    return true;
}

QString iniValue(const QString &value)
{
    if (isPlain(value))
        return value;
    // A leading "@" marks a typed value for the reader; "@@" is a plain "@".
    QString out = value.startsWith(QLatin1Char('@')) ? QStringLiteral("\"@") : QStringLiteral("\"");
    bool escapedHex = false;
    for (const QChar c : value) {
        const ushort u = c.unicode();
        // A hex escape runs on over hex digits, so one that follows is escaped too.
        const bool hexDigit =
            (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        const bool wasEscapedHex = escapedHex;
        escapedHex = false;
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QStringLiteral("\\n");
        } else if (u == '\t') {
            out += QStringLiteral("\\t");
        } else if (u == '\r') {
            out += QStringLiteral("\\r");
        } else if (u < 0x20 || u > 0x7e || (wasEscapedHex && hexDigit)) {
            out += QStringLiteral("\\x") + QString::number(u, 16);
            escapedHex = true;
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Writes the groups as the whole new Settings.ini. The file is replaced only
// when every byte reached the disk: QSaveFile alone would put an empty file
// in place when its buffered data could not be written.
bool replaceFile(const QList<QPair<QString, QList<QPair<QString, QString>>>> &groups,
                 QString *error)
{
    QString text;
    for (const auto &group : groups) {
        text += QLatin1Char('[') + iniKey(group.first) + QStringLiteral("]\n");
        for (const auto &key : group.second)
            text += iniKey(key.first) + QLatin1Char('=') + iniValue(key.second) + QLatin1Char('\n');
    }
    const QByteArray bytes = text.toLatin1(); // pure ASCII: the rest is escaped
    QSaveFile file(ProgramFolder::settingsPath());
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace

QString SettingsFile::path()
{
    return ProgramFolder::settingsPath();
}

bool SettingsFile::exists()
{
    return QFileInfo::exists(path());
}

const QVector<SettingsFile::Key> &SettingsFile::keys()
{
    static const QVector<Key> table(std::begin(Keys), std::end(Keys));
    return table;
}

const SettingsFile::Key &SettingsFile::key(SettingsKey id)
{
    return Keys[int(id)];
}

const SettingsFile::Key *SettingsFile::key(const QString &name)
{
    for (const Key &entry : Keys) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

const QList<QPair<QString, QString>> &SettingsFile::defaults()
{
    static const QList<QPair<QString, QString>> keys = [] {
        QList<QPair<QString, QString>> list;
        for (const Key &key : Keys)
            list.append({QLatin1String(key.name), QLatin1String(key.defaultText)});
        return list;
    }();
    return keys;
}

QString SettingsFile::name(SettingsKey id)
{
    return QLatin1String(key(id).name);
}

QString SettingsFile::defaultText(SettingsKey id)
{
    return QLatin1String(key(id).defaultText);
}

QString SettingsFile::defaultText(const QString &name)
{
    const Key *entry = key(name);
    return entry ? defaultText(entry->id) : QString();
}

bool SettingsFile::isReadable(const QString &name, const QString &text)
{
    const Key *entry = key(name);
    return !entry || isReadable(entry->id, text);
}

bool SettingsFile::isReadable(SettingsKey id, const QString &text)
{
    const Key &entry = key(id);
    bool ok = false;
    double value = 0;
    switch (entry.kind) {
    case Kind::Boolean:
        // Every spelling counts, but an empty text is what a cut-off line leaves.
        return !text.isEmpty();
    case Kind::Text:
        return true;
    case Kind::Decimal:
        value = text.toDouble(&ok);
        ok = ok && std::isfinite(value);
        break;
    case Kind::Whole:
        value = text.toInt(&ok);
        break;
    }
    return ok && value >= entry.minimum && value <= entry.maximum;
}

bool SettingsFile::writeDefaultsIfMissing()
{
    return writeIfMissing(defaults());
}

bool SettingsFile::writeIfMissing(const QList<QPair<QString, QString>> &values)
{
    if (exists())
        return true;
    QDir().mkpath(ProgramFolder::path());
    return replaceFile({{Group, values}}, nullptr);
}

bool SettingsFile::load(AppSettings &settings)
{
    if (!exists())
        return false;
    repair();
    const auto ini = open();
    fill(settings, [&ini](SettingsKey key) { return text(*ini, key); });
    return true;
}

void SettingsFile::loadDefaults(AppSettings &settings)
{
    fill(settings, [](SettingsKey key) { return defaultText(key); });
}

bool SettingsFile::repair(QString *error)
{
    QList<QPair<QString, QString>> corrections;
    {
        const auto ini = open();
        for (const auto &key : defaults()) {
            bool present = false;
            const QString stored = storedText(*ini, key.first, &present);
            if (!present || !isReadable(key.first, stored))
                corrections.append(key);
        }
    }
    if (corrections.isEmpty())
        return true;
    QString reason;
    if (store(corrections, &reason))
        return true;
    qWarning().noquote()
        << QStringLiteral("The settings file %1 could not be corrected: %2").arg(path(), reason);
    if (error)
        *error = reason;
    return false;
}

bool SettingsFile::store(const QList<QPair<QString, QString>> &values, QString *error)
{
    const QString target = path();
    if (QFileInfo(target).isDir()) {
        if (error)
            *error = QStringLiteral("A folder has the name %1.").arg(target);
        return false;
    }
    QDir().mkpath(ProgramFolder::path());

    // Every key the file holds now, by group, with the new values over them.
    QMap<QString, QMap<QString, QString>> stored;
    {
        const QSettings current(target, QSettings::IniFormat);
        for (const QString &key : current.allKeys()) {
            const int slash = key.indexOf(QLatin1Char('/'));
            const QString group = slash < 0 ? QStringLiteral("General") : key.left(slash);
            bool present = false;
            stored[group][key.mid(slash + 1)] = storedText(current, key, &present);
        }
    }
    for (const auto &value : values)
        stored[Group][value.first] = value.second;

    // The program's group first, its 21 keys in their usual order.
    QList<QPair<QString, QList<QPair<QString, QString>>>> groups;
    QList<QPair<QString, QString>> main;
    QMap<QString, QString> rest = stored.take(Group);
    for (const auto &key : defaults()) {
        if (rest.contains(key.first))
            main.append({key.first, rest.take(key.first)});
    }
    for (auto key = rest.cbegin(); key != rest.cend(); ++key)
        main.append({key.key(), key.value()});
    groups.append({Group, main});
    for (auto group = stored.cbegin(); group != stored.cend(); ++group) {
        QList<QPair<QString, QString>> keys;
        for (auto key = group->cbegin(); key != group->cend(); ++key)
            keys.append({key.key(), key.value()});
        groups.append({group.key(), keys});
    }
    return replaceFile(groups, error);
}

std::unique_ptr<QSettings> SettingsFile::open()
{
    auto ini = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    ini->beginGroup(Group);
    return ini;
}

QString SettingsFile::text(const QSettings &ini, SettingsKey id)
{
    bool present = false;
    const QString stored = storedText(ini, name(id), &present);
    return present && isReadable(id, stored) ? stored : defaultText(id);
}

bool SettingsFile::boolean(const QSettings &ini, SettingsKey id)
{
    return toBoolean(text(ini, id));
}

int SettingsFile::whole(const QSettings &ini, SettingsKey id)
{
    return toWhole(text(ini, id));
}

double SettingsFile::decimal(const QSettings &ini, SettingsKey id)
{
    return toDecimal(text(ini, id));
}

QString SettingsFile::text(const QSettings &ini, const QString &key)
{
    if (const Key *entry = SettingsFile::key(key))
        return text(ini, entry->id);
    bool present = false;
    return storedText(ini, key, &present);
}

bool SettingsFile::boolean(const QSettings &ini, const QString &key)
{
    return toBoolean(text(ini, key));
}

int SettingsFile::whole(const QSettings &ini, const QString &key)
{
    return toWhole(text(ini, key));
}

double SettingsFile::decimal(const QSettings &ini, const QString &key)
{
    return toDecimal(text(ini, key));
}

bool SettingsFile::toBoolean(const QString &text)
{
    return !(text.isEmpty() || text == QLatin1String("0") ||
             text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int SettingsFile::toWhole(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

double SettingsFile::toDecimal(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "nan" and "inf" parse, but no frequency limit can be one.
    return ok && std::isfinite(value) ? value : 0;
}
