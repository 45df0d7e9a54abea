/*
 * A settings dialog that ties each stored settings key to one widget through a single table of
 * fields, shows the stored values, checks what was typed and writes it back through SettingsFile.
 * It also hosts the maintenance buttons, which hand their work to Maintenance and report the
 * outcome in message boxes and button borders. The constructor's order matters: missing defaults
 * are written to the file first, the audio combo boxes are filled from the output device before
 * stored values are selected in them, and only then are the stored values loaded. Save asks
 * refusal() for a field to reject, writes every field at once, and closes the dialog only when
 * that write succeeded.
 */
#include "Settings.h"
#include "ui_Settings.h"

#include "AudioCapabilities.h"
#include "Clock.h"
#include "Maintenance.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "RestoreFromBackup.h"
#include "SettingsFile.h"
#include "Snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSlider>

namespace {

const QString SuccessPicture = QStringLiteral(":/assets/success.png");
// Edge length of the picture in every message box this dialog shows.
constexpr int PictureSize = 128;

MessageBoxes::Box boxWithPicture(const QString &title, const QString &text, const QString &picture)
{
    MessageBoxes::Box box(title, text, picture, PictureSize);
    // The picture also serves as the box's window icon.
    box.windowIcon = picture;
    return box;
}

// A failure whose text holds file names and the system's reasons: shown as
// typed, never read as markup.
void warnPlainly(const QString &title, const QString &text)
{
    MessageBoxes::Box box = boxWithPicture(title, text, MessageBoxes::warningPicture());
    // Plain text, so a path holding "<" or "&" is shown literally instead of being taken as
    // markup.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
}

// A frequency limit is read back as a whole number of hertz by the export
// and the queue dialog; a fraction would read there as 0 and drop every step.
bool isWholeHertz(SettingsKey key, const QString &text)
{
    bool ok = false;
    // toInt accepts only whole numbers: " 20 " passes once trimmed, while "20.5" and "" fail;
    // SettingsFile::isReadable must then also accept the untrimmed text.
    text.trimmed().toInt(&ok);
    return ok && SettingsFile::isReadable(key, text);
}

QString rangeText(SettingsKey key)
{
    const SettingsFile::Key &entry = SettingsFile::key(key);
    // The limits are cast to qint64 so the text shows whole numbers with no fraction.
    return QStringLiteral("%1 to %2").arg(qint64(entry.minimum)).arg(qint64(entry.maximum));
}

} // namespace

Settings::Settings(QWidget *parent) : QDialog(parent), ui(new Ui::Settings)
{
    ui->setupUi(this);
    ui->tabWidget->setCurrentIndex(0);
    // The reset and restore buttons stay off until the safety check box is ticked; see
    // on_checkBox_SaftyCheck_toggled.
    ui->pushButton_resetClientDB->setEnabled(false);
    ui->pushButton_RestoreDOZUDatabase->setEnabled(false);
    // The validator only limits typing; refusal() checks the stored range again through
    // SettingsFile before saving.
    ui->input_SnapshotDays->setValidator(new QIntValidator(1, 100, this));
    // The "+" pattern still lets the field be emptied while editing, which is why refusal() checks
    // for an empty prefix.
    ui->input_Prefix->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]+")), this));

    // Defaults go into the file first; the sample-rate and sample-size lists must be filled before
    // LoadSettings picks stored values out of them.
    DefaultSettings();
    GetSystemSampleRate();
    LoadSettings();
    getSnapshotCount();
    OSSpecificUIElements();
}

Settings::~Settings()
{
    delete ui;
}

QList<QPair<QString, QString>> Settings::dialogDefaults()
{
    auto values = SettingsFile::defaults(); // in the order of SettingsKey
    // The list is in SettingsKey order, so the key's int value indexes its entry; only this
    // dialog's default for UseSHS is changed to false.
    values[int(SettingsKey::UseSHS)].second = QStringLiteral("false");
    return values;
}

