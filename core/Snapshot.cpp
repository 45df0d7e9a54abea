#include "Snapshot.h"

#include "Database.h"
#include "NewFile.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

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

namespace {

// What follows a snapshot's name while it is being written: six letters
// (QTemporaryFile's) in place of the X.
const QString PartialInfix = QStringLiteral(".XXXXXX.partial");

// A name that copyInto() gives a snapshot on the way, or SQLite's journal of
// it: "<name>.zvdb.", six letters or digits, ".partial".
bool isLeftoverName(const QString &name)
{
    static const QRegularExpression ours(
        QStringLiteral("^.+\\.zvdb\\.[A-Za-z0-9]{6}\\.partial(-journal)?$"));
    return ours.match(name).hasMatch();
}

enum class Placing
{
    KeepExisting, // an existing target stays, and the copy is dropped
    Replace       // the copy takes the existing target's place
};

bool copyInto(const QString &database, const QString &target, Placing placing, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // A link that points nowhere is taken too: nothing is ever written
    // through it.
    const QFileInfo existing(target);
    if (placing == Placing::KeepExisting && (existing.exists() || existing.isSymLink()))
        return fail(QStringLiteral("%1 exists already.").arg(target));

    // Made anew under a name no file has yet (created exclusively, never
    // through a link someone left in the folder); SQLite accepts an empty
    // file as the target of VACUUM INTO.
    QTemporaryFile partialFile(target + PartialInfix);
    partialFile.setAutoRemove(false);
    if (!partialFile.open())
        return fail(QStringLiteral("No temporary file could be made beside %1: %2")
                        .arg(target, partialFile.errorString()));
    const QString partial = partialFile.fileName();
    partialFile.close();

    static QAtomicInt serial;
    QString reason;
    {
        // Read-write, so SQLite can undo what a crash left unfinished before
        // it reads; nothing else is written to the source.
        Database db(database, Database::ExistingFile,
                    QStringLiteral("Snapshot-%1").arg(serial.fetchAndAddRelaxed(1)));
        if (!db.isOpen()) {
            reason = db.lastError();
        } else {
            QSqlQuery q = db.query();
            if (!Database::exec(q, QStringLiteral("VACUUM INTO ?"), {partial}))
                reason = q.lastError().text().trimmed();
        }
    }
    // VACUUM INTO leaves its file unsynced; putting it in place writes it
    // to the disk first, so a power cut never leaves a snapshot (or, when it
    // replaces the morning's, neither snapshot) whose pages never got there.
    if (reason.isEmpty()) {
        if (placing == Placing::Replace)
            NewFile::putInPlace(partial, target, &reason);
        else
            NewFile::putInPlaceIfFree(partial, target, &reason);
    }
    if (!reason.isEmpty()) {
        QFile::remove(partial);
        return fail(reason);
    }
    return true;
}

} // namespace

bool copyDatabase(const QString &database, const QString &target, QString *error)
{
    return copyInto(database, target, Placing::KeepExisting, error);
}

bool renew(const QString &clientDatabase, const QString &backupFolder, const QDate &today,
           const QLocale &locale, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QFileInfo(clientDatabase).isFile())
        return fail(QStringLiteral("%1 does not exist.").arg(clientDatabase));
    // mkdir, not mkpath: the program folder is not made here.
    if (!QFileInfo(backupFolder).isDir() && !QDir().mkdir(backupFolder))
        return fail(QStringLiteral("The folder %1 could not be created.").arg(backupFolder));
    // A reader of the day's snapshot sees either the earlier copy or the new
    // one whole.
    return copyInto(clientDatabase, QDir(backupFolder).absoluteFilePath(fileName(today, locale)),
                    Placing::Replace, error);
}

bool make(const QString &clientDatabase, const QString &backupFolder, const QDate &today,
          const QLocale &locale, QString *error)
{
    // mkdir, not mkpath: before the program folder exists (the very first
    // start) there is nothing to snapshot and nothing is created.
    QDir().mkdir(backupFolder);
    if (!QFileInfo(clientDatabase).isFile())
        return false;
    const QString target = QDir(backupFolder).absoluteFilePath(fileName(today, locale));
    // One snapshot a day: the morning's stays.
    if (QFileInfo::exists(target))
        return false;
    QString reason;
    if (copyDatabase(clientDatabase, target, &reason))
        return true;
    qWarning().noquote() << QStringLiteral("Snapshot of %1 failed: %2").arg(clientDatabase, reason);
    if (error)
        *error = reason;
    return false;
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

int removeLeftovers(const QString &backupFolder)
{
    int removed = 0;
    const QFileInfoList entries = QDir(backupFolder)
                                      .entryInfoList({QStringLiteral("*.partial*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !isLeftoverName(entry.fileName()))
            continue;
        const QString path = entry.absoluteFilePath();
        if (QFile::remove(path))
            ++removed;
        else
            qWarning("The unfinished snapshot %s could not be removed.", qPrintable(path));
    }
    return removed;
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
