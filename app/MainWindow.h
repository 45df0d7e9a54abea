#pragma once

#include "MainPages.h"
#include "SettingsFile.h"
#include "VersionCheck.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ChannelDesk;
class QCloseEvent;
class QResizeEvent;
class Controller;
class QTimer;
class TrayIcon;
class ClientTable;
class ClientSideBar;
class LibraryView;
class ExportToPDFClass;
class ExportOpeners;

namespace Ui {
class MainWindow;
}

// The application's one main window: the form with its five pages, the
// settings the window works with, the program folder and its databases, and
// the objects that live as long as the application.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The settings in force, as last loaded from Settings.ini.
    const AppSettings &settings() const { return appSettings; }

public slots:
    // Settings.ini: the defaults on the first start, loading, and applying
    // the values to the window.
    void DefaultSettings();
    void LoadSettings();
    void ChangeBasedOnSettingEvents();

    // The client database and the library on the default connection.
    // False (after its message, with the program set to end) when the file
    // could not be created.
    bool CreateNewClientDb();
    void UpdateClientDatbaseStructure();
    bool OpenClientDb();
    void CloseClientDb();
    bool OpenDictionaryDb();
    void CloseDictionaryDb();

    // The "Open Directory" menu and the folders it opens.
    void InitOpenMenuElements();
    void OpenZelvanMainDir();
    void OpenTherapyDir();
    void OpenDocumentsDir();
    void OpenAppointmentsDir();

    void CheckForDocumentation();
    // Measures the program folder and warns in the tray when it is too big.
    void GetWorkingDirSizeUsed();
    // Looks for the leftovers of the other product at the system drive's root.
    void checkForParvexTMX();
    void ParvexTMXKiller();

    // The version check shown on the welcome page, and the library update
    // that waits as iX.zvdb.temp.
    void readDBUpdateFile();
    void CheckPrevUpgradeFailedState();

    // The background print of the library PDF and its end.
    void ExportToPDF(QString Info, QString FileName);
    void finishedPrinting(bool printed, const QString &reason);

    // Today's snapshot of the client database, and the clean-up of snapshots
    // older than SnapshotDays.
    void DoStartupBackupOfClietnDB();
    void CleanupOldBackups();

    // The client table (tableClients) and its search; the selected client is
    // clientTable's current row.
    void ReadClientData();
    QString GetGoupIDName(int DBVAL);
    void JumpToFirstClient();
    void ClearClientsListEntries();
    // The side bar shows the client of the current row.
    void on_tableClients_itemPressed();
    // Today's appointments of all clients.
    void LoadAppointments();

    // The therapy library view (tableTherapyList).
    void QueryDictionaryStartup();
    void ClearTherapyListEntries();
    void FetchDictionaryExtraInfo();
    void SearchScifiNameWithGoogle();
    void SearchCommonNameWithGoogle();

    // The playback channels of the control page: loading a client's queue,
    // Start, Pause, Resume, Stop, the countdowns, the volume, Clear, Clone and
    // Swap. Each forwards to channelDesk, which runs the same code for A and B.
    void CompileTherapy(int ChannelSide);
    void on_actionLoad_Therapy_Into_Channel_A_triggered();
    void on_actionLoad_Therapy_Into_Channel_B_triggered();
    void on_toolButton_StartTherapyA_clicked();
    void on_toolButton_StartTherapyB_clicked();
    void on_toolButton_Center_StartBoth_clicked();
    void on_toolButton_PauseTherapyA_clicked();
    void on_toolButton_PauseTherapyB_clicked();
    void on_toolButton_Center_PauseBoth_clicked();
    void on_toolButton_ResumeTherapyA_clicked();
    void on_toolButton_ResumeTherapyB_clicked();
    void on_toolButton_Center_ResumeBoth_clicked();
    void on_toolButton_StopTherapyA_clicked();
    void on_toolButton_StopTherapyB_clicked();
    void on_toolButton_Center_StopBoth_clicked();
    void ResetAfter_A_finised();
    void ResetAfter_B_finised();
    void startCountDownTimer_SideA();
    void startCountDownTimer_SideB();
    void on_horizontalSlider_Volume_A_valueChanged(int value);
    void on_horizontalSlider_Volume_B_valueChanged(int value);
    void on_horizontalSlider_Volume_Both_valueChanged(int value);
    void on_toolButton_ClearTherapyA_clicked();
    void on_toolButton_ClearTherapyB_clicked();
    void on_toolButton_Center_ClearBothChannels_clicked();
    void on_toolButton_Center_Clone_A_clicked();
    void on_toolButton_Center_Clone_B_clicked();
    void on_toolButton_Center_SwapChannels_clicked();

