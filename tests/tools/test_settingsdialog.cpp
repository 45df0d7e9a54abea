/*
 * Exercises the Settings dialog against a Settings.ini in a temporary home, with fake audio
 * capabilities deciding which sample rates and sizes the dialog may offer and fake message boxes
 * recording what it would tell the user. Helpers write the file from the dialog's defaults with
 * one value changed, read stored values back through a fresh QSettings, and compare raw bytes to
 * prove that nothing was written. Each test creates the fakes before the dialog, because widgets
 * are checked right after construction, then drives the widgets by object name and checks the
 * dialog's result, the file and the boxes shown. init clears the program folder first, so a dialog
 * that finds no file has to create one.
 */
#include "Settings.h"

#include "ChildWidget.h"
#include "FakeAudioCapabilities.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "TempHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

namespace {

// Reads the whole file. A file that cannot be opened, such as a missing one, gives an empty array,
// so two reads of a missing file compare equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Settings.ini holding the dialog's defaults with one value replaced.
void writeSettingsWith(const QString &key, const QString &value)
{
    // The old file is removed first, so writeIfMissing has nothing in its way and the QVERIFY
    // below expects it to succeed.
    QFile::remove(SettingsFile::path());
    auto values = Settings::dialogDefaults();
    // Only an entry whose key matches exactly is replaced. With a key that is not among the
    // defaults, the file holds the plain defaults.
    for (auto &entry : values) {
        if (entry.first == key)
            entry.second = value;
    }
    QVERIFY(SettingsFile::writeIfMissing(values));
}

QString storedText(const QString &key)
{
    // A new QSettings on the file reads what is on disk now, after the dialog's Save.
    QSettings ini(SettingsFile::path(), QSettings::IniFormat);
    // Keys live in the [Settings] group, so the group is prefixed: "LPFValue" is looked up as
    // "Settings/LPFValue".
    return SettingsFile::text(ini, QStringLiteral("Settings/") + key);
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private:
    // Temporary home shared by every test; init resets its program folder before each one.
    TempHome home;

private Q_SLOTS:
    // Qt Test calls this before every test function and before every data row, so each one starts
    // from an empty program folder with no Settings.ini left by the one before.
    void init()
    {
        QDir(home.programFolder()).removeRecursively();
        home.programFolder();
    }

    // With no file present, constructing the dialog must by itself write a file holding every
    // default, and its widgets must show those defaults.
    void missingFileGetsTheDialogsDefaultsAndShowsThem()
    {
        FakeAudioCapabilities output({22050, 44100, 48000}, {8, 16});
        Settings dialog;
        QVERIFY(SettingsFile::exists());

        // Every key in the writers' order, with duplicate removal off.
        QStringList lines = QString::fromUtf8(fileBytes(SettingsFile::path())).split('\n');
        // The file must begin with the group header. Blank lines are then dropped, so only the
        // key=value lines are compared, in order.
        QCOMPARE(lines.takeFirst(), QString("[Settings]"));
        lines.removeAll(QString());
        QStringList expected;
        for (const auto &entry : Settings::dialogDefaults())
            expected << entry.first + "=" + entry.second;
        QCOMPARE(lines, expected);
        // UseSHS is checked on its own, so a defaults list that lost this key cannot pass by
        // matching a file that lacks it as well.
        QVERIFY(expected.contains("UseSHS=false"));

        QCOMPARE(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
        QVERIFY(child<QCheckBox>(dialog, "_switch_FilterHighFreq")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "_switch_CreateShortSets")->isChecked());
        QCOMPARE(child<QLineEdit>(dialog, "input_HPF_Value")->text(), QString("20000"));
        QCOMPARE(child<QLineEdit>(dialog, "input_SnapshotDays")->text(), QString("15"));
        // 44100 is the default rate and is among the three rates offered, so it is the selected
        // one; all three offered rates become items.
        QCOMPARE(child<QComboBox>(dialog, "comboBox_SampleRate")->currentText(), QString("44100"));
        QCOMPARE(child<QComboBox>(dialog, "comboBox_SampleRate")->count(), 3);
        // The fake offers both 8 and 16, yet only one sample-size item is expected.
        QCOMPARE(child<QComboBox>(dialog, "comboBox_SampleSize")->count(), 1);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_MP3EncoderMode")->currentIndex(), 1);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_MP3BitRate")->currentText(), QString("256"));
        QCOMPARE(child<QComboBox>(dialog, "comboBox_DiskNotify")->currentIndex(), 3);
        QCOMPARE(child<QSlider>(dialog, "Slider_Amplitude")->value(), 100);
        // label_28 is expected to show the slider's value as text.
        QCOMPARE(child<QLabel>(dialog, "label_28")->text(), QString("100"));
        // Both advanced buttons start disabled; safetyCheckEnablesTheAdvancedButtons shows the
        // check box that enables them.
        QVERIFY(!child<QPushButton>(dialog, "pushButton_resetClientDB")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase")->isEnabled());
    }