// Each field's kind decides which widget class valueOf and showValue cast to, so a kind must match
// its widget.
QList<Settings::Field> Settings::fields() const
{
    // The order in which the keys are read and written.
    return {
        {SettingsKey::UseHPF, Kind::Check, ui->_switch_FilterHighFreq},
        {SettingsKey::HPFValue, Kind::Text, ui->input_HPF_Value},
        {SettingsKey::UseLPF, Kind::Check, ui->_switch_FilterLowFreq},
        {SettingsKey::LPFValue, Kind::Text, ui->input_LPF_Value},
        {SettingsKey::UseSHS, Kind::Check, ui->_switch_CreateShortSets},
        {SettingsKey::OpenFlashDrive, Kind::Check, ui->checkBox_OpenFlashAfterExport},
        {SettingsKey::ShowOnlyClientsTherapyInList, Kind::Check,
         ui->checkBox_ShowOnlyClientsTherapyInList},
        {SettingsKey::UsingVisualFilters, Kind::Check, ui->checkBox_UsingVisualFilters},
        {SettingsKey::WinSleepOverride, Kind::Check, ui->checkBox_WinSleepOverride},
        {SettingsKey::startFullScreen, Kind::Check, ui->checkBox_startFullScreen},
        {SettingsKey::ShowRifeTable, Kind::Check, ui->checkBox_ShowRifeTable},
        {SettingsKey::SampleRate, Kind::ItemText, ui->comboBox_SampleRate},
        {SettingsKey::SampleSize, Kind::ItemText, ui->comboBox_SampleSize},
        {SettingsKey::Amplitude, Kind::SliderValue, ui->Slider_Amplitude},
        {SettingsKey::EncoderMode, Kind::ItemIndex, ui->comboBox_MP3EncoderMode},
        {SettingsKey::EncoderKBPS, Kind::ItemText, ui->comboBox_MP3BitRate},
        {SettingsKey::SnapshotDays, Kind::Text, ui->input_SnapshotDays},
        {SettingsKey::Prefix, Kind::Text, ui->input_Prefix},
        {SettingsKey::AutoIncrementPrefix, Kind::Check, ui->checkBox_AutoIncrementPrefix},
        {SettingsKey::NotifyDiskUsage, Kind::Check, ui->checkBox_NotifyDiskUsage},
        {SettingsKey::DiskSize, Kind::ItemIndex, ui->comboBox_DiskNotify},
    };
}

QString Settings::valueOf(const Field &field)
{
    switch (field.kind) {
    case Kind::Check:
        // Booleans are stored as the words "true" and "false".
        return static_cast<QCheckBox *>(field.widget)->isChecked() ? QStringLiteral("true")
                                                                   : QStringLiteral("false");
    case Kind::Text:
        return static_cast<QLineEdit *>(field.widget)->text();
    case Kind::ItemText:
        return static_cast<QComboBox *>(field.widget)->currentText();
    case Kind::ItemIndex:
        // Stored as the item's position, not its text.
        return QString::number(static_cast<QComboBox *>(field.widget)->currentIndex());
    case Kind::SliderValue:
        return QString::number(static_cast<QSlider *>(field.widget)->value());
    }
    return QString();
}

void Settings::showValue(const Field &field, const QString &value)
{
    switch (field.kind) {
    case Kind::Check:
        static_cast<QCheckBox *>(field.widget)->setChecked(SettingsFile::toBoolean(value));
        break;
    case Kind::Text:
        // Shown as stored, even where the field's validator would not let it
        // be typed.
        static_cast<QLineEdit *>(field.widget)->setText(value);
        break;
    case Kind::ItemText: {
        auto *combo = static_cast<QComboBox *>(field.widget);
        // A stored value the device no longer offers is not found, so the combo keeps the pick
        // made by GetSystemSampleRate.
        const int index = combo->findText(value);
        if (index >= 0)
            combo->setCurrentIndex(index);
        break;
    }
    case Kind::ItemIndex:
        // An index outside the items shows no item.
        static_cast<QComboBox *>(field.widget)->setCurrentIndex(SettingsFile::toWhole(value));
        break;
    case Kind::SliderValue:
        static_cast<QSlider *>(field.widget)->setValue(SettingsFile::toWhole(value));
        break;
    }
}

void Settings::DefaultSettings()
{
    // Runs before LoadSettings and writeSettings, both of which do nothing when
    // SettingsFile::exists() is false.
    SettingsFile::writeIfMissing(dialogDefaults());
}

void Settings::GetSystemSampleRate()
{
    const AudioCapabilities &output = AudioCapabilities::instance();
    const QList<int> rates = output.sampleRates();
    // With no output device the list is empty, and writeSettings then leaves the stored rate as it
    // is.
    for (int rate : rates)
        ui->comboBox_SampleRate->addItem(QString::number(rate));
    // Playback and export are always 16-bit.
    const QList<int> sizes = output.sampleSizes();
    // The size list holds at most the single item "16".
    if (sizes.contains(16))
        ui->comboBox_SampleSize->addItem(QStringLiteral("16"));

    // 44100 is preselected only when offered; a stored rate that is found replaces it in
    // LoadSettings.
    if (rates.contains(44100))
        ui->comboBox_SampleRate->setCurrentText(QStringLiteral("44100"));
    if (sizes.contains(16))
        ui->comboBox_SampleSize->setCurrentText(QStringLiteral("16"));
}