public:
    // The load buttons of a client row, which make their row current first.
    // Not slots of the form: the rows' buttons are connected to them.
    void on_pushButton_LoadClient_A_clicked();
    void on_pushButton_LoadClient_B_clicked();
    // The "Edit Therapy" button of a client row: the client's queue dialog.
    void on_Button_EditClientTreatment_clicked();
    // The "Clear Therapy" button of a client row: empties the client's queue.
    void on_Button_ClearClientTherapy_clicked();

    // The export and flash-storage dialogs, reached through the routing
    // slots below, the batch confirmation and the library's context menu.
    void on_Button_export_client_therapy_clicked();
    void on_Button_Export_selectedTherapy_clicked();
    void on_Button_ExportAllClientsTherapy_clicked();
    void on_toolButton_SendToFlashDrive_clicked();
    void on_toolButton_sendToFlashDriveTherapy_clicked();

signals:
    // Asks a running library PDF print to stop.
    void StopPrinting();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_Button_Clients_clicked();
    void on_Button_Treatments_clicked();
    void on_toolButton_clicked();
    void on_actionWelcome_Screen_triggered();
    void on_actionPhotoshoot_Mode_triggered();

    void on_toolButton_OpenWorkingDirectory_pressed();
    void on_toolButton_OpenWorkingDirectory_clicked();
    void on_actionOpen_Working_Directory_triggered();
    void on_actionDocumentation_triggered();

    void on_lineEdit_SearchQueryClient_textChanged();
    void on_pushButton_ClearSearchClients_clicked();
    void on_tableClients_itemSelectionChanged();
    void on_tableTherapyList_itemSelectionChanged();
    void on_lineEdit_SearchQueryClient_2_textChanged();
    void on_pushButton_ClearSearchTherapy_clicked();
    void on_pushButton_JumpToSelected_clicked();
    void on_tableTherapyList_customContextMenuRequested(const QPoint &pos);

    void on_actionQuit_Zelvan_triggered();
    void on_actionCheck_For_Updates_triggered();
    void on_Button_ExportToPDF_clicked();
    void on_actionDOZU_Codex_triggered();
    void on_actionImport_By_Replacing_Existing_Client_List_triggered();
    void on_actionImport_By_Adding_To_Existing_Client_List_triggered();
    void on_pushButton_DeleteTherapyEntry_clicked();
    void on_button_AddTherapy_clicked();
    void on_button_EditTherapy_clicked();
    // The appointment scheduler; today's list and the folder menu afterwards.
    void on_Button_Appointments_clicked();

    // Adding, editing and deleting clients, their queues, and the restore of
    // the register from a snapshot.
    void on_pushButton_AddClient_clicked();
    void on_pushButton_EditClient_clicked();
    void on_pushButton_DeleteClient_clicked();
    void on_actionAdd_New_Client_triggered();
    void on_actionEdit_Selected_Client_triggered();
    void on_actionDelete_Selected_Client_triggered();
    void on_actionEdit_Selected_Clients_Therapy_triggered();
    void on_actionClear_Selected_Clients_Therapy_List_triggered();
    void on_actionRestore_From_Backup_triggered();
    // The settings dialog, then everything it may have changed reloaded.
    void on_action_Options_triggered();
    void on_toolButton_OpenSettings_clicked();
    // The tool dialogs: the installer download (the update button, its
    // balloon and the re-install entry), the about box, the feedback sender
    // and the removal tool's menu entry.
    void on_UpdateBtn_clicked();
    void on_actionRe_install_Latest_Zelvan_Version_triggered();
    void on_actionAbout_Zelvan_2_triggered();
    void on_actionSend_Feedback_or_report_a_bug_triggered();
    void on_actionRemove_Parvex_TMX_from_your_PC_triggered();

    // Export and flash storage, by the page shown.
    void on_actionExport_Therapy_To_File_triggered();
    void on_toolButton_ExportTherapy_clicked();
    void on_toolButton_CopyToFlashdrive_clicked();
    void on_actionSend_To_flash_Storage_triggered();
    void on_actionExport_All_Clients_Therapies_Batch_Export_triggered();

    // The version check's answers on the welcome page.
    void NetworkError(const QString &text);
    void finishedCheckingMedicalDBUpdate(const VersionCheck::Outcome &outcome);