    // What a stored value becomes after the dialog shows it and Save writes
    // it back untouched.
    void roundTrip_data()
    {
        // Each row stores one value, opens the dialog and saves without editing anything. "saved"
        // is what the file must hold afterwards.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        QTest::newRow("boolean upper case") << "UseHPF"
                                            << "TRUE"
                                            << "true";
        QTest::newRow("boolean False") << "UseLPF"
                                       << "False"
                                       << "false";
        QTest::newRow("boolean 0") << "ShowRifeTable"
                                   << "0"
                                   << "false";
        // A value that cannot be read shows (and is saved) as its default.
        QTest::newRow("boolean empty") << "NotifyDiskUsage"
                                       << ""
                                       << "true";
        // Unlike the empty row, other text does not fall back to the default: UseSHS defaults to
        // false, yet "yes" is saved as true.
        QTest::newRow("boolean other text") << "UseSHS"
                                            << "yes"
                                            << "true";
        // EncoderMode is a combo index. 0 is kept, while 7 or text with no number falls back to
        // index 1, the index a fresh dialog selects.
        QTest::newRow("encoder mode in range") << "EncoderMode"
                                               << "0"
                                               << "0";
        // Values outside their range show (and are saved) as their default.
        QTest::newRow("encoder mode out of range") << "EncoderMode"
                                                   << "7"
                                                   << "1";
        QTest::newRow("encoder mode no number") << "EncoderMode"
                                                << "fast"
                                                << "1";
        QTest::newRow("disk size out of range") << "DiskSize"
                                                << "99"
                                                << "3";
        // Per the row name, 7 is one past the last item, so it falls back to 3 just as 99 and -3
        // do.
        QTest::newRow("disk size one past the last item") << "DiskSize"
                                                          << "7"
                                                          << "3";
        QTest::newRow("disk size negative") << "DiskSize"
                                            << "-3"
                                            << "3";
        // The amplitude range holds 55 but not 150 or -5. Values outside it fall back to 100, the
        // slider value a fresh dialog shows.
        QTest::newRow("amplitude above") << "Amplitude"
                                         << "150"
                                         << "100";
        QTest::newRow("amplitude below") << "Amplitude"
                                         << "-5"
                                         << "100";
        QTest::newRow("amplitude inside") << "Amplitude"
                                          << "55"
                                          << "55";
        QTest::newRow("rate offered") << "SampleRate"
                                      << "48000"
                                      << "48000";
        // 96000 is not among the rates the fake offers, so it cannot be selected and is saved as
        // the default 44100.
        QTest::newRow("rate not offered") << "SampleRate"
                                          << "96000"
                                          << "44100";
        QTest::newRow("bit rate offered") << "EncoderKBPS"
                                          << "128"
                                          << "128";
        // 999 is not a bit rate the combo offers, so it is saved as 256, the default a fresh
        // dialog shows.
        QTest::newRow("bit rate not offered") << "EncoderKBPS"
                                              << "999"
                                              << "256";
        // The stored prefix must be written back unchanged, even though the row name says the
        // field's validator refuses it.
        QTest::newRow("prefix the validator refuses") << "Prefix"
                                                      << "A-b"
                                                      << "A-b";
        // SnapshotDays is not limited when it is read: 250 is saved as stored, although Save
        // refuses 0 or empty text typed into the field.
        QTest::newRow("snapshot days above 100") << "SnapshotDays"
                                                 << "250"
                                                 << "250";
        QTest::newRow("frequency limit") << "HPFValue"
                                         << "15000"
                                         << "15000";
    }

