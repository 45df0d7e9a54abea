/*
 * Runs the add-or-edit therapy wizard. The constructor picks the mode from the key: it loads the
 * stored therapy to edit, or proposes an item code to add. Page 1 opens only when page 0's four
 * text fields are non-empty. Each step added there passes FrequencyRowCheck and becomes a table
 * row whose hidden third column holds its run time in milliseconds. UpdateRuntime sums that column
 * into the total label. SaveLogic reads the frequency and hidden columns back into a TherapyRecord
 * for LibraryRecords.
 */
#include "addEditTherapyList.h"
#include "ui_addEditTherapyList.h"

#include "FrequencyRow.h"
#include "FrequencyValidator.h"
#include "ItemCode.h"
#include "LibraryRecords.h"
#include "MessageBoxes.h"
#include "SaveFailure.h"
#include "TableRows.h"
#include "TimeText.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Where the warning about the refused frequency sends the user to read more.
const char *const RefusedFrequencyArticle = "https://en.wikipedia.org/wiki/Infrasound";

// Column positions in the steps table; MachineTimeColumn holds the milliseconds that the total and
// the saved steps are read from.
enum Column
{
    FrequencyColumn = 0,
    RunTimeColumn = 1,
    MachineTimeColumn = 2
};

} // namespace

addEditTherapyList::addEditTherapyList(const QString &DOCID, QWidget *parent)
    : QDialog(parent), ui(new Ui::addEditTherapyList)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(MessageBoxes::logo()));
    // This is set up before any row is appended, so loaded rows stay in stored playing order until
    // a header is clicked.
    TableRows::sortOnHeaderClick(ui->tableWidgetRifeCodes);

    LoadSettings();
    this->DOCID = DOCID;

    if (!DOCID.isEmpty()) {
        editMode = true;
        EditLoadDataLogic(DOCID);
        ui->txtBox_ItemCode->setFocus();
        ui->MainHeaderLabel->setText(tr("Edit Current Therapy"));
    } else {
        editMode = false;
        // With auto-increment on, the code is proposed from the newest library code; otherwise the
        // field starts with the bare prefix.
        if (EditorSettings::current().AutoIncrementPrefix)
            GetLastItemID();
        else
            ui->txtBox_ItemCode->setText(EditorSettings::current().Prefix);
        ui->txtBox_ScifiName->setFocus();
        ui->MainHeaderLabel->setText(tr("Add New Therapy"));
    }

    ui->stackedWidget->setCurrentIndex(0);

    ui->tableWidgetRifeCodes->setColumnWidth(FrequencyColumn, 400);
    ui->tableWidgetRifeCodes->setColumnWidth(RunTimeColumn, 400);
    ui->tableWidgetRifeCodes->setColumnWidth(MachineTimeColumn, 0);
    // The milliseconds column stays in the table for totals and saving but is never shown.
    ui->tableWidgetRifeCodes->setColumnHidden(MachineTimeColumn, true);

    ui->Button_Back->setEnabled(false);

    // The validators shape what can be typed; the add slot still runs FrequencyRowCheck on the
    // texts.
    ui->lineEdit_Frequency->setValidator(new FrequencyValidator(2, 21000, 2, this));
    ui->lineEdit_RunTime->setValidator(new QIntValidator(1, 60, this));
    // Enter in an entry field adds the step; a field its validator does not
    // accept sends nothing, so Enter then does nothing.
    for (QLineEdit *field : {ui->lineEdit_Frequency, ui->lineEdit_RunTime})
        connect(field, &QLineEdit::returnPressed, this,
                &addEditTherapyList::on_pushButton_AddRifeCode_clicked);
}

addEditTherapyList::~addEditTherapyList()
{
    delete ui;
}

