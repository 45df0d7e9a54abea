#pragma once

#include <QDialog>

namespace Ui {
class RestoreFromBackup;
}

// The dialog that lists the daily snapshots of the client database (folder
// "Backup" of the program folder), oldest first, and puts the chosen one back
// as clients.zvdb. Its status line shows the outcome; after a success it
// closes itself 1.5 s later. Nothing is returned to the opener, which reads
// the register again once the dialog has closed. The main window's menu and
// the settings dialog both open it the same way: constructed without a
// parent, modal, run with exec().
class RestoreFromBackup : public QDialog
{
    Q_OBJECT

public:
    static constexpr int CloseAfterSuccessMs = 1500;

    explicit RestoreFromBackup(QWidget *parent = nullptr);
    ~RestoreFromBackup() override;

public slots:
    void on_pushButton_cancel_clicked();
    void on_pushButton_Restore_clicked();
    void GetBackupFiles();

private:
    Ui::RestoreFromBackup *ui;
};
