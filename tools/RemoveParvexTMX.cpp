/*
 * A dialog that checks the four items the other product may have left, paints a red indicator for
 * each one found, and states how much disk space the working folder and the store entries take. On
 * the clean-up button it lists every path with its size, asks for a Yes, deletes the items one by
 * one, repaints each indicator and states the result. Finding, sizing and deleting are all left to
 * ParvexLeftovers, which is built afresh for the user's system drive and home on each use, so
 * every check sees the disk as it is at that moment. Items travel as int and index arrays by their
 * enum values 1 to 4.
 */
#include "RemoveParvexTMX.h"
#include "ui_RemoveParvexTMX.h"

#include "DialogStyle.h"
#include "DiskUsage.h"
#include "MessageBoxes.h"
#include "ParvexLeftovers.h"

#include <QDir>
#include <QPixmap>
#include <QStringList>

namespace {

const QString Red = QStringLiteral(":/assets/Icon_Transparent_Red.png");
const QString Green = QStringLiteral(":/assets/Icon_Transparent_Green.png");
const QString Yellow = QStringLiteral(":/assets/Icon_Transparent_Yellow.png");

} // namespace

RemoveParvexTMX::RemoveParvexTMX(QWidget *parent) : QDialog(parent), ui(new Ui::RemoveParvexTMX)
{
    ui->setupUi(this);
    DialogStyle::apply(this);

    // Five slots so the enum values 1 to 4 index the array directly; slot 0 stays unused.
    bool found[5] = {};
    for (const ParvexLeftovers::Item item : ParvexLeftovers::Items) {
        // Each check builds its own ParvexLeftovers and, for the store entries, walks the store
        // folders again.
        found[item] = check(item);
        if (found[item])
            indicator(item)->setPixmap(QPixmap(Red));
    }

    const bool folder = found[ParvexLeftovers::WorkingDir];
    const bool entries = found[ParvexLeftovers::AppEntries];
    // The status text depends only on the working folder and the store entries; a start-menu
    // folder or desktop link found on its own turns its indicator red but leaves the text at "not
    // detected".
    if (folder && entries)
        ui->label_Status->setText(tr("Parvex-TMX was detected on your system"));
    else if (entries)
        ui->label_Status->setText(
            tr("Application directory of Parvex-TMX was detected on your system"));
    else if (folder)
        ui->label_Status->setText(
            tr("Left over directories of Parvex-TMX was detected on your system"));
    else
        ui->label_Status->setText(tr("Parvex-TMX was not detected your system is clean"));

    if (!folder && !entries) {
        ui->label_SpaceUsed->setText(tr("No Space Wasted"));
    } else {
        // The space figure adds only the working folder and the store entries, measured by a fresh
        // walk; a link in their place adds 0.
        const ParvexLeftovers leftovers = ParvexLeftovers::ofThisComputer();
        const qint64 wasted = leftovers.size(ParvexLeftovers::WorkingDir) +
                              leftovers.size(ParvexLeftovers::AppEntries);
        ui->label_SpaceUsed->setText(QStringLiteral("Wasting ") + formatSize(wasted) +
                                     QStringLiteral(" of Hard-drive space..."));
    }
}

RemoveParvexTMX::~RemoveParvexTMX()
{
    delete ui;
}

bool RemoveParvexTMX::check(int item)
{
    // The int goes back to an Item; a value outside 1 to 4 makes exists answer false.
    return ParvexLeftovers::ofThisComputer().exists(ParvexLeftovers::Item(item));
}

bool RemoveParvexTMX::CheckIfParvexAppDir()
{
    return check(ParvexLeftovers::AppEntries);
}

bool RemoveParvexTMX::CheckIfParvexWorkingDir()
{
    return check(ParvexLeftovers::WorkingDir);
}

bool RemoveParvexTMX::CheckIfParvexDesktopLink()
{
    return check(ParvexLeftovers::DesktopLink);
}

bool RemoveParvexTMX::CheckIfParvexStartMenuLink()
{
    return check(ParvexLeftovers::StartMenu);
}

QLabel *RemoveParvexTMX::indicator(int item) const
{
    switch (item) {
    case ParvexLeftovers::WorkingDir:
        return ui->label_Phase1;
    case ParvexLeftovers::AppEntries:
        return ui->label_Phase2;
    case ParvexLeftovers::StartMenu:
        return ui->label_Phase3;
    // DesktopLink and any other value fall to the fourth label.
    default:
        return ui->label_Phase4;
    }
}

void RemoveParvexTMX::on_button_DoCleanup_clicked()
{
    DoRemove();
}

// Nothing is deleted before the user has seen the list and said Yes.
bool RemoveParvexTMX::confirm()
{
    const ParvexLeftovers leftovers = ParvexLeftovers::ofThisComputer();
    QStringList lines;
    qint64 total = 0;
    for (const ParvexLeftovers::Item item : ParvexLeftovers::Items) {
        for (const QString &path : leftovers.paths(item)) {
            const qint64 size = ParvexLeftovers::sizeOf(path);
            total += size;
            // The path is HTML-escaped because the box shows rich text, so a name holding "&" or
            // "<" appears as typed.
            lines << QDir::toNativeSeparators(path).toHtmlEscaped() + QStringLiteral(" (") +
                         formatSize(size) + QLatin1Char(')');
        }
    }
    // With nothing to list, no question is asked; DoRemove then finds no item present and reports
    // full removal.
    if (lines.isEmpty())
        return true;
    MessageBoxes::Box box(tr("Confirm Removal"),
                          tr("<b>These leftovers of Parvex-TMX will be deleted for good:</b>"
                             "<br><br>%1<br><br>%2 in all.<br><br><b>Do you want to delete them "
                             "now ?</b>")
                              .arg(lines.join(QStringLiteral("<br>")), formatSize(total)),
                          MessageBoxes::warningPicture(), 128);
    box.textFormat = Qt::RichText;
    // No is the default button, so pressing Enter does not delete anything.
    return MessageBoxes::instance().question(box, QMessageBox::No);
}

void RemoveParvexTMX::DoRemove()
{
    if (!confirm())
        return;
    const ParvexLeftovers leftovers = ParvexLeftovers::ofThisComputer();
    bool anyLeft = false;
    for (const ParvexLeftovers::Item item : ParvexLeftovers::Items) {
        // An item that is absent by now keeps whatever indicator it had.
        if (!leftovers.exists(item))
            continue;
        indicator(item)->setPixmap(QPixmap(leftovers.remove(item) ? Green : Yellow));
    }
    // The status comes from a second look at the disk after every removal, not from remove's
    // answers.
    for (const ParvexLeftovers::Item item : ParvexLeftovers::Items)
        anyLeft = anyLeft || leftovers.exists(item);

    if (anyLeft) {
        ui->label_Status->setText(tr("Some parts of Parvex-TMX was not removed from your system"));
        ui->label_SpaceUsed->setText(tr("See Yellow Indicators"));
    } else {
        ui->label_Status->setText(tr("Parvex-TMX was successfully removed from your system"));
        ui->label_SpaceUsed->setText(tr("No Space Wasted"));
    }
}

void RemoveParvexTMX::on_button_Close_clicked()
{
    close();
}

void RemoveParvexTMX::on_button_Done_clicked()
{
    close();
}

qlonglong RemoveParvexTMX::dirSize(QString dirPath)
{
    // Forwards to the free function of DiskUsage with the same name.
    return ::dirSize(dirPath);
}

QString RemoveParvexTMX::formatSize(qlonglong size)
{
    // Forwards to the free function of DiskUsage with the same name.
    return ::formatSize(size);
}