// Enter in a field presses no button: the dialog's default button would be
// "Clear List", which the user never pointed at.
void addEditTherapyList::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton *>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void addEditTherapyList::showMessage(const QString &text, int pictureSize)
{
    MessageBoxes::Box box(QString(), text, MessageBoxes::logo(), pictureSize);
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

void addEditTherapyList::on_stackedWidget_currentChanged(int pageIndex)
{
    if (pageIndex == 0) {
        ui->Button_Back->setEnabled(false);
        ui->Button_Next_Finish->setText(QStringLiteral("Next"));
    } else if (pageIndex == 1) {
        ui->Button_Back->setEnabled(true);
        ui->Button_Next_Finish->setText(QStringLiteral("Finish"));
    }
}

void addEditTherapyList::on_Button_Back_clicked()
{
    ui->stackedWidget->setCurrentIndex(ui->stackedWidget->currentIndex() - 1);
}

void addEditTherapyList::on_Button_Cancel_clicked()
{
    close();
}

void addEditTherapyList::on_Button_Next_Finish_clicked()
{
    if (ui->stackedWidget->currentIndex() == 1) {
        SaveLogic();
        return;
    }
    // Blanks count as filled: only an empty field is missing.
    if (ui->txtBox_ItemCode->text().isEmpty() || ui->txtBox_ScifiName->text().isEmpty() ||
        ui->txtBox_CommonName->text().isEmpty() ||
        ui->txtBox_Description->toPlainText().isEmpty()) {
        showMessage(
            tr("Required fields are empty, please verify all information before trying again..."),
            120);
        return;
    }
    ui->stackedWidget->setCurrentIndex(1);
    ui->lineEdit_Frequency->setFocus();
}

void addEditTherapyList::on_pushButton_Clear_clicked()
{
    MessageBoxes::Box box(tr("Confirm Clear Action"),
                          tr("Are you sure you want to clear the frequency list ?"),
                          MessageBoxes::logo(), 65);
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;
    // Rows are removed from the top until none remain; the total label is then reset directly
    // rather than recomputed.
    while (ui->tableWidgetRifeCodes->rowCount() > 0)
        ui->tableWidgetRifeCodes->removeRow(0);
    ui->label_DisplayTotalRuntime->setText(QStringLiteral("00:00:00"));
}

void addEditTherapyList::on_pushButton_AddRifeCode_clicked()
{
    FrequencyRow row;
    // Every outcome except Accepted returns before row is used, so nothing is appended.
    switch (FrequencyRowCheck::check(ui->lineEdit_Frequency->text(), ui->lineEdit_RunTime->text(),
                                     &row)) {
    case FrequencyRowCheck::Ignored:
        return;
    case FrequencyRowCheck::RunTimeOutOfFrame:
        showMessage(tr("Frequency runtime out of time frame..."), 65);
        return;
    case FrequencyRowCheck::FrequencyOutOfRange:
        showMessage(tr("Frequency out of range...\n\nFrequancy can not be\n\nBelow 1hz or above "
                       "50000hz"),
                    65);
        return;
    case FrequencyRowCheck::GhostFrequency: {
        MessageBoxes::Box box(
            tr("Zelvan - WARNING"),
            tr("Frequency <b>18.98</b> also known as the <b>\"Ghost\" or \"Fear "
               "Frequency\"</b>...<br><br>We strongly adviced against using it<br>We can not "
               "allow it to be included...<br><br>Read more about it <a href='%1'>Here</a>")
                .arg(QLatin1String(RefusedFrequencyArticle)),
            MessageBoxes::logo(), 65);
        // Unlike the other boxes this one uses rich text, because the message carries bold markup
        // and a link.
        box.textFormat = Qt::RichText;
        MessageBoxes::instance().warning(box);
        return;
    }
    case FrequencyRowCheck::Accepted:
        break;
    }

    // The cells follow Column: the frequency as typed, the visible run time, then the hidden
    // milliseconds.
    TableRows::append(ui->tableWidgetRifeCodes, {row.frequency, row.runTime, row.machineTime});
    UpdateRuntime();
    // Past eight rows, the table scrolls so that the newly added row shows at the bottom.
    if (ui->tableWidgetRifeCodes->rowCount() > 8)
        ui->tableWidgetRifeCodes->scrollToBottom();
    ui->lineEdit_Frequency->clear();
    // The run time is refilled with 3 for the next step, and focus goes back to the frequency
    // field.
    ui->lineEdit_RunTime->setText(QStringLiteral("3"));
    ui->lineEdit_Frequency->setFocus();
}

void addEditTherapyList::on_tableWidgetRifeCodes_cellDoubleClicked(int row)
{
    // A double click on any cell removes its whole row, and the total is recomputed.
    ui->tableWidgetRifeCodes->removeRow(row);
    UpdateRuntime();
}

void addEditTherapyList::UpdateRuntime()
{
    qint64 total = 0;
    // A cell that is not a number counts as 0, which is what toLongLong returns when it fails.
    for (const QString &ms : TableRows::column(ui->tableWidgetRifeCodes, MachineTimeColumn))
        total = saturatingAdd(total, ms.toLongLong());
    ui->label_DisplayTotalRuntime->setText(msToTime(total));
}

QString addEditTherapyList::msToTime(qint64 msecs)
{
    return ::msToTime(msecs);
}

QString addEditTherapyList::CalcMinutesFromMS(qint64 msecs)
{
    return RowTime::CalcMinutesFromMS(msecs);
}

qint64 addEditTherapyList::MinToMs(qint64 Minutes)
{
    return RowTime::MinToMs(Minutes);
}

QString addEditTherapyList::CommaToPointHpr(const QString &PlainTextFrequency)
{
    return FrequencyRowCheck::CommaToPointHpr(PlainTextFrequency);
}

void addEditTherapyList::LoadSettings()
{
    EditorSettings::LoadSettings();
}

void addEditTherapyList::GetLastItemID()
{
    // When the library cannot be read, the field keeps what it had; an empty library still gets a
    // proposal.
    const std::optional<QString> newest = LibraryRecords::newestItemCode();
    if (newest)
        ui->txtBox_ItemCode->setText(ItemCode::propose(EditorSettings::current().Prefix, *newest));
}

void addEditTherapyList::EditLoadDataLogic(const QString &DOCID)
{
    TherapyRecord record;
    const LibraryRecords::Outcome outcome = LibraryRecords::load(DOCID, record);
    // Only CannotOpen returns early; every other outcome fills the fields from whatever record
    // holds.
    if (outcome == LibraryRecords::Outcome::CannotOpen)
        return;
    // A key without a record leaves every field empty, the total included.
    ui->txtBox_ItemCode->setText(record.ItemCode);
    ui->txtBox_ScifiName->setText(record.ScientificName);
    ui->txtBox_CommonName->setText(record.CommonName);
    // Plain text, as it is saved: markup read as such would be lost on save.
    ui->txtBox_Description->setPlainText(record.Description);
    ui->label_DisplayTotalRuntime->setText(record.TotalTime);
    for (const TherapyStep &step : record.steps)
        TableRows::append(
            ui->tableWidgetRifeCodes,
            {step.frequency, CalcMinutesFromMS(step.runTime.toLongLong()), step.runTime});
    // The stored total stays shown until the rows change.
}

void addEditTherapyList::SaveLogic()
{
    // A therapy with no steps is refused before any database call.
    if (ui->tableWidgetRifeCodes->rowCount() == 0) {
        showMessage(tr("No Rife Frequency Sequences found..."), 65);
        return;
    }

    TherapyRecord record;
    record.DOCID = DOCID;
    record.ItemCode = ui->txtBox_ItemCode->text();
    record.ScientificName = ui->txtBox_ScifiName->text();
    record.CommonName = ui->txtBox_CommonName->text();
    record.Description = ui->txtBox_Description->toPlainText();
    record.TotalTime = ui->label_DisplayTotalRuntime->text();
    const QStringList frequencies = TableRows::column(ui->tableWidgetRifeCodes, FrequencyColumn);
    const QStringList runTimes = TableRows::column(ui->tableWidgetRifeCodes, MachineTimeColumn);
    record.steps.reserve(frequencies.size());
    for (int i = 0; i < frequencies.size(); ++i)
        record.steps.append({frequencies.at(i), runTimes.at(i)});

    // A failed save leaves the library's therapy as it was, and the dialog
    // open with what the user entered, so nothing is lost.
    QString reason;
    if (editMode) {
        if (LibraryRecords::update(record, &reason) == LibraryRecords::Outcome::Done) {
            // The close waits CloseDelayAfterEditMs; because the timer is tied to this dialog, it
            // never fires once the dialog is destroyed.
            QTimer::singleShot(CloseDelayAfterEditMs, this, &QWidget::close);
            return;
        }
        showSaveFailure(QStringLiteral("Failed to update Medical record for ") + DOCID +
                            QLatin1Char(' ') + record.CommonName,
                        reason, 65);
        return;
    }
    // A failed insert leaves DOCID empty, so the next Finish tries a fresh insert.
    if (LibraryRecords::insert(record, &reason) != LibraryRecords::Outcome::Done) {
        showSaveFailure(QStringLiteral("Failed to add record to Datablase"), reason, 65);
        return;
    }
    // The new key is kept so that docId() reports the added therapy after the dialog closes.
    DOCID = record.DOCID;
    close();
}
