/*
 * Turns the product version and a database file's size into the about box's texts, with no widget
 * involved.
 */
#include "AboutFigures.h"

#include "ProductVersion.h"

#include <QFile>

namespace AboutFigures {

QString versionText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProductVersion::Number),
                                       QLatin1String(ProductVersion::CodeName));
}

QString databaseSizeText(qint64 bytes)
{
    // The integer division comes first: 5000000 bytes give 4882 KiB, which is above 1024, so the
    // text is 4882/1024 shown as "4.8 MB".
    const double kib = double(bytes / 1024);
    if (kib < 1024)
        return QString::number(kib, 'f', 1) + QStringLiteral(" KB");
    if (kib <= 1000000)
        return QString::number(kib / 1024, 'f', 1) + QStringLiteral(" MB");
    return QString::number(kib / 1024 / 1024, 'f', 1) + QStringLiteral(" GB");
}

std::optional<QString> databaseFileSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return databaseSizeText(file.size());
}

} // namespace AboutFigures
