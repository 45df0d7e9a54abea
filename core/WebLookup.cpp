#include "WebLookup.h"

#include "SettingsFile.h"

#include <QSettings>

QUrl webLookupUrl(const QString &baseAddress, const QString &name)
{
    const QUrl url(baseAddress.trimmed() + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                   QUrl::TolerantMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QString webSearchBaseAddress()
{
    if (SettingsFile::exists()) {
        const QString stored =
            SettingsFile::text(*SettingsFile::open(), QStringLiteral("WebSearchAddress"));
        if (!stored.isEmpty())
            return stored;
    }
    return QStringLiteral("https://www.google.com/search?q=");
}
