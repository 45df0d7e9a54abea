#include "Snapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Snapshot {

QString fileName(const QDate &date, const QLocale &locale)
{
    QString name = locale.toString(date, QStringLiteral("yyyy-MM-dd-(dddd-dd-MMMM-yyyy)"));
    for (QChar &c : name) {
        if (c.isSpace())
            c = QLatin1Char('-');
    }
    return name + QStringLiteral(".zvdb");
}

bool make(const QString &clientDatabase, const QString &backupFolder, const QDate &today,
          const QLocale &locale)
{
    // mkdir, not mkpath: before the program folder exists (the very first
    // start) there is nothing to snapshot and nothing is created.
    QDir().mkdir(backupFolder);
    if (!QFileInfo(clientDatabase).isFile())
        return false;
    // QFile::copy refuses an existing destination: one snapshot a day.
    return QFile::copy(clientDatabase,
                       QDir(backupFolder).absoluteFilePath(fileName(today, locale)));
}

qint64 ageInDays(const QFileInfo &file, const QDate &today)
{
    const QDateTime created = file.birthTime();
    if (!created.isValid())
        return 0;
    return created.toLocalTime().date().daysTo(today);
}

QFileInfoList files(const QString &backupFolder)
{
    return QDir(backupFolder)
        .entryInfoList({QStringLiteral("*.zvdb")}, QDir::Files | QDir::NoDotAndDotDot,
                       QDir::Unsorted);
}

int removeOlderThan(const QString &backupFolder, int snapshotDays, const QDate &today)
{
    int removed = 0;
    for (const QFileInfo &file : files(backupFolder)) {
        if (ageInDays(file, today) > qint64(snapshotDays) && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace Snapshot
