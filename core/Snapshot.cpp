#include "Snapshot.h"

#include "Database.h"
#include "FileLock.h"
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

#include <memory>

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
// What SQLite adds to a file's name for its journal.
const QString JournalSuffix = QStringLiteral("-journal");

// A name that copyInto() gives a snapshot on the way, or SQLite's journal of
// it: "<name>.zvdb.", six letters or digits, ".partial".
bool isLeftoverName(const QString &name)
{
    static const QRegularExpression ours(
        QStringLiteral("^.+\\.zvdb\\.[A-Za-z0-9]{6}\\.partial(-journal)?$"));
    return ours.match(name).hasMatch();
}

// The copy's file, made anew under a name no file has yet (created
// exclusively, never through a link someone left in the folder; SQLite
// accepts an empty file as the target of VACUUM INTO), and held. A clean-up
// in another copy of the program may take the file between its making and
// the lock: the lock waits for it, and another name is tried then. Where no
// lock can be had at all, the copy goes on without one: no clean-up can
// take one there either, so none removes it.
std::unique_ptr<FileLock> newHeldPartial(const QString &target, QString *partial, QString *error)
{
    constexpr int Tries = 3;
    for (int i = 0; i < Tries; ++i) {
        QTemporaryFile file(target + PartialInfix);
        file.setAutoRemove(false);
        if (!file.open()) {
            *error = QStringLiteral("No temporary file could be made beside %1: %2")
                         .arg(target, file.errorString());
            return nullptr;
        }
        *partial = file.fileName();
        file.close();
        auto lock = std::make_unique<FileLock>(*partial);
        if (!lock->lock(FileLock::Exclusive) || lock->holdsANamedFile())
            return lock;
    }
    *error = QStringLiteral("No temporary file beside %1 could be kept: another copy of the "
                            "program removed each one as it was made.")
                 .arg(target);
    return nullptr;
}

// Why the copy into target failed, as the user can act on it. SQLite's own
// text for a full disk ("database or disk is full Unable to fetch row")
// names no folder.
QString copyFailure(const QSqlError &error, const QString &target)
{
    constexpr int SqliteFull = 13; // SQLITE_FULL, also under extended codes
    if ((error.nativeErrorCode().toInt() & 0xff) == SqliteFull)
        return QStringLiteral("The disk that holds the folder %1 is full.")
            .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    return error.text().trimmed();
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

    QString reason;
    QString partial;
    // Held from the copy's making until it has its name or is gone: a
    // clean-up in another running copy of the program removes only copies
    // that nobody holds.
    const std::unique_ptr<FileLock> writing = newHeldPartial(target, &partial, &reason);
    if (!writing)
        return fail(reason);

    static QAtomicInt serial;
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
                reason = copyFailure(q.lastError(), target);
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
    const QDir folder(backupFolder);
    QStringList copies;
    QStringList journals;
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("*.partial*")},
                                                       QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !isLeftoverName(entry.fileName()))
            continue;
        (entry.fileName().endsWith(JournalSuffix) ? journals : copies) << entry.absoluteFilePath();
    }

    int removed = 0;
    const auto remove = [&removed](const QString &path) {
        if (QFile::remove(path))
            ++removed;
        else if (QFileInfo::exists(path))
            qWarning("The unfinished snapshot %s could not be removed.", qPrintable(path));
    };
    for (const QString &copy : copies) {
        // A copy that a running snapshot holds is still being written.
        FileLock owner(copy);
        if (!owner.tryLock(FileLock::Exclusive))
            continue;
        const QString journal = copy + JournalSuffix;
        if (journals.removeOne(journal))
            remove(journal);
        remove(copy);
    }
    // A journal whose copy is gone belongs to nothing any snapshot writes; one
    // whose copy is held was kept above.
    for (const QString &journal : journals) {
        const QFileInfo copy(journal.chopped(JournalSuffix.size()));
        if (!copy.exists() && !copy.isSymLink())
            remove(journal);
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
