#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace Ui {
class RemoveParvexTMX;
}

// Shows what the other product left on this computer (red indicators), how
// much space it takes, and on one button press removes it after the user has
// confirmed the list: each item then shows green (removed) or yellow (not
// removed).
class RemoveParvexTMX : public QDialog
{
    Q_OBJECT

public:
    explicit RemoveParvexTMX(QWidget *parent = nullptr);
    ~RemoveParvexTMX() override;

public slots:
    bool CheckIfParvexAppDir();
    bool CheckIfParvexWorkingDir();
    bool CheckIfParvexDesktopLink();
    bool CheckIfParvexStartMenuLink();
    void on_button_DoCleanup_clicked();
    void DoRemove();
    void on_button_Close_clicked();
    void on_button_Done_clicked();
    qlonglong dirSize(QString dirPath);
    QString formatSize(qlonglong size);

private:
    bool check(int item);
    QLabel *indicator(int item) const;
    bool confirm();

    Ui::RemoveParvexTMX *ui;
};