private:
    void quitOnceRunsEnded();
    void showPageFromNavigation(MainPages::Page page, bool exportEnabled);
    // Start-up checks of the two databases. A client database that is there
    // but cannot be used gets the fatal message (naming it and what is wrong)
    // and the program ends; when there are snapshots to restore it from, the
    // message offers the snapshot restore instead, and a start whose restore
    // succeeded goes on. A library that cannot be read gets one warning.
    bool checkClientDatabase();
    static QString unusableClientDatabaseText(const QString &problem);
    void showUnreadableClientDatabase(const QString &problem);
    bool offerSnapshotRestore(const QString &problem);
    // After the register may have been replaced (a snapshot restore, a reset):
    // the side bar shows the current row's client (or nobody) and today's
    // appointments are read again. Both ways into the restore end here.
    void showCurrentRegister();
    void checkLibrary();
    void openFolder(const QString &folder);
    void showUpdateCheckBusy(bool busy);
    void refillTherapyList();
    // A menu action on the selected client first brings up the clients page;
    // returns whether that page was shown already.
    bool clientsPageWasShown();
    void openClientDialog(const QString &clientId);
    // Emits StopPrinting and remembers that the print's end was asked for.
    void stopPrinting();

    QString connectionNameScratch;
    Ui::MainWindow *ui;
    QSqlDatabase clientDb;
    QSqlDatabase libraryDb;
    // The two playback channels; without a parent, so that the destructor
    // ends their runs before anything else goes.
    std::unique_ptr<Controller> controllerA;
    std::unique_ptr<Controller> controllerB;
    std::unique_ptr<QTimer> countdownTimerA;
    std::unique_ptr<QTimer> countdownTimerB;
    // The two channels' panels, flags and countdowns.
    std::unique_ptr<ChannelDesk> channelDesk;
    bool NotifyDiskUsage = true;
    qint16 DiskSize = 3;
    TrayIcon *trayIcon;

    AppSettings appSettings;

    // The clients page and the library page, each given the form's widgets it
    // drives. Owned here, in the order they are made: the openers, which use
    // the table and the view, go first, and all go before the form's widgets
    // (the window's children). The QObject ones have the window as parent too,
    // so that they belong to its object tree.
    std::unique_ptr<ClientTable> clientTable;
    std::unique_ptr<ClientSideBar> clientSideBar;
    std::unique_ptr<LibraryView> libraryView;
    std::unique_ptr<ExportOpeners> exportOpeners;

    // Asks the update server for the newest version; a child of the window.
    VersionCheck *versionCheck = nullptr;
    // Prints the library PDF on the thread pool. No parent: the destructor
    // waits for its print before it goes.
    std::unique_ptr<ExportToPDFClass> pdfExporter;
    // A print that ends unfinished after this was set was stopped on purpose
    // and is not reported as a failure.
    bool printStopAsked = false;
};
