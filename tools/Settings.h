#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QWidget;
enum class SettingsKey;

namespace Ui {
class Settings;
}

// The settings dialog: every key of Settings.ini on three tabs, Save and
// Cancel, and the maintenance actions on the program folder (snapshots, the
// export folders, and behind a safety check box the client register reset
// and the library restore). Each action takes effect at once; Save writes the
// settings, Cancel, Escape and the close button write nothing.
class Settings : public QDialog
{
    Q_OBJECT

public:
    explicit Settings(QWidget *parent = nullptr);
    ~Settings() override;

    // The 21 keys with the texts this dialog writes when Settings.ini is
    // missing: the program's defaults, duplicate removal off.
    static QList<QPair<QString, QString>> dialogDefaults();

public slots:
    void LoadSettings();
    void SaveSettings();
    void DefaultSettings();
    void GetSystemSampleRate();
    void OSSpecificUIElements();
    void on_pushButton_Save_clicked();
    void on_pushButton_cancel_clicked();

    void getSnapshotCount();
    void on_toolButton_CreateBackupNow_clicked();
    void on_toolButton_ClearAllBackups_clicked();
    void on_toolButton_RestoreBackup_clicked();
    void on_toolButton_clearWorkingDir_clicked();
    void on_checkBox_SaftyCheck_toggled(bool checked);
    void on_pushButton_resetClientDB_clicked();
    void on_pushButton_RestoreDOZUDatabase_clicked();

private:
    // How one key is shown and edited.
    enum class Kind
    {
        Check,      // check box: "true" / "false"
        Text,       // line edit: the text as typed
        ItemText,   // combo box: the current item's text
        ItemIndex,  // combo box: the current item's index
        SliderValue // slider: its value
    };
    struct Field
    {
        SettingsKey key;
        Kind kind;
        QWidget *widget;
    };
    QList<Field> fields() const;

    static QString valueOf(const Field &field);
    // Writes the keys to Settings.ini when it exists; false with the reason
    // when the file could not be written.
    bool writeSettings(QString *error);
    static void showValue(const Field &field, const QString &value);
    // The first field whose text cannot be saved, and why (for the user);
    // no field when everything can.
    struct Refusal
    {
        QWidget *field = nullptr;
        QString why;
    };
    Refusal refusal() const;
    bool confirm(const QString &title, const QString &text);
    void markButton(QWidget *button, bool success);

    Ui::Settings *ui;
    // The stored texts of the keys whose combo box the audio output may leave
    // empty: kept as they were when it offers nothing.
    QString storedSampleRate;
    QString storedSampleSize;
};
