#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class About;
}

// The about box: version and code name, the sizes of the therapy library,
// the client database and the whole program folder, and the warranty and
// maker text. Every figure is taken once, before the box shows; nothing on
// disk changes.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);
    ~About() override;

public slots:
    void LoadVersionLabel();
    void GetRifeDBSize();
    void GetClientDBSize();
    void GetWorkingDirSizeUsed();
    QString formatSize(qlonglong size);
    qlonglong dirSize(QString dirPath);
    void on_button_Done_clicked();

private:
    Ui::About *ui;
};
