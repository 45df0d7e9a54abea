#include "SettingsFile.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

const QString Group = QStringLiteral("Settings");

} // namespace

QString SettingsFile::path()
{
    return ProgramFolder::settingsPath();
}

bool SettingsFile::exists()
{
    return QFileInfo::exists(path());
}

const QList<QPair<QString, QString>> &SettingsFile::defaults()
{
    static const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("UseHPF"), QStringLiteral("true")},
        {QStringLiteral("HPFValue"), QStringLiteral("20000")},
        {QStringLiteral("UseLPF"), QStringLiteral("true")},
        {QStringLiteral("LPFValue"), QStringLiteral("20")},
        {QStringLiteral("UseSHS"), QStringLiteral("true")},
        {QStringLiteral("OpenFlashDrive"), QStringLiteral("true")},
        {QStringLiteral("ShowOnlyClientsTherapyInList"), QStringLiteral("true")},
        {QStringLiteral("UsingVisualFilters"), QStringLiteral("true")},
        {QStringLiteral("WinSleepOverride"), QStringLiteral("true")},
        {QStringLiteral("startFullScreen"), QStringLiteral("true")},
        {QStringLiteral("ShowRifeTable"), QStringLiteral("true")},
        {QStringLiteral("SampleRate"), QStringLiteral("44100")},
        {QStringLiteral("SampleSize"), QStringLiteral("16")},
        {QStringLiteral("Amplitude"), QStringLiteral("100")},
        {QStringLiteral("EncoderMode"), QStringLiteral("1")},
        {QStringLiteral("EncoderKBPS"), QStringLiteral("256")},
        {QStringLiteral("SnapshotDays"), QStringLiteral("15")},
        {QStringLiteral("Prefix"), QStringLiteral("C")},
        {QStringLiteral("AutoIncrementPrefix"), QStringLiteral("true")},
        {QStringLiteral("NotifyDiskUsage"), QStringLiteral("true")},
        {QStringLiteral("DiskSize"), QStringLiteral("3")},
    };
    return keys;
}

bool SettingsFile::writeDefaultsIfMissing()
{
    return writeIfMissing(defaults());
}

bool SettingsFile::writeIfMissing(const QList<QPair<QString, QString>> &values)
{
    if (exists())
        return true;
    // Written as text rather than through QSettings, which would sort the keys
    // and keep them in memory until some later sync. The save file replaces the
    // target only once everything is written, so a crash leaves no half file.
    QDir().mkpath(ProgramFolder::path());
    QString content = QLatin1Char('[') + Group + QStringLiteral("]\n");
    for (const auto &key : values)
        content += key.first + QLatin1Char('=') + key.second + QLatin1Char('\n');
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(content.toUtf8());
    return file.commit();
}

bool SettingsFile::load(AppSettings &settings)
{
    if (!exists())
        return false;
    const auto ini = open();
    settings.UseHPF = boolean(*ini, QStringLiteral("UseHPF"));
    settings.HPFValue = decimal(*ini, QStringLiteral("HPFValue"));
    settings.UseLPF = boolean(*ini, QStringLiteral("UseLPF"));
    settings.LPFValue = decimal(*ini, QStringLiteral("LPFValue"));
    settings.UseSHS = boolean(*ini, QStringLiteral("UseSHS"));
    settings.UsingVisualFilters = boolean(*ini, QStringLiteral("UsingVisualFilters"));
    settings.WinSleepOverride = boolean(*ini, QStringLiteral("WinSleepOverride"));
    settings.startFullScreen = boolean(*ini, QStringLiteral("startFullScreen"));
    settings.ShowRifeTable = boolean(*ini, QStringLiteral("ShowRifeTable"));
    const int days = whole(*ini, QStringLiteral("SnapshotDays"));
    settings.SnapshotDays = days >= 1 && days <= 100 ? days : DefaultSnapshotDays;
    settings.Amplitude = whole(*ini, QStringLiteral("Amplitude"));
    settings.NotifyDiskUsage = boolean(*ini, QStringLiteral("NotifyDiskUsage"));
    // A number too large for 16 bits is no valid index; 0 gives the same
    // (smallest) limit as any other unknown index, where truncation could
    // turn it into a valid one.
    const int diskSize = whole(*ini, QStringLiteral("DiskSize"));
    settings.DiskSize = diskSize >= std::numeric_limits<qint16>::min() &&
                                diskSize <= std::numeric_limits<qint16>::max()
                            ? qint16(diskSize)
                            : qint16(0);
    return true;
}

bool SettingsFile::store(const QList<QPair<QString, QString>> &values, QString *error)
{
    const auto ini = open();
    for (const auto &key : values)
        ini->setValue(key.first, key.second);
    ini->endGroup();
    // QSettings writes through a save file: the old file stays whole when the
    // new one cannot be written, and status() tells.
    ini->sync();
    if (ini->status() == QSettings::NoError)
        return true;
    if (error) {
        *error = ini->status() == QSettings::FormatError
                     ? QStringLiteral("the file is not in INI format")
                     : QStringLiteral("the file could not be written");
    }
    return false;
}

std::unique_ptr<QSettings> SettingsFile::open()
{
    auto ini = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    ini->beginGroup(Group);
    return ini;
}

QString SettingsFile::text(const QSettings &ini, const QString &key)
{
    const QVariant value = ini.value(key);
    // The INI reader turns a text with commas into a list; give it back whole.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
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
