#include "LibraryUpdate.h"

#include "DatabaseCheck.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"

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

bool LibraryUpdate::isWaiting()
{
    return QFileInfo::exists(waitingPath());
}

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

    MessageBoxes::Box box;
    box.title = tr("Confirm Database Update");
    box.text = tr("A new database update was found.\n\nIt was previously downloaded and is "
                  "waiting to be applied.\n\nDo you want to upgrade now and use the new version ?");
    box.picture = MessageBoxes::logo();
    box.pictureSize = 128;
    box.textFormat = Qt::PlainText;
    if (!MessageBoxes::instance().question(box, QMessageBox::Yes))
        return Outcome::Declined;
    return apply();
}

LibraryUpdate::Outcome LibraryUpdate::apply()
{
    QString reason;
    if (!isLibrary(waitingPath(), &reason)) {
        showFailure(tr("The database update that is waiting to be applied is not a valid DOZU "
                       "database.\n\nNothing was changed.\n\nMore Information: %1")
                        .arg(reason));
        return Outcome::NotALibrary;
    }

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

    QFile::remove(backupPath());
    return Outcome::Applied;
}

bool LibraryUpdate::moveFile(const QString &from, const QString &to, QString *reason)
{
    QFile file(from);
    if (file.rename(to))
        return true;
    *reason = file.errorString();
    return false;
}

void LibraryUpdate::showFailure(const QString &text)
{
    MessageBoxes::Box box;
    box.text = text;
    box.picture = MessageBoxes::logo();
    box.pictureSize = 128;
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
}
