/*
 * A dialog that lists exported MP3 files and lets the user mark rows, delete the marked files or
 * copy them to a chosen flash drive. The constructor reads the settings, then fills the drive list
 * and the file list. Starting a copy checks the drives, files, marks and free space, then hands
 * the entries to the member copier as a task on the global thread pool. The copier's signals are
 * connected for each run and disconnected in FinishedCopy, and they drive the progress bar. A
 * failure is counted as it arrives, before the progress of its own entry.
 */
#include "ExportToFlashDrive.h"
#include "ui_ExportToFlashDrive.h"

#include "DesktopOpener.h"
#include "FileNames.h"
#include "MessageBoxes.h"
#include "MountedVolumes.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

} // namespace

ExportToFlashDrive::ExportToFlashDrive(const QString &name, FlashDriveMode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::ExportToFlashDrive), clientName(name)
{
    ui->setupUi(this);
    if (mode == FlashDriveMode::ClientFiles) {
        ui->MainHeaderLabel->setText(
            tr("Export Selected Therapies For %1 To Flash Storage").arg(name.toHtmlEscaped()));
    } else {
        ui->MainHeaderLabel->setText(tr("Export Therapies To Flash Storage"));
    }
    // The settings are loaded first because showOnlyClientFiles decides which folder GetMP3List
    // reads.
    LoadSettings();
    flashDriveCount = 0;
    GetFlashdrives();
    GetMP3List();
}

ExportToFlashDrive::~ExportToFlashDrive()
{
    // The copier is a member: its task ends (after the file it is copying)
    // before it goes.
    copyInProgress = false;
    copier.StopWork();
    // Closing the dialog waits here until DoWork returns, which is after the file being copied.
    copyTask.waitForFinished();
    delete ui;
}

void ExportToFlashDrive::LoadSettings()
{
    // Without Settings.ini, the open-on-done button keeps its form default and showOnlyClientFiles
    // keeps its initial value.
    if (!SettingsFile::exists())
        return;
    const auto ini = SettingsFile::open();
    ui->pushButton_openFlashOnDone->setChecked(
        SettingsFile::boolean(*ini, SettingsKey::OpenFlashDrive));
    showOnlyClientFiles = SettingsFile::boolean(*ini, SettingsKey::ShowOnlyClientsTherapyInList);
}

// ---- Drives ------------------------------------------------------------------------

void ExportToFlashDrive::GetFlashdrives()
{
    const QVector<MountedVolumes::Volume> volumes = MountedVolumes::instance().list();
    for (const MountedVolumes::Volume &volume : volumes) {
        // Only volumes that FlashStorage::qualifies accepts are listed, and flashDriveCount counts
        // them; a count of zero turns a copy into the help notice.
        if (!FlashStorage::qualifies(volume))
            continue;
        // The first item of an empty list becomes current and shows its space.
        ui->comboBox_Drives->addItem(volume.rootPath);
        ++flashDriveCount;
    }
    const bool found = flashDriveCount > 0;
    // With no drive found, the free-space widgets are hidden, the help button is shown and opening
    // the drive is disabled.
    if (!found)
        ui->label_FlashName->setText(QStringLiteral("No Valid Flash Storage Found"));
    ui->Label_FreeSpace->setVisible(found);
    ui->progressBar_freeSpace->setVisible(found);
    ui->pushButton_Help->setVisible(!found);
    ui->button_GoToFlash->setEnabled(found);
}

void ExportToFlashDrive::on_toolButton_RefreshDrives_clicked()
{
    // The count is reset because GetFlashdrives only adds to it. Clearing the combo changes its
    // current index, which calls getFreeSpace with an empty drive name.
    flashDriveCount = 0;
    ui->progressBar_CopyToFlash->reset();
    ui->comboBox_Drives->clear();
    GetFlashdrives();
}

void ExportToFlashDrive::on_comboBox_Drives_currentIndexChanged(int)
{
    getFreeSpace();
}

