/*
 * Fills the about box once, in the constructor: the version text, the sizes of the library file
 * and the client database, and the size of the whole program folder. Each figure comes from a
 * helper and is written into a label of the generated form.
 */
#include "About.h"
#include "ui_About.h"

#include "AboutFigures.h"
#include "DialogStyle.h"
#include "DiskUsage.h"
#include "ProgramFolder.h"

About::About(QWidget *parent) : QDialog(parent), ui(new Ui::About)
{
    // setupUi creates the labels, so it runs before any of the calls below that write to them.
    ui->setupUi(this);
    DialogStyle::apply(this);
    LoadVersionLabel();
    GetRifeDBSize();
    GetClientDBSize();
    GetWorkingDirSizeUsed();
}

About::~About()
{
    delete ui;
}

void About::LoadVersionLabel()
{
    ui->label_AppVersion->setText(AboutFigures::versionText());
}

// A file that cannot be opened leaves its label at "0.0".
void About::GetRifeDBSize()
{
    if (const auto size = AboutFigures::databaseFileSize(ProgramFolder::libraryPath()))
        ui->Label_ClientRifeFileSize->setText(*size);
}

void About::GetClientDBSize()
{
    if (const auto size = AboutFigures::databaseFileSize(ProgramFolder::clientDatabasePath()))
        ui->Label_ClientDbFileSize->setText(*size);
}

void About::GetWorkingDirSizeUsed()
{
    ui->Label_WorkingDirSize->setText(formatSize(dirSize(ProgramFolder::path())));
}

QString About::formatSize(qlonglong size)
{
    // The leading :: calls the free function of the same name; without it the call would resolve
    // to this member and recurse.
    return ::formatSize(size);
}

qlonglong About::dirSize(QString dirPath)
{
    return ::dirSize(dirPath);
}

void About::on_button_Done_clicked()
{
    close();
}
