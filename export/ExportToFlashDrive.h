#pragma once

#include "CopyOperation.h"
#include "ExportMode.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QUrl>

namespace Ui {
class ExportToFlashDrive;
}

// Copies exported MP3 files to a flash drive: lists the files under
// "Exported Therapies" (one client's folder, or "Therapy Export", when
// ShowOnlyClientsTherapyInList is on), the mounted volumes that qualify as
// flash storage with the chosen one's free space, and copies the checked
// files flat into the drive's root folder on the global thread pool. Also
// deletes checked files from the computer and opens the drive.
//
// The name is the client's first and last name for a client's files,
// "Therapy Export" for the exported library therapies.
class ExportToFlashDrive : public QDialog
{
    Q_OBJECT

public:
    ExportToFlashDrive(const QString &name, FlashDriveMode mode, QWidget *parent = nullptr);
    ~ExportToFlashDrive() override;

signals:
    void SendStop();

public slots:
    void onProgressChanged(int progress);
    void FinishedCopy();
    void GetFlashdrives();
    void GetMP3List();
    void on_button_Cancel_clicked();
    void on_comboBox_Drives_currentIndexChanged(int index);
    void on_toolButton_StartCopy_clicked();
    void on_toolButton_RefreshDrives_clicked();
    void on_button_Done_clicked();
    void LoadSettings();
    void on_button_DeleteSelected_clicked();
    void on_toolButton_SelectAll_clicked();
    void on_toolButton_ClearSelection_clicked();
    void on_listWidget_Therapies_clicked(QModelIndex index);
    void getFreeSpace();
    void on_pushButton_Help_clicked();
    void FlashDriveHelpNotice();
    void on_button_GoToFlash_clicked();

private slots:
    void countFailure();

private:
    QList<int> checkedRows() const;
    void setAllRows(bool checked);
    void refuse(const QString &text);
    void setCopyControlsEnabled(bool enabled);
    void disconnectCopier();

    Ui::ExportToFlashDrive *ui;
    QString clientName;
    bool showOnlyClientFiles = false;
    QList<QUrl> mp3Urls;
    CopyOperation copier;
    QFuture<void> copyTask;
    bool copyInProgress = false;
    bool copyCancelled = false;
    int selectedCount = 0;
    int flashDriveCount = 0;
    int failedCount = 0;
};