void ExportToFlashDrive::getFreeSpace()
{
    // The bar's maximum is the drive's total and its value the free space, both in MiB, so a
    // nearly empty drive shows a nearly full bar in the colour FlashStorage picks.
    const MountedVolumes::Volume volume =
        MountedVolumes::instance().at(ui->comboBox_Drives->currentText());
    ui->label_FlashName->setText(volume.displayName);
    const FlashStorage::FreeSpace space =
        FlashStorage::freeSpace(volume.bytesTotal, volume.bytesAvailable);
    QProgressBar *bar = ui->progressBar_freeSpace;
    bar->reset();
    bar->setMaximum(space.totalMiB);
    bar->setMinimum(0);
    bar->setValue(space.freeMiB);
    bar->setStyleSheet(FlashStorage::freeSpaceStyle(space.colour));
}

// ---- Files ---------------------------------------------------------------------------

void ExportToFlashDrive::GetMP3List()
{
    ui->listWidget_Therapies->clear();
    // The URLs and the rows are cleared and filled together, so row i always names mp3Urls[i].
    // Deletion and copying index the list by row number on that basis.
    mp3Urls.clear();
    QString folder = ProgramFolder::exportedTherapiesPath();
    // The export named the client's folder the same way.
    if (showOnlyClientFiles)
        folder += QLatin1Char('/') + FileNames::component(clientName);
    const QStringList files = FlashStorage::findMp3Files(folder);
    for (const QString &file : files) {
        mp3Urls.append(QUrl::fromLocalFile(file));
        auto *row = new QListWidgetItem(FlashStorage::rowText(QFileInfo(file).fileName()),
                                        ui->listWidget_Therapies);
        // The row's click toggles the mark; were the mark itself user-checkable,
        // a click on it would toggle twice and change nothing.
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    ui->listWidget_Therapies->setEnabled(true);
}

QList<int> ExportToFlashDrive::checkedRows() const
{
    // Row numbers are collected in ascending order and index mp3Urls directly.
    QList<int> rows;
    for (int row = 0; row < ui->listWidget_Therapies->count(); ++row) {
        if (ui->listWidget_Therapies->item(row)->checkState() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

void ExportToFlashDrive::setAllRows(bool checked)
{
    for (int row = 0; row < ui->listWidget_Therapies->count(); ++row)
        ui->listWidget_Therapies->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ExportToFlashDrive::on_toolButton_SelectAll_clicked()
{
    setAllRows(true);
}

void ExportToFlashDrive::on_toolButton_ClearSelection_clicked()
{
    setAllRows(false);
}

void ExportToFlashDrive::on_listWidget_Therapies_clicked(QModelIndex index)
{
    QListWidgetItem *row = ui->listWidget_Therapies->item(index.row());
    if (!row)
        return;
    // The mark is toggled by hand here; a partially checked row is left as it is.
    if (row->checkState() == Qt::Checked)
        row->setCheckState(Qt::Unchecked);
    else if (row->checkState() == Qt::Unchecked)
        row->setCheckState(Qt::Checked);
}

void ExportToFlashDrive::on_button_DeleteSelected_clicked()
{
    // Nothing happens without a marked row or without the user's agreement.
    const QList<int> rows = checkedRows();
    if (rows.isEmpty())
        return;
    MessageBoxes::Box box(
        tr("Confirm therapy Delete"),
        tr("<b>Are you sure you want to delete the selected therapies</b><br/><br/>Doing so will "
           "remove them from this computer<br/>You will need to recreate the therapies again in "
           "future."),
        QStringLiteral(":/assets/bin.png"), 128);
    box.windowIcon = QStringLiteral(":/assets/bin.png");
    box.textFormat = Qt::RichText;
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;
    // A failed remove is not reported. The list is rebuilt from the folder, so a file that could
    // not be removed shows again.
    for (int row : rows)
        QFile::remove(QDir::toNativeSeparators(mp3Urls.at(row).toLocalFile()));
    GetMP3List();
}

// ---- Copying -------------------------------------------------------------------------

void ExportToFlashDrive::refuse(const QString &text)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::warningPicture(), 50);
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().information(box);
}

void ExportToFlashDrive::on_toolButton_StartCopy_clicked()
{
    // The checks run in this order: a copy already under way, no drive (the help notice), no
    // files, no marks, then space.
    if (copyInProgress)
        return;
    if (flashDriveCount == 0) {
        FlashDriveHelpNotice();
        return;
    }
    if (mp3Urls.isEmpty()) {
        refuse(tr("<b>No Therapy Available<br/><br/>Please make sure that:</b><br/></br/><li>You "
                  "Have Exported This Clients Therapy</li><br/>If the above requirement are met "
                  "then try again..."));
        return;
    }
    const QList<int> rows = checkedRows();
    if (rows.isEmpty()) {
        refuse(tr("<b>No Therapy Selected For Exporting<br/><br/>Please make sure that:</b><br/>"
                  "</br/><li>You have selected at least one therapy</li><br/>If the above "
                  "requirement are met then try again..."));
        return;
    }
    const QString drive = ui->comboBox_Drives->currentText();
    // The space needed is the sum of the marked files' sizes, and it must be strictly below the
    // bytes available. Three files of 100 MiB need 300 MiB, so a drive with exactly 300 MiB free
    // is refused.
    qint64 needed = 0;
    for (int row : rows)
        needed += QFileInfo(mp3Urls.at(row).toLocalFile()).size();
    // A drive gone since the listing has no space to offer, even where its
    // mount point is still a folder.
    if (!FlashStorage::isMountedAt(drive) ||
        needed >= MountedVolumes::instance().at(drive).bytesAvailable) {
        refuse(tr("<b>Insufficient Flash Drive Storage Space Available.</b><br/><br/>Clear some "
                  "items on the flash drive then try again...</br/>"));
        return;
    }

    // selectedCount sets the bar's range once progress arrives, and failedCount starts again at
    // zero for this run.
    selectedCount = rows.size();
    failedCount = 0;
    QVector<FlashStorage::CopyEntry> entries;
    for (int row : rows) {
        entries.append(
            FlashStorage::copyEntry(QDir::toNativeSeparators(mp3Urls.at(row).toLocalFile()),
                                    QDir::toNativeSeparators(drive)));
    }
    // The connections are made for each run and removed in disconnectCopier, so a later copy does
    // not get each signal twice. SendStop reaches StopWork directly, since both objects live on
    // the GUI thread.
    connect(&copier, &CopyOperation::WorkProgress, this, &ExportToFlashDrive::onProgressChanged);
    connect(&copier, &CopyOperation::CopyFailed, this, &ExportToFlashDrive::countFailure);
    connect(this, &ExportToFlashDrive::SendStop, &copier, &CopyOperation::StopWork);
    connect(&copier, &CopyOperation::FinishedCopyOp, this, &ExportToFlashDrive::FinishedCopy);
    // The flag is set back to true because a cancel of an earlier run left it false.
    copier.running = true;
    CopyOperation *worker = &copier;
    // The task holds the copier by pointer and the entries by value; the copier lives as long as
    // the dialog, whose destructor waits for the task.
    copyTask = QtConcurrent::run(QThreadPool::globalInstance(),
                                 [worker, entries] { worker->DoWork(entries); });
    copyInProgress = true;
    copyCancelled = false;
    setCopyControlsEnabled(false);
    QProgressBar *bar = ui->progressBar_CopyToFlash;
    bar->reset();
    bar->setStyleSheet(QString());
    // A range of 0 to 0 shows a busy bar until the first WorkProgress arrives.
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->setTextVisible(false);
}

void ExportToFlashDrive::setCopyControlsEnabled(bool enabled)
{
    // Cancel is not in this list, so it stays usable during a copy.
    for (QWidget *control :
         {static_cast<QWidget *>(ui->button_Done), static_cast<QWidget *>(ui->toolButton_StartCopy),
          static_cast<QWidget *>(ui->toolButton_ClearSelection),
          static_cast<QWidget *>(ui->toolButton_SelectAll),
          static_cast<QWidget *>(ui->button_DeleteSelected),
          static_cast<QWidget *>(ui->toolButton_RefreshDrives),
          static_cast<QWidget *>(ui->comboBox_Drives),
          static_cast<QWidget *>(ui->listWidget_Therapies),
          static_cast<QWidget *>(ui->button_GoToFlash)})
        control->setEnabled(enabled);
}

void ExportToFlashDrive::countFailure()
{
    ++failedCount;
}

void ExportToFlashDrive::onProgressChanged(int progress)
{
    QProgressBar *bar = ui->progressBar_CopyToFlash;
    // A value of 0 or below puts the bar back into its busy state.
    if (progress <= 0) {
        bar->setRange(0, 0);
        bar->setValue(0);
        bar->setTextVisible(false);
        return;
    }
    // A file that failed is never counted as transferred.
    bar->setFormat(QString::number(progress - failedCount) + QStringLiteral(" Transferred"));
    bar->setTextVisible(true);
    bar->setRange(0, selectedCount);
    bar->setValue(progress);
    // The free space is refreshed after each file, so the drive's bar follows the copy.
    getFreeSpace();
}

void ExportToFlashDrive::FinishedCopy()
{
    copyInProgress = false;
    setCopyControlsEnabled(true);
    ui->button_Cancel->setEnabled(true);
    QProgressBar *bar = ui->progressBar_CopyToFlash;
    // The bar holds the last progress value, so 5 entries processed with 2 failed give "3
    // Transferred, 2 Failed".
    const int transferred = bar->value() - failedCount;
    QString format;
    // A cancelled run fills the bar to 1 of 1 so its message shows on a full bar; any failures are
    // still added to the text.
    if (copyCancelled) {
        format = QStringLiteral("Operation was canceled");
        bar->setMaximum(1);
        bar->setValue(1);
    } else if (failedCount == 0) {
        // %v is the bar's value, which equals the number transferred when nothing failed.
        format = QStringLiteral("%v Transferred Successfully");
    } else {
        format = QString::number(transferred) + QStringLiteral(" Transferred");
    }
    // Failed copies are shown in red and never counted as transferred.
    if (failedCount > 0) {
        format += QStringLiteral(", ") + QString::number(failedCount) + QStringLiteral(" Failed");
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #FF0000; }"));
    }
    bar->setFormat(format);
    bar->setTextVisible(true);
    // The drive is opened only after a copy that was not cancelled, and only when the user asked
    // for it.
    if (!copyCancelled && ui->pushButton_openFlashOnDone->isChecked())
        on_button_GoToFlash_clicked();
    disconnectCopier();
    // The free space is refreshed last, to show what the copy used.
    getFreeSpace();
}

void ExportToFlashDrive::disconnectCopier()
{
    disconnect(&copier, &CopyOperation::WorkProgress, this, &ExportToFlashDrive::onProgressChanged);
    disconnect(&copier, &CopyOperation::CopyFailed, this, &ExportToFlashDrive::countFailure);
    disconnect(this, &ExportToFlashDrive::SendStop, &copier, &CopyOperation::StopWork);
    disconnect(&copier, &CopyOperation::FinishedCopyOp, this, &ExportToFlashDrive::FinishedCopy);
}

void ExportToFlashDrive::on_button_Cancel_clicked()
{
    // Outside a copy, Cancel closes the dialog.
    if (!copyInProgress) {
        close();
        return;
    }
    // The copier stops after the file it is copying, and FinishedCopy arrives later as usual.
    // copyCancelled makes it report the cancel and keeps the drive from being opened.
    emit SendStop();
    ui->button_Cancel->setEnabled(false);
    copyInProgress = false;
    copyCancelled = true;
}

void ExportToFlashDrive::on_button_Done_clicked()
{
    close();
}

// ---- Drive and help --------------------------------------------------------------------

void ExportToFlashDrive::on_button_GoToFlash_clicked()
{
    const QString drive = ui->comboBox_Drives->currentText();
    // Nothing is opened when no drive is listed.
    if (!drive.isEmpty())
        DesktopOpener::instance().openForUser(drive, tr("The flash drive"), this);
}

void ExportToFlashDrive::on_pushButton_Help_clicked()
{
    FlashDriveHelpNotice();
}

void ExportToFlashDrive::FlashDriveHelpNotice()
{
    refuse(tr("<b>No Suitable Flash Drive Storage Found.<br/><br/>Please make sure that:</b><br/>"
              "</br/><li>The Flash storage is plugged in</li><li>The Flash storage is formatted "
              "in FAT32</li><li>The Flash storage is not bigger than 32 Gig</li><li>The Flash "
              "storage is detectable in your operating system</li><br/>If the above requirements "
              "are met then try again..."));
}
