/*
 * Replaces the program's library with a downloaded file waiting beside it, after checking it and
 * asking the user. All paths come from libraryPath() by adding suffixes. offer() looks for the
 * waiting file, refuses a file that DatabaseCheck::library rejects and sets it aside, asks the
 * question, and then apply() does two renames with the old library kept as a backup. Every rename
 * goes through the virtual moveFile, and each failure is shown through showFailure before an
 * Outcome is returned.
 */
#include "LibraryUpdate.h"

#include "DatabaseCheck.h"
#include "MessageBoxes.h"
#include "NewFile.h"
#include "ProgramFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString LibraryUpdate::libraryPath()
{
    return ProgramFolder::libraryPath();
}
QString LibraryUpdate::waitingPath()
{
    return libraryPath() + QStringLiteral(".temp");
}
QString LibraryUpdate::backupPath()
{
    return libraryPath() + QStringLiteral(".old");
}

// Suffixes stack: a library "iX.zvdb" gives "iX.zvdb.temp" and then "iX.zvdb.temp.refused".
QString LibraryUpdate::refusedPath()
{
    return waitingPath() + QStringLiteral(".refused");
}
QString LibraryUpdate::leftoverPath()
{
    return backupPath() + QStringLiteral(".leftover");
}

bool LibraryUpdate::isWaiting()
{
    return QFileInfo::exists(waitingPath());
}

// reason is written only when the check fails, so callers must pass a valid pointer.
bool LibraryUpdate::isLibrary(const QString &path, QString *reason)
{
    const DatabaseCheck::Result check = DatabaseCheck::library(path);
    if (!check.usable())
        *reason = check.problem;
    return check.usable();
}

LibraryUpdate::Outcome LibraryUpdate::offer()
{
    if (!isWaiting())
        return Outcome::NothingWaiting;

    // A file that cannot be a library is never offered: asking would only
    // lead to the same refusal at every start.
    QString reason;
    // The refused file is set aside before the message so it is not found again. If that move
    // fails, the message gives the reason; the outcome is NotALibrary either way, and the file is
    // refused again at the next start.
    if (!isLibrary(waitingPath(), &reason)) {
        QString moved;
        const QString where =
            setAside(waitingPath(), refusedPath(), &moved)
                ? tr("It was moved aside as %1.").arg(QDir::toNativeSeparators(refusedPath()))
                : tr("It could not be moved aside: %1").arg(moved);
        showFailure(tr("The database update that is waiting to be applied is not a valid DOZU "
                       "database.\n\n%1\n%2\n\n%3 Your library %4 was not changed.")
                        .arg(QDir::toNativeSeparators(waitingPath()), reason, where,
                             QDir::toNativeSeparators(libraryPath())));
        return Outcome::NotALibrary;
    }

    MessageBoxes::Box box;
    box.title = tr("Confirm Database Update");
    box.text = tr("A new database update was found.\n\nIt was previously downloaded and is "
                  "waiting to be applied.\n\nDo you want to upgrade now and use the new version ?");
    box.picture = MessageBoxes::logo();
    box.pictureSize = 128;
    box.textFormat = Qt::PlainText;
    // Any answer but Yes leaves the waiting file in place, so the question returns at the next
    // start.
    if (!MessageBoxes::instance().question(box, QMessageBox::Yes))
        return Outcome::Declined;
    return apply();
}

LibraryUpdate::Outcome LibraryUpdate::apply()
{
    QString reason;
    // What an earlier, completed update left behind must not block this one.
    if (QFileInfo::exists(backupPath()) && !setAside(backupPath(), leftoverPath(), &reason)) {
        showFailure(tr("Something went very wrong while trying to backup the old databse.\n\n"
                       "More Information: %1")
                        .arg(reason));
        return Outcome::BackupFailed;
    }

    // The old library becomes .old before the new file takes its name, so at no step is it deleted
    // before its replacement is in place.
    if (!moveFile(libraryPath(), backupPath(), &reason)) {
        showFailure(tr("Something went very wrong while trying to backup the old databse.\n\n"
                       "More Information: %1")
                        .arg(reason));
        return Outcome::BackupFailed;
    }

    if (!moveFile(waitingPath(), libraryPath(), &reason)) {
        showFailure(tr("Something went very wrong while trying to upgrade.\n\nRestoring ...\n\n"
                       "More Information: %1")
                        .arg(reason));
        // reason now holds the restore's failure, which the second message shows.
        if (!moveFile(backupPath(), libraryPath(), &reason)) {
            // The previous library is still whole; say where it is rather than
            // leave the user with no library and no word.
            showFailure(tr("Something went very wrong while trying to restore the old "
                           "database.\n\nIt was kept as %1.\n\nMore Information: %2")
                            .arg(QDir::toNativeSeparators(backupPath()), reason));
            return Outcome::RestoreFailed;
        }
        return Outcome::UpgradeFailed;
    }

    // The backup is removed only after both renames succeed.
    QFile::remove(backupPath());
    return Outcome::Applied;
}

bool LibraryUpdate::setAside(const QString &from, const QString &aside, QString *reason)
{
    // Only a file at aside is removed, because the rename refuses any target; anything else there
    // stays, and the rename then reports the failure.
    if (QFileInfo(aside).isFile() && !QFile::remove(aside)) {
        *reason = tr("%1 could not be removed to make room.").arg(QDir::toNativeSeparators(aside));
        return false;
    }
    if (!moveFile(from, aside, reason))
        return false;
    qInfo().noquote() << QStringLiteral("Library update: %1 was moved aside as %2")
                             .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(aside));
    return true;
}

bool LibraryUpdate::moveFile(const QString &from, const QString &to, QString *reason)
{
    // The system's rename alone: a link at `to`, even one that points
    // nowhere, refuses the move instead of being written through.
    QString why;
    if (NewFile::rename(from, to, &why))
        return true;
    *reason = tr("%1 could not be moved to %2: %3")
                  .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), why);
    return false;
}

void LibraryUpdate::showFailure(const QString &text)
{
    MessageBoxes::Box box;
    box.text = text;
    box.picture = MessageBoxes::logo();
    box.pictureSize = 128;
    // Plain text, so paths and reasons holding '<' or '&' show literally.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
}