    void roundTrip()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        // Two rates and one size are offered, so the rate rows can test both an offered rate and
        // one that is not offered.
        FakeAudioCapabilities output({44100, 48000}, {16});
        writeSettingsWith(key, stored);
        Settings dialog;
        // Save with nothing edited must accept the dialog and write every field back.
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedText(key), saved);
    }

    // Save refuses, says which field and why, moves the focus to the field,
    // writes nothing and stays.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said"); // part of the box's text
        // The snapshot-days message is one fixed phrase for empty and zero alike. The limit
        // messages quote the refused text through %1, so for example "20,5" appears inside the
        // quotes.
        const QString days = "kept for a whole number of days from 1 to 999";
        const QString above = "The limit of \"Discard Frequencies Above\" must be a whole number "
                              "of hertz, 0 or more; \"%1\" is not.";
        const QString below = "The limit of \"Discard Frequencies Below\" must be a whole number "
                              "of hertz, 0 or more; \"%1\" is not.";
        QTest::newRow("snapshot days empty") << "input_SnapshotDays"
                                             << "" << days;
        QTest::newRow("snapshot days zero") << "input_SnapshotDays"
                                            << "0" << days;
        QTest::newRow("prefix empty") << "input_Prefix"
                                      << ""
                                      << "prefix is empty";
        QTest::newRow("upper limit with a fraction") << "input_HPF_Value"
                                                     << "20000.5" << above.arg("20000.5");
        QTest::newRow("upper limit no number") << "input_HPF_Value"
                                               << "high" << above.arg("high");
        QTest::newRow("upper limit empty") << "input_HPF_Value"
                                           << "" << above.arg("");
        // 99999999999 is a whole number of hertz but too large for the number type, and it must be
        // refused like the other bad inputs.
        QTest::newRow("upper limit too big for a number")
            << "input_HPF_Value"
            << "99999999999" << above.arg("99999999999");
        QTest::newRow("lower limit with a comma") << "input_LPF_Value"
                                                  << "20,5" << below.arg("20,5");
        QTest::newRow("lower limit negative") << "input_LPF_Value"
                                              << "-1" << below.arg("-1");
    }

    void saveRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, said);
        FakeAudioCapabilities output({44100}, {16});
        FakeMessageBoxes boxes;
        Settings dialog;
        // The bytes are taken after the dialog is built, because the dialog writes the file when
        // none exists.
        const QByteArray before = fileBytes(SettingsFile::path());
        auto *edit = child<QLineEdit>(dialog, field);
        edit->setText(text);
        // Toggling an unrelated check box gives Save a real change to write. An unchanged file
        // then shows that the refusal stopped the whole save, not just that one field.
        child<QCheckBox>(dialog, "checkBox_startFullScreen")->toggle();
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Focus must be on the refused edit after the click.
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(edit));
        QCOMPARE(fileBytes(SettingsFile::path()), before);
        // Exactly one box must appear for one click on Save.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Settings Not Saved"));
        // On failure the box's actual text is printed.
        QVERIFY2(boxes.last().text.contains(said), qPrintable(boxes.last().text));
    }

    void noAudioDeviceKeepsTheStoredRateAndSize()
    {
        // No rates or sizes at all: both combos stay empty, yet Save must keep the stored rate
        // 48000 and the default size 16.
        FakeAudioCapabilities noDevice({}, {});
        writeSettingsWith("SampleRate", "48000");
        Settings dialog;
        QCOMPARE(child<QComboBox>(dialog, "comboBox_SampleRate")->count(), 0);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_SampleSize")->count(), 0);
        // The amplitude change proves that Save really wrote the file, so the kept rate and size
        // are not just an untouched file.
        child<QSlider>(dialog, "Slider_Amplitude")->setValue(35);
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedText("SampleRate"), QString("48000"));
        QCOMPARE(storedText("SampleSize"), QString("16"));
        QCOMPARE(storedText("Amplitude"), QString("35"));
    }

    void savedValuesKeepOtherKeys()
    {
        FakeAudioCapabilities output({44100}, {16});
        // This first dialog only creates the file with its defaults.
        Settings first;
        {
            // The inner scope destroys this QSettings, which writes the added key to disk before
            // the second dialog reads the file.
            QSettings ini(SettingsFile::path(), QSettings::IniFormat);
            ini.setValue("Settings/UpdateServer", "https://updates.example.invalid");
        }
        Settings dialog;
        child<QLineEdit>(dialog, "input_LPF_Value")->setText("35");
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        QCOMPARE(storedText("LPFValue"), QString("35"));
        // A key the dialog does not show must survive its Save.
        QCOMPARE(storedText("UpdateServer"), QString("https://updates.example.invalid"));
    }

    void failedWriteIsReportedAndTheDialogStays()
    {
        FakeAudioCapabilities output({44100}, {16});
        FakeMessageBoxes boxes;
        QFile::remove(SettingsFile::path());
        // A folder where the file belongs: it exists, but cannot be written.
        QVERIFY(QDir().mkpath(SettingsFile::path() + "/inside"));
        // Nothing can be read from a directory, so the fields that Save checks come up empty and
        // must be filled before the write is tried.
        Settings dialog;
        // Nothing could be read: fill in what Save insists on.
        child<QLineEdit>(dialog, "input_SnapshotDays")->setText("15");
        child<QLineEdit>(dialog, "input_Prefix")->setText("C");
        child<QLineEdit>(dialog, "input_LPF_Value")->setText("20");
        child<QLineEdit>(dialog, "input_HPF_Value")->setText("18000");
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        // A failed write also leaves the dialog Rejected, and the one box must name the path that
        // could not be written.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Settings Not Saved"));
        QVERIFY(boxes.last().text.contains(SettingsFile::path()));
        // The directory is left in place, and the typed text is still in the dialog.
        QVERIFY(QFileInfo(SettingsFile::path()).isDir());
        QCOMPARE(child<QLineEdit>(dialog, "input_HPF_Value")->text(), QString("18000"));
    }

    void fileRemovedWhileOpenWritesNothing()
    {
        FakeAudioCapabilities output({44100}, {16});
        Settings dialog;
        // The dialog has already created the file, so removing it must succeed. Save then accepts
        // but must not create the file again.
        QVERIFY(QFile::remove(SettingsFile::path()));
        QTest::mouseClick(child<QPushButton>(dialog, "pushButton_Save"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!SettingsFile::exists());
    }

    void leavingWithoutSaveWritesNothing_data()
    {
        // "way" picks how the dialog is left: 0 is the Cancel button, 1 the Escape key, 2 closing
        // the window.
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close button") << 2;
    }

    void leavingWithoutSaveWritesNothing()
    {
        QFETCH(int, way);
        FakeAudioCapabilities output({44100}, {16});
        writeSettingsWith("HPFValue", "19000");
        const QByteArray before = fileBytes(SettingsFile::path());
        Settings dialog;
        // Shown so that Escape and close act on a visible window, and the isVisible check below
        // means something.
        dialog.show();
        // Edits to a text field and to the slider would change the file if leaving the dialog
        // saved them.
        child<QLineEdit>(dialog, "input_HPF_Value")->setText("100");
        child<QSlider>(dialog, "Slider_Amplitude")->setValue(10);
        if (way == 0)
            QTest::mouseClick(child<QPushButton>(dialog, "pushButton_cancel"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
        // Every way out must end Rejected, with a byte-identical file.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fileBytes(SettingsFile::path()), before);
    }

    // Checking the safety box enables both buttons, and unchecking it disables them again.
    void safetyCheckEnablesTheAdvancedButtons()
    {
        FakeAudioCapabilities output({44100}, {16});
        Settings dialog;
        auto *safety = child<QCheckBox>(dialog, "checkBox_SaftyCheck");
        auto *reset = child<QPushButton>(dialog, "pushButton_resetClientDB");
        auto *restore = child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase");
        safety->setChecked(true);
        QVERIFY(reset->isEnabled() && restore->isEnabled());
        safety->setChecked(false);
        QVERIFY(!reset->isEnabled() && !restore->isEnabled());
    }
};

// QTEST_MAIN creates the application object that widgets need and runs each private slot as a
// test.
QTEST_MAIN(TestSettingsDialog)
#include "test_settingsdialog.moc"
