/*
 * Checks that the main window applies whatever the settings dialog saved or changed once that
 * dialog closes. Before each test, init builds a fresh WindowEnvironment, a fake audio output
 * offering only 44100 Hz at 16 bits, two clients and a library with one two-step item; cleanup
 * destroys them. Each test first queues its dialog actions through whenSettingsRun, then opens the
 * dialog from a button or a menu action, and checks the window only after the dialog has closed.
 */
#include "MainWindow.h"

#include "ChildWidget.h"
#include "FakeAudioCapabilities.h"
#include "ProgramFolder.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs `use` on the settings dialog the next action opens; `use` closes it.
void whenSettingsRun(std::function<void(QDialog &)> use)
{
    // A zero-delay timer fires only once an event loop runs, which here is the dialog's own modal
    // loop, entered by the click or trigger that opens it; `use` must close the dialog or that
    // loop never returns. If no dialog is modal when the timer fires, `use` is not called.
    QTimer::singleShot(0, [use] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            use(*dialog);
    });
}

// Each call leaves a library holding only this one item; the restore test relies on that, since
// the copy it saves shows a single row.
void writeLibrary(const QString &itemCode, const QVector<LibraryDatabase::Step> &steps)
{
    QVERIFY(ViewData::createLibrary(
        {ViewData::therapy(itemCode, "Name " + itemCode, "Common", "About", steps)}));
}

} // namespace

// What the window does around the settings dialog: whatever the dialog saved
// or changed is in force and shown once it closes.
class TestSettingsOpener : public QObject
{
    Q_OBJECT
private:
    // Owned per test: created in init and reset in cleanup, so no test sees another's files or
    // settings.
    std::unique_ptr<WindowEnvironment> env;
    std::unique_ptr<FakeAudioCapabilities> output;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<WindowEnvironment>();
        output = std::make_unique<FakeAudioCapabilities>(QList<int>{44100}, QList<int>{16});
        // Default settings, with UsingVisualFilters set to true.
        env->writeDefaultSettingsWith({{"UsingVisualFilters", "true"}});
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, ViewData::named("Ada")));
        QVERIFY(ViewData::addClient(2, ViewData::named("Bo")));
        // One item, C001, with steps at 1000 and 300; the first test checks how these two rows are
        // marked.
        writeLibrary("C001", {{"1000", 60000}, {"300", 60000}});
    }

    void cleanup()
    {
        // Destroyed in the reverse of their order of creation.
        output.reset();
        env.reset();
    }

    // The frequency rows are marked by the limits in force when the list is
    // filled: the new limit shows only when the settings are loaded first.
    void savedSettingsAreInForceBeforeTheListsRefill()
    {
        MainWindow window;
        whenSettingsRun([](QDialog &dialog) {
            child<QLineEdit>(dialog, "input_HPF_Value")->setText("500");
            child<QSlider>(dialog, "Slider_Amplitude")->setValue(40);
            child<QPushButton>(dialog, "pushButton_Save")->click();
        });
        // This click returns only after Save has closed the dialog, so every check below sees the
        // state after closing.
        child<QToolButton>(window, "toolButton_OpenSettings")->click();

        QCOMPARE(window.settings().HPFValue, 500.0);
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_A")->value(), 40);
        // The saved amplitude of 40 reaches both the channel A slider and the slider for both
        // channels.
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_Both")->value(), 40);
        const auto *steps = child<QTableWidget>(window, "tableWidget_RifeCodes");
        QCOMPARE(steps->rowCount(), 2);
        // With the limit at 500, the 1000 step is expected red and the 300 step green.
        QCOMPARE(steps->item(0, 1)->background().color(), QColor("#FF0000"));
        QCOMPARE(steps->item(1, 1)->background().color(), QColor("#00FF00"));
        // Refilling the lists keeps the first client selected.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->currentRow(), 0);
    }

    void cancelledDialogLeavesTheSettings()
    {
        MainWindow window;
        whenSettingsRun([](QDialog &dialog) {
            child<QLineEdit>(dialog, "input_HPF_Value")->setText("500");
            child<QPushButton>(dialog, "pushButton_cancel")->click();
        });
        window.findChild<QAction *>("action_Options")->trigger();
        // Cancel discards the typed 500, so the default of 20000 stays in force.
        QCOMPARE(window.settings().HPFValue, 20000.0);
    }

    // A reset or a library restore done in the dialog shows in the window's
    // tables, whichever way the dialog closes.
    void maintenanceShowsInTheTables()
    {
        writeLibrary("P001", {{"528", 60000}});
        // Saves a library holding only P001 as the installed copy that the restore button reads,
        // then writes C001 over the working library.
        QVERIFY(QFile::copy(ProgramFolder::libraryPath(), env->installFile("iX.zvdb")));
        writeLibrary("C001", {{"1000", 60000}});

        MainWindow window;
        QCOMPARE(child<QTableWidget>(window, "tableClients")->rowCount(), 2);
        whenSettingsRun([this](QDialog &dialog) {
            // Both maintenance buttons are used with the safety box checked, and each button's
            // question is answered Yes before its click.
            child<QCheckBox>(dialog, "checkBox_SaftyCheck")->setChecked(true);
            env->boxes.answerNext(QMessageBox::Yes);
            child<QPushButton>(dialog, "pushButton_resetClientDB")->click();
            env->boxes.answerNext(QMessageBox::Yes);
            child<QPushButton>(dialog, "pushButton_RestoreDOZUDatabase")->click();
            // Closing by reject, not Save, shows that the tables refresh either way.
            dialog.reject();
        });
        window.findChild<QAction *>("action_Options")->trigger();

        QCOMPARE(child<QTableWidget>(window, "tableClients")->rowCount(), 0);
        const auto *therapies = child<QTableWidget>(window, "tableTherapyList");
        // The clients are gone after the reset, and the restore brought back the single P001 item.
        QCOMPARE(therapies->rowCount(), 1);
        QCOMPARE(therapies->item(0, 1)->text(), QString("P001"));
    }
};

QTEST_MAIN(TestSettingsOpener)
#include "test_settingsopener.moc"
