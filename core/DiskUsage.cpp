/*
 * Walks a folder tree to total its file bytes and formats a byte count for display. It also maps a
 * DiskSize index to a limit in bytes, which exceedsDiskLimit compares a measured size against.
 */
#include "DiskUsage.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

} // namespace

qint64 dirSize(const QString &dirPath)
{
    // An explicit stack rather than recursion: deep trees cost heap, not stack.
    qint64 total = 0;
    QStringList pending{dirPath};
    while (!pending.isEmpty()) {
        // takeLast makes the walk depth-first. The order does not matter because only the sum is
        // kept.
        const QDir dir(pending.takeLast());
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot,
                                                        QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            // Links are tested before isDir, so a link to a folder is never pushed onto pending.
            if (isLink(entry))
                continue;
            if (entry.isDir())
                pending.append(entry.filePath());
            else
                total += entry.size();
        }
    }
    return total;
}

QString formatSize(qlonglong size)
{
    static const char *const units[] = {"Bytes", "KB", "MB", "GB", "TB", "PB"};
    const int lastUnit = int(sizeof(units) / sizeof(units[0])) - 1;
    double value = double(size);
    int unit = 0;
    // Example: 1536 is divided once to 1.5 and prints "1.50 KB". The unit < lastUnit test keeps
    // very large sizes in PB instead of indexing past the array.
    while (value >= 1024.0 && unit < lastUnit) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 2), QLatin1String(units[unit]));
}

qint64 dirSizeInBytes(int id)
{
    const qint64 GiB = Q_INT64_C(1073741824);
    switch (id) {
    case 1:
        return 2 * GiB;
    case 2:
        return 3 * GiB;
    case 3:
        return 4 * GiB;
    case 4:
        return 5 * GiB;
    case 5:
        return 10 * GiB;
    case 6:
        return 20 * GiB;
    // Index 0 and every index outside 1..6 land here.
    default:
        return GiB;
    }
}

bool exceedsDiskLimit(qint64 size, int id)
{
    return size > dirSizeInBytes(id);
}
