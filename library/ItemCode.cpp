/*
 * Proposes item codes for new therapies and keeps the editor's two settings in one process-wide
 * instance, which `LoadSettings` refreshes from Settings.ini.
 */
#include "ItemCode.h"

#include "SettingsFile.h"

#include <QLocale>
#include <QSettings>

#include <limits>

QString ItemCode::propose(const QString &prefix, const QString &newestCode)
{
    // Only ASCII letters are dropped. "AB12X" leaves "12", giving prefix + "00022". Any other
    // character stays, so a code with non-ASCII letters is unreadable and gives "00010".
    QString digits;
    digits.reserve(newestCode.size());
    for (const QChar c : newestCode) {
        const ushort u = c.unicode();
        const bool asciiLetter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!asciiLetter)
            digits.append(c);
    }
    bool ok = false;
    qint64 number = QLocale::c().toLongLong(digits, &ok);
    // A number too large to take ten more counts as none, like any unreadable rest.
    if (!ok || number > std::numeric_limits<qint64>::max() - 10)
        number = 0;
    return prefix + QStringLiteral("%1").arg(number + 10, 5, 10, QLatin1Char('0'));
}

EditorSettings &EditorSettings::current()
{
    // A function-local static, created on the first call and shared by every caller.
    static EditorSettings settings;
    return settings;
}

void EditorSettings::LoadSettings()
{
    // Without the file, the earlier values stand: the defaults, or whatever was read last.
    if (!SettingsFile::exists())
        return;
    const auto ini = SettingsFile::open();
    EditorSettings &settings = current();
    settings.Prefix = SettingsFile::text(*ini, SettingsKey::Prefix);
    settings.AutoIncrementPrefix = SettingsFile::boolean(*ini, SettingsKey::AutoIncrementPrefix);
}
