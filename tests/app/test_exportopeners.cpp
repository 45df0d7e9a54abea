/*
 * Tests how the main window opens the export and flash-storage dialogs. Each test slot gets a
 * fresh WindowEnvironment and FakeMountedVolumes from init, with a library of two therapies and
 * three clients, and cleanup drops them again. A modal dialog is caught by whenDialogRuns: a
 * zero-delay timer notes what the dialog showed in a shared Seen and rejects it, so the call that
 * opened it returns and the test compares what was noted. Message boxes go through env->boxes,
 * which records each box and can be given its answer beforehand. The batch tests check the files
 * written under the exported-therapies folder.
 */
#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelTestData.h"
#include "ExportOpeners.h"
#include "FakeMountedVolumes.h"
#include "MainPages.h"
#include "ProgramFolder.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a modal dialog showed when it came up.
struct Seen
{
    // Stays false when no modal dialog is active as the timer fires; the tests read that as "no
    // dialog opened".
    bool opened = false;
    QString className;
    QString header;
    QString name;  // Label_ClientName of the export dialog
    QString other; // Label_TherapyName of the export dialog
};

// Notes the modal dialog the next action opens, then closes it.
std::shared_ptr<Seen> whenDialogRuns()
{
    // Shared so the Seen outlives this function: the timer's lambda fills it later, and the test
    // reads the same object.
    auto seen = std::make_shared<Seen>();
    // A zero timer fires on the next pass of any event loop, so when the action opens a modal
    // dialog, that dialog's own loop runs it while the dialog is active; with no dialog, the
    // test's qWait(0) runs it and it returns early.
    QTimer::singleShot(0, [seen] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen->opened = true;
        seen->className = dialog->metaObject()->className();
        // The header is read from every dialog caught; the two labels only where they exist, so a
        // flash dialog leaves name and other empty.
        seen->header = child<QLabel>(*dialog, "MainHeaderLabel")->text();
        if (auto *name = dialog->findChild<QLabel *>("Label_ClientName"))
            seen->name = name->text();
        if (auto *other = dialog->findChild<QLabel *>("Label_TherapyName"))
            seen->other = other->text();
        // Rejecting ends the dialog's loop, which lets the triggering call return to the test.
        dialog->reject();
    });
    return seen;
}

void trigger(const MainWindow &window, const QString &action)
{
    child<QAction>(window, action)->trigger();
}

void click(const MainWindow &window, const QString &button)
{
    child<QToolButton>(window, button)->click();
}

void showPage(const MainWindow &window, int page)
{
    // The rows below use index 0 for the clients page, 1 for the library, 2 for the control page
    // and 4 for the welcome page.
    child<QStackedWidget>(window, "MainStackWidget")->setCurrentIndex(page);
}

} // namespace

