#include "RestoreFromBackup.h"
#include "ui_RestoreFromBackup.h"

#include "ProgramFolder.h"
#include "SnapshotRestore.h"

#include <QListWidgetItem>
#include <QTimer>

RestoreFromBackup::RestoreFromBackup(QWidget *parent)
    : QDialog(parent), ui(new Ui::RestoreFromBackup)
{
    ui->setupUi(this);
    GetBackupFiles();
}

RestoreFromBackup::~RestoreFromBackup()
{
    delete ui;
}

void RestoreFromBackup::GetBackupFiles()
{
    QListWidget *list = ui->listWidget_BackupFiles;
    list->clear();
    // Sorting is on: each name takes its place in text order, and since the
    // names begin with the date, the oldest snapshot stands first.
    for (const QString &name : SnapshotRestore::names(ProgramFolder::backupPath()))
        list->addItem(name);
}

void RestoreFromBackup::on_pushButton_cancel_clicked()
{
    close();
}

void RestoreFromBackup::on_pushButton_Restore_clicked()
{
    const QListWidgetItem *chosen = ui->listWidget_BackupFiles->currentItem();
    if (!chosen)
        return;
    QString error;
    const SnapshotRestore::Outcome outcome = SnapshotRestore::restore(
        ProgramFolder::backupPath(), chosen->text(), ProgramFolder::clientDatabasePath(), &error);
    ui->label_Status->setTextFormat(Qt::RichText);
    if (outcome == SnapshotRestore::Outcome::Restored) {
        ui->label_Status->setText(tr("<font color='#00AA00'>Restore Successful</font>"));
        // Bound to the dialog: if it is gone by then, nothing happens.
        QTimer::singleShot(CloseAfterSuccessMs, this, &QDialog::close);
        return;
    }
    qWarning("Restore of the client database failed: %s", qPrintable(error));
    ui->label_Status->setText(tr("<font color='#FF0000'>Restore Failed</font>"));
}
