/*
 * Builds web addresses from optional Settings.ini values, falling back to built-in ones. Both URL
 * results pass through webAddress, so only an http or https address with a host comes back.
 */
#include "WebLookup.h"

#include "SettingsFile.h"

#include <QSettings>

namespace {

// An http or https address with a host; an empty QUrl for anything else.
QUrl webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QString storedSetting(const char *key)
{
    // Without a settings file there is no stored value, and the built-in address applies.
    if (!SettingsFile::exists())
        return QString();
    return SettingsFile::text(*SettingsFile::open(), QLatin1String(key));
}

} // namespace

QUrl webLookupUrl(const QString &baseAddress, const QString &name)
{
    // Only the name is encoded; the base is trimmed and otherwise kept as written.
    return webAddress(baseAddress.trimmed() + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

QString webSearchBaseAddress()
{
    const QString stored = storedSetting("WebSearchAddress");
    // A stored base is returned unchecked; webLookupUrl filters the finished address.
    if (!stored.isEmpty())
        return stored;
    return QStringLiteral("https://www.google.com/search?q=");
}

QUrl webSiteUrl()
{
    const QUrl stored = webAddress(storedSetting("WebSiteAddress"));
    return stored.isEmpty() ? QUrl(QStringLiteral("https://www.zelvan.example/")) : stored;
}