// The main window's openers of the export and flash-storage dialogs: which
// dialog each entry opens on which page, the refusals, the library's context
// menu and the batch over every client.
class TestExportOpeners : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so each slot gets a new environment built in init and destroyed in cleanup.
    std::unique_ptr<WindowEnvironment> env;
    std::unique_ptr<FakeMountedVolumes> volumes;

    QString exported() const { return ProgramFolder::exportedTherapiesPath(); }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<WindowEnvironment>();
        volumes = std::make_unique<FakeMountedVolumes>();
        env->writeDefaultSettingsWith({});
        // Aloe's common name shortens to "Aloe", the other name the therapy export must show.
        LibraryDatabase::Therapy aloe = ChannelTestData::therapy("Aloe vera", {"1000:300"});
        aloe.ItemCode = "C123";
        aloe.CommonName = "Aloe, Barbadensis or Kumari";
        const QVector<qint64> ids =
            ChannelTestData::writeLibrary({aloe, ChannelTestData::therapy("Beta", {"2000:300"})});
        // Ann Lee comes first and has only Aloe; Cy Fox has both therapies.
        ChannelTestData::writeClients({{"Ann", "Lee", "Morning", QImage(), {ids.at(0)}},
                                       {"Bo", "Ray", "Noon", QImage(), {ids.at(1)}},
                                       {"Cy", "Fox", "Evening", QImage(), {ids.at(0), ids.at(1)}}});
    }
    void cleanup()
    {
        // Released in the reverse order of their creation in init.
        volumes.reset();
        env.reset();
    }

    // Rows trace the cut: "A or B, C" gives "A" because " or " comes before the comma; " or Aloe"
    // gives an empty name; the blank before a comma is kept; a capital "Or" is no cut.
    void shortOtherNames_data()
    {
        QTest::addColumn<QString>("commonName");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("list with or") << "X, Y or Z"
                                      << "X";
        QTest::newRow("whole name") << "Aloe"
                                    << "Aloe";
        QTest::newRow("begins with or") << " or Aloe"
                                        << "";
        QTest::newRow("blank before the comma stays") << "Aloe , Kumari"
                                                      << "Aloe ";
        QTest::newRow("or before the comma") << "A or B, C"
                                             << "A";
        QTest::newRow("Or in capitals is no cut") << "A Or B"
                                                  << "A Or B";
    }
    void shortOtherNames()
    {
        QFETCH(QString, commonName);
        QFETCH(QString, shortName);
        QCOMPARE(ExportOpeners::shortOtherName(commonName), shortName);
    }

    // Each entry by the page shown: the client export, the therapy export,
    // or the box that asks for a selection.
    void exportEntriesRouteByPage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("opened"); // "client", "therapy" or "" (none)
        QTest::addColumn<QString>("box");
        // The page shown once the entry has run; a dialog opened from another page may switch to
        // the clients page.
        QTest::addColumn<int>("pageAfter");
        // The two refusal texts differ only in capitals, one from the export button and one from
        // the flash button.
        const QString toolBox = "No Client or Therapy selected... First select a Client or a "
                                "Therapy from either\n\nThe Client List or the Therapy List...";
        const QString flashBox = "No Client or Therapy selected... First select a client or a "
                                 "therapy from either\n\nThe Client List or the Therapy List...";
        QTest::newRow("menu export, clients") << "actionExport_Therapy_To_File" << 0 << "client"
                                              << "" << 0;
        QTest::newRow("menu export, library") << "actionExport_Therapy_To_File" << 1 << "therapy"
                                              << "" << 1;
        // On the control and welcome pages the menu entry opens the client export and shows the
        // clients page, where the tool button on the welcome page refuses with a box and stays.
        QTest::newRow("menu export, control page")
            << "actionExport_Therapy_To_File" << 2 << "client"
            << "" << 0;
        QTest::newRow("menu export, welcome") << "actionExport_Therapy_To_File" << 4 << "client"
                                              << "" << 0;
        QTest::newRow("tool export, clients") << "toolButton_ExportTherapy" << 0 << "client"
                                              << "" << 0;
        QTest::newRow("tool export, library") << "toolButton_ExportTherapy" << 1 << "therapy"
                                              << "" << 1;
        QTest::newRow("tool export, welcome")
            << "toolButton_ExportTherapy" << 4 << "" << toolBox << 4;
        QTest::newRow("tool flash, clients") << "toolButton_CopyToFlashdrive" << 0 << "client flash"
                                             << "" << 0;
        QTest::newRow("tool flash, library")
            << "toolButton_CopyToFlashdrive" << 1 << "therapy flash"
            << "" << 1;
        QTest::newRow("tool flash, welcome")
            << "toolButton_CopyToFlashdrive" << 4 << "" << flashBox << 4;
        QTest::newRow("menu flash, clients") << "actionSend_To_flash_Storage" << 0 << "client flash"
                                             << "" << 0;
        QTest::newRow("menu flash, library")
            << "actionSend_To_flash_Storage" << 1 << "therapy flash"
            << "" << 1;
        // The menu's flash entry on the control page opens nothing and shows no box.
        QTest::newRow("menu flash, control page") << "actionSend_To_flash_Storage" << 2 << ""
                                                  << "" << 2;
    }
    void exportEntriesRouteByPage()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        QFETCH(QString, opened);
        QFETCH(QString, box);
        QFETCH(int, pageAfter);
        MainWindow window;
        showPage(window, page);
        // Queued before the trigger, so the timer is pending when the dialog's loop starts.
        const auto seen = whenDialogRuns();
        if (entry.startsWith("action"))
            trigger(window, entry);
        else
            click(window, entry);
        // Runs the timer if no dialog ran it, so seen->opened is settled before it is checked.
        QTest::qWait(0);

        if (opened == "client") {
            // The client on the clients page's current row, Ann Lee, with her "Morning" as the
            // other name.
            QCOMPARE(seen->className, QString("ExportToWaveFile"));
            QCOMPARE(seen->name, QString("Ann Lee"));
            QCOMPARE(seen->other, QString("Morning"));
        } else if (opened == "therapy") {
            QCOMPARE(seen->className, QString("ExportToWaveFile"));
            // The library's first therapy, Aloe vera, with its common name cut to "Aloe".
            QVERIFY(seen->header.contains("Exporting Aloe vera to File"));
            QCOMPARE(seen->other, QString("Aloe"));
        } else if (opened == "client flash") {
            QCOMPARE(seen->className, QString("ExportToFlashDrive"));
            QCOMPARE(seen->header,
                     QString("Export Selected Therapies For Ann Lee To Flash Storage"));
        } else if (opened == "therapy flash") {
            QCOMPARE(seen->className, QString("ExportToFlashDrive"));
            QCOMPARE(seen->header, QString("Export Therapies To Flash Storage"));
        } else {
            QVERIFY(!seen->opened);
        }
        if (box.isEmpty()) {
            QCOMPARE(env->boxes.count(), 0);
        } else {
            QCOMPARE(env->boxes.count(), 1);
            QCOMPARE(env->boxes.last().text, box);
            QVERIFY(env->boxes.last().title.isEmpty());
            // Every refusal box has no title and a picture size of 50.
            QCOMPARE(env->boxes.last().pictureSize, 50);
        }
        QCOMPARE(child<QStackedWidget>(window, "MainStackWidget")->currentIndex(), pageAfter);
    }

    void nothingSelectedIsRefused()
    {
        // Empty client list and library, so no row can be selected on either page.
        ChannelTestData::writeClients({});
        ChannelTestData::writeLibrary({});
        MainWindow window;
        showPage(window, MainPages::ClientsPage);
        auto seen = whenDialogRuns();
        click(window, "toolButton_ExportTherapy");
        QCOMPARE(env->boxes.last().text, QString("Select a client first from the list..."));
        click(window, "toolButton_CopyToFlashdrive");
        // A count of 2 shows the flash button added a box of its own.
        QCOMPARE(env->boxes.count(), 2);
        QCOMPARE(env->boxes.last().text, QString("Select a client first from the list..."));
        showPage(window, MainPages::TherapyPage);
        click(window, "toolButton_ExportTherapy");
        QCOMPARE(env->boxes.last().text, QString("Select a therapy first from the list..."));
        // The pending timer fires here and finds no dialog.
        QTest::qWait(0);
        QVERIFY(!seen->opened);
    }

    // The library list's "Export" entry opens the therapy export for the
    // therapy it was opened on.
    void contextMenuExportOpensTheTherapyExport()
    {
        MainWindow window;
        showPage(window, MainPages::TherapyPage);
        auto *list = child<QTableWidget>(window, "tableTherapyList");
        // Row 1 is Beta, the second therapy written, so the menu's entry reads "Export Beta".
        list->setCurrentCell(1, 0);
        // Calls the slot by name, as a right click on the list would.
        QMetaObject::invokeMethod(&window, "on_tableTherapyList_customContextMenuRequested",
                                  Q_ARG(QPoint, QPoint(5, 5)));
        // The menu deletes itself once it closes.
        QPointer<QMenu> menu = window.findChild<QMenu *>("ResaultMenu");
        // A QPointer turns null once the menu deletes itself, which the guarded close at the end
        // relies on.
        QVERIFY(menu);
        QAction *exportEntry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == "Export Beta")
                exportEntry = action;
        }
        QVERIFY(exportEntry);
        const auto seen = whenDialogRuns();
        exportEntry->trigger();
        QCOMPARE(seen->className, QString("ExportToWaveFile"));
        QVERIFY(seen->header.contains("Exporting Beta to File"));
        if (menu)
            menu->close();
    }

    // Three clients; Cancel in the second dialog lets the second finish and
    // the third never starts. Row 0 is current afterwards.
    void batchCancelledInTheSecondClient()
    {
        MainWindow window;
        showPage(window, MainPages::ClientsPage);
        QStringList seen;
        // Polls every 2 ms while the trigger below blocks inside the batch dialog; each status is
        // noted once, so the second client is cancelled only once.
        QTimer watch;
        connect(&watch, &QTimer::timeout, &window, [&seen] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const QString status = child<QLabel>(*dialog, "label_BatchStatus")->text();
            if (!status.startsWith("Exporting Sequence") || seen.contains(status))
                return;
            seen << status;
            if (status == "Exporting Sequence 2 / 3")
                child<QPushButton>(*dialog, "button_Cancel")->click();
        });
        watch.start(2);
        // The batch asks for confirmation first; this answer lets it start.
        env->boxes.answerNext(QMessageBox::Yes);
        trigger(window, "actionExport_All_Clients_Therapies_Batch_Export");
        watch.stop();

        QCOMPARE(env->boxes.count(), 1);
        QCOMPARE(env->boxes.last().title, QString("Confirm Client Batch Export"));
        // The confirmation's default button is No, so only an explicit Yes starts the batch.
        QCOMPARE(env->boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(seen, (QStringList{"Exporting Sequence 1 / 3", "Exporting Sequence 2 / 3"}));
        // Each client finished gets a folder of its own name holding a non-empty file; Cy Fox, the
        // third, gets no folder.
        QVERIFY(QFileInfo(exported() + "/Ann Lee/Ann Lee-(Morning)-00-00-00.mp3").size() > 0);
        QVERIFY(QFileInfo(exported() + "/Bo Ray/Bo Ray-(Noon)-00-00-00.mp3").size() > 0);
        QVERIFY(!QDir(exported() + "/Cy Fox").exists());
        // Row 0 is current again after the batch, though the batch went through the later clients.
        QCOMPARE(child<QTableWidget>(window, "tableClients")->currentRow(), 0);
    }

    // The batch goes over every client, also those the search hides.
    void batchReachesClientsTheSearchHides()
    {
        MainWindow window;
        showPage(window, MainPages::ClientsPage);
        // The search "Bo" leaves only Bo Ray in the list; the batch still writes all three
        // clients.
        child<QLineEdit>(window, "lineEdit_SearchQueryClient")->setText("Bo");
        env->boxes.answerNext(QMessageBox::Yes);
        trigger(window, "actionExport_All_Clients_Therapies_Batch_Export");

        QVERIFY(QFileInfo(exported() + "/Ann Lee/Ann Lee-(Morning)-00-00-00.mp3").size() > 0);
        QVERIFY(QFileInfo(exported() + "/Bo Ray/Bo Ray-(Noon)-00-00-00.mp3").size() > 0);
        QVERIFY(QFileInfo(exported() + "/Cy Fox/Cy Fox-(Evening)-00-00-00.mp3").size() > 0);
        QCOMPARE(env->boxes.count(), 1); // the confirmation only
    }

    void batchNeedsAYes()
    {
        MainWindow window;
        const auto seen = whenDialogRuns();
        // With No the batch opens no dialog and never creates the exported-therapies folder.
        env->boxes.answerNext(QMessageBox::No);
        trigger(window, "actionExport_All_Clients_Therapies_Batch_Export");
        QTest::qWait(0);
        QVERIFY(!seen->opened);
        QVERIFY(!QDir(exported()).exists());
    }

    void emptyRegisterOpensNoDialog()
    {
        // An empty register with Yes answered opens no dialog, and the single box counted is the
        // confirmation.
        ChannelTestData::writeClients({});
        MainWindow window;
        const auto seen = whenDialogRuns();
        env->boxes.answerNext(QMessageBox::Yes);
        trigger(window, "actionExport_All_Clients_Therapies_Batch_Export");
        QTest::qWait(0);
        QVERIFY(!seen->opened);
        QCOMPARE(env->boxes.count(), 1);
    }
};

QTEST_MAIN(TestExportOpeners)
#include "test_exportopeners.moc"