void Settings::LoadSettings()
{
    if (!SettingsFile::exists())
        return;
    const auto ini = SettingsFile::open();
    for (const Field &field : fields()) {
        const QString value = SettingsFile::text(*ini, field.key);
        // The stored rate and size are kept as read, even when the combo box cannot show them.
        if (field.key == SettingsKey::SampleRate)
            storedSampleRate = value;
        else if (field.key == SettingsKey::SampleSize)
            storedSampleSize = value;
        showValue(field, value);
    }
}

void Settings::SaveSettings()
{
    QString error;
    // The error text is dropped; this slot reports nothing either way.
    writeSettings(&error);
}

bool Settings::writeSettings(QString *error)
{
    // Without a settings file nothing is written, and that counts as success.
    if (!SettingsFile::exists())
        return true;
    QList<QPair<QString, QString>> values;
    for (const Field &field : fields()) {
        // An audio output that offers nothing (no device) leaves its combo box
        // empty: the stored value stays rather than an empty text.
        const auto *combo = qobject_cast<const QComboBox *>(field.widget);
        // Every ItemText field is a combo box, so combo is set whenever the kind test passes
        // before it is dereferenced.
        if (field.kind == Kind::ItemText && combo->count() == 0)
            continue;
        values.append({SettingsFile::name(field.key), valueOf(field)});
    }
    // All values go to SettingsFile::store in one call, in the order of fields().
    return SettingsFile::store(values, error);
}

Settings::Refusal Settings::refusal() const
{
    const SettingsKey days = SettingsKey::SnapshotDays;
    // Checked with SettingsFile's own rule for the key, since text loaded from the file can bypass
    // the input validator.
    if (!SettingsFile::isReadable(days, ui->input_SnapshotDays->text()))
        return {ui->input_SnapshotDays,
                tr("Backup restore points are kept for a whole number of days from %1.\n\n"
                   "Please enter the number of days.")
                    .arg(rangeText(days))};
    if (ui->input_Prefix->text().isEmpty())
        return {ui->input_Prefix, tr("The therapy list database prefix is empty.\n\nPlease "
                                     "enter at least one letter or digit.")};
    const struct
    {
        SettingsKey key;
        QLineEdit *field;
        QString name;
    } limits[] = {
        {SettingsKey::HPFValue, ui->input_HPF_Value, ui->_switch_FilterHighFreq->text()},
        {SettingsKey::LPFValue, ui->input_LPF_Value, ui->_switch_FilterLowFreq->text()},
    };
    for (const auto &limit : limits) {
        // Checks run in order: days, prefix, high-pass, low-pass; only the first failure is
        // returned, so one message at a time.
        if (!isWholeHertz(limit.key, limit.field->text()))
            return {
                limit.field,
                tr("The limit of \"%1\" must be a whole number of hertz, 0 or more; "
                   "\"%2\" is not.\n\nPlease enter a number without a fraction, such as %3.")
                    .arg(limit.name, limit.field->text(), SettingsFile::defaultText(limit.key))};
    }
    // A default Refusal has a null field, which the caller reads as nothing refused.
    return {};
}

void Settings::OSSpecificUIElements()
{
    ui->checkBox_WinSleepOverride->setText(
        QStringLiteral("Prevent Windows from entering sleep or hibernation state"));
}

void Settings::on_pushButton_Save_clicked()
{
    const Refusal refused = refusal();
    if (refused.field) {
        warnPlainly(tr("Settings Not Saved"), refused.why);
        // Focus goes to the offending field so it can be corrected at once.
        refused.field->setFocus();
        return;
    }
    QString error;
    if (!writeSettings(&error)) {
        warnPlainly(tr("Settings Not Saved"),
                    tr("The settings could not be saved to\n%1\n\n(%2)\n\nNothing was changed; "
                       "your choices are still shown in this window.")
                        .arg(SettingsFile::path(), error));
        return;
    }
    // The dialog closes only after the write succeeded; on failure the typed choices stay on
    // screen.
    accept();
}

void Settings::on_pushButton_cancel_clicked()
{
    reject();
}

// ---- Maintenance -----------------------------------------------------------

bool Settings::confirm(const QString &title, const QString &text)
{
    return MessageBoxes::instance().question(
        boxWithPicture(title, text, MessageBoxes::warningPicture()), QMessageBox::No);
}

void Settings::markButton(QWidget *button, bool success)
{
    // Sets a border colour for this button alone by its object name, green for success and red for
    // failure; this replaces any style sheet the button had.
    button->setStyleSheet(QStringLiteral("#%1 {border-color: %2;}")
                              .arg(button->objectName(), success ? QStringLiteral("#00AA00")
                                                                 : QStringLiteral("#FF0000")));
}

void Settings::getSnapshotCount()
{
    ui->label_SnapshotCount->setText(QString::number(Maintenance::snapshotCount()));
}

void Settings::on_toolButton_CreateBackupNow_clicked()
{
    QString reason;
    // The same date names the snapshot checked below when the press fails.
    const QDate today = Clock::instance().today();
    const bool made = Maintenance::createSnapshotNow(today, QLocale::system(), &reason);
    markButton(ui->toolButton_CreateBackupNow, made);
    // The count is refreshed whether or not the snapshot was written.
    getSnapshotCount();
    if (made)
        return;
    // A failed press leaves the day's snapshot as it was: the one there now,
    // if any, was made earlier (the first press of a day, or one after
    // "Clean up", has none to keep).
    const bool keptOne = QFileInfo(QDir(ProgramFolder::backupPath())
                                       .filePath(Snapshot::fileName(today, QLocale::system())))
                             .isFile();
    warnPlainly(tr("Backup Failed"),
                (keptOne ? tr("No snapshot of the client database could be made; the snapshot "
                              "made earlier today is kept as it was.")
                         : tr("No snapshot of the client database could be made.")) +
                    QStringLiteral("\n\n") + reason);
}

void Settings::on_toolButton_ClearAllBackups_clicked()
{
    if (confirm(tr("Confirm Snapshot Delete Action"),
                tr("Are you sure you want to clean out all snapshots now ? \n\nNew Backups will be "
                   "created when Zelvan is restarted")))
        Maintenance::removeAllSnapshots();
    // Refreshed even when the user declined, which leaves the count unchanged.
    getSnapshotCount();
}

void Settings::on_toolButton_RestoreBackup_clicked()
{
    // The window reloads the register when this dialog closes.
    RestoreFromBackup dialog(nullptr);
    dialog.setModal(true);
    dialog.exec();
}

void Settings::on_toolButton_clearWorkingDir_clicked()
{
    if (!confirm(tr("Confirm Clean-up"),
                 tr("Are you sure you want to clean the working directory ? \n\nAll previously "
                    "exported client therapies will be deleted to free up space")))
        return;
    const Maintenance::CleanUp outcome = Maintenance::cleanWorkingFolders();
    // NothingToClean counts as success for the border and shows no message box.
    markButton(ui->toolButton_clearWorkingDir, outcome != Maintenance::CleanUp::Failed);
    if (outcome == Maintenance::CleanUp::Cleaned) {
        MessageBoxes::instance().information(boxWithPicture(
            tr("Clean-up Successful"), tr("Successfully cleared the working directory ! \n\n"),
            SuccessPicture));
    } else if (outcome == Maintenance::CleanUp::Failed) {
        MessageBoxes::instance().warning(boxWithPicture(
            tr("Clean-up Failed"),
            tr("Couldnt clear working directory at this time ! \n\nPlease try again later or close "
               "Zelvan then remove some files manually"),
            MessageBoxes::warningPicture()));
    }
}

void Settings::on_checkBox_SaftyCheck_toggled(bool checked)
{
    ui->pushButton_resetClientDB->setEnabled(checked);
    // Both buttons follow the check box, enabled and disabled together.
    ui->pushButton_RestoreDOZUDatabase->setEnabled(checked);
}

void Settings::on_pushButton_resetClientDB_clicked()
{
    if (!confirm(tr("Confirm Database Reset Action"),
                 tr("Resetting Database means removing all entries and resetting all counters to "
                    "0\n\nThis is NOT RECOMMENDED as you will loose all data\n\nAre you sure you "
                    "want to purge and reset\nthe Client Database?")))
        return;
    QString error;
    if (!Maintenance::resetClientRegister(&error)) {
        // Reset failures show the register's path and the reason as plain text.
        warnPlainly(tr("Database Reset Failed"),
                    tr("The client database\n%1\ncould not be reset; nothing was removed.\n\n(%2)")
                        .arg(ProgramFolder::clientDatabasePath(), error));
        return;
    }
    MessageBoxes::instance().information(MessageBoxes::Box(
        QString(),
        tr("Databases has been Purged and Resetted.\n\nAll Data Dropped. All Counters Nullified"),
        MessageBoxes::logo(), PictureSize));
}

void Settings::on_pushButton_RestoreDOZUDatabase_clicked()
{
    if (!confirm(tr("Confirm DOZU Database Restore"),
                 tr("Are you sure you want to restore the original DOZU Database now ? \n\nAll "
                    "operator changes will be lost - Client therapies will need to be checked for "
                    "discrepancies")))
        return;
    // restoreLibrary is an instance method, so a Maintenance object is needed here.
    Maintenance maintenance;
    QString error;
    // Only Failed is reported; Restored and NoPristineCopy both close the question without any
    // message.
    if (maintenance.restoreLibrary(&error) == Maintenance::LibraryRestore::Failed) {
        warnPlainly(tr("Database Restore Failed"),
                    tr("The therapy library could not be restored; the previous one is still in "
                       "use.\n\n%1")
                        .arg(error));
    }
}
