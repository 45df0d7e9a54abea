#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "About.h"
#include "AddEditClientTherapyQue.h"
#include "AddNewClientDialog.h"
#include "AppointmentBook.h"
#include "AppointmentDate.h"
#include "ChannelDesk.h"
#include "ChannelDeskForm.h"
#include "ClientActions.h"
#include "ClientDatabase.h"
#include "ClientImport.h"
#include "ClientRegister.h"
#include "ClientSideBar.h"
#include "ClientTable.h"
#include "Clock.h"
#include "Controller.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "DesktopOpener.h"
#include "DiskUsage.h"
#include "DownloadDBUpdate.h"
#include "ExportLeftovers.h"
#include "ExportOpeners.h"
#include "ExportToPDFClass.h"
#include "LibraryActions.h"
#include "LibraryPdfCollection.h"
#include "LibraryUpdate.h"
#include "LibraryView.h"
#include "MenuStyle.h"
#include "MessageBoxes.h"
#include "NewFile.h"
#include "ModalDialog.h"
#include "ParvexLeftovers.h"
#include "ProgramFolder.h"
#include "RemoveParvexTMX.h"
#include "RestoreFromBackup.h"
#include "SchedulePdf.h"
#include "Settings.h"
#include "SleepInhibitor.h"
#include "Snapshot.h"
#include "SnapshotRestore.h"
#include "TherapyList.h"
#include "TrayIcon.h"
#include "WebLookup.h"
#include "appointment.h"
#include "feedback.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QSet>
#include <QSqlError>
#include <QTimer>

namespace {

const QString Logo = QStringLiteral(":/assets/Zelvan.png");
const QString FilterOnPicture = QStringLiteral(":/assets/Icon_Transparent_Green.png");
const QString FilterOffPicture = QStringLiteral(":/assets/Icon_Transparent_Clear.png");
// Shipped in the working directory beside the program.
const QString ShippedLibrary = QStringLiteral("iX.zvdb");
const QString UserGuide = QStringLiteral("Documentation.pdf");

// Layout rules that follow the window size (its own area, without the frame).
constexpr int SideBarMinWidth = 1360;
constexpr int WideLibraryMinWidth = 1280;
constexpr int TallDescriptionMinHeight = 780;
constexpr int TallDescriptionHeight = 133;
constexpr int ShortDescriptionHeight = 121;

// Delays of the checks armed at start, so they do not slow the first paint.
constexpr int DiskUsageCheckDelayMs = 10000;
constexpr int OtherProductCheckDelayMs = 20000;
constexpr int DiskUsageBalloonMs = 10000;
constexpr int OtherProductBalloonMs = 100000;
// Quit ends the tones at once and the program this much later, or once the
// runs have faded out and ended if that takes longer.
constexpr int QuitDelayMs = 500;
const QString LibraryPdfFile = QStringLiteral("DOZU.pdf");

QString backupFolder()
{
    return ProgramFolder::backupPath();
}

// The export folders as the folder menu opens them, named by the code that
// writes into each.
QString exportedTherapiesFolder()
{
    return ProgramFolder::exportedTherapiesPath() + QLatin1Char('/');
}
QString exportedDocumentsFolder()
{
    return ExportToPDFClass::outputFolder() + QLatin1Char('/');
}
QString exportedAppointmentsFolder()
{
    return SchedulePdf::outputFolder() + QLatin1Char('/');
}

void addDropShadow(QWidget *target, QObject *owner, qreal blurRadius)
{
    auto *shadow = new QGraphicsDropShadowEffect(owner);
    shadow->setColor(QColor(0, 0, 0, 153));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(blurRadius);
    target->setGraphicsEffect(shadow);
}

// The help text of the welcome page with its link to the maker's web site,
// whose address is a setting.
void showWebSiteLink(QLabel *label)
{
    const QString address = webSiteUrl().toString(QUrl::FullyEncoded).toHtmlEscaped();
    label->setText(
        MainWindow::tr("<html><head/><body><p>Zelvan comes with extensive documentation and how "
                       "to use guides. Navigate to Help then documentation.</p><p>If you get stuck "
                       "you can always go online for additional Information.</p><p>Please visit "
                       "us at <a href=\"%1\"><span style=\" font-weight:400; text-decoration: "
                       "underline; color:#0894ff;\">%1</span></a></p></body></html>")
            .arg(address));
}

// A plain box without title or picture.
void showWriteAccessProblem(const QString &text)
{
    MessageBoxes::Box box;
    box.text = text;
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

// The program ends once control is back in the event loop (the window is not
// shown yet while it starts).
void quitOnceTheLoopRuns()
{
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), controllerA(std::make_unique<Controller>()),
      controllerB(std::make_unique<Controller>()), trayIcon(&TrayIcon::instance()),
      pdfExporter(std::make_unique<ExportToPDFClass>())
{
    ui->setupUi(this);
    setWindowIcon(QIcon(Logo));
    clientTable = std::make_unique<ClientTable>(
        ClientTable::Widgets{ui->tableClients, ui->lineEdit_SearchQueryClient, ui->label_NoClients,
                             ui->pushButton_DeleteClient, ui->pushButton_EditClient,
                             ui->Button_Appointments},
        this);
    clientSideBar = std::make_unique<ClientSideBar>(ClientSideBar::Widgets{
        ui->UserAvatarPlaceholder, ui->client_label_Name, ui->client_Label_ContactNo,
        ui->client_Label_Notes, ui->list_appointments});
    libraryView = std::make_unique<LibraryView>(
        LibraryView::Widgets{ui->tableTherapyList, ui->lineEdit_SearchQueryClient_2,
                             ui->Therapy_Description, ui->tableWidget_RifeCodes},
        this);
    connect(libraryView.get(), &LibraryView::detailsWanted, this,
            &MainWindow::FetchDictionaryExtraInfo);
    connect(libraryView.get(), &LibraryView::editRequested, this,
            &MainWindow::on_button_EditTherapy_clicked);
    connect(clientTable.get(), &ClientTable::editTherapyRequested, this,
            &MainWindow::on_Button_EditClientTreatment_clicked);
    connect(clientTable.get(), &ClientTable::clearTherapyRequested, this,
            &MainWindow::on_Button_ClearClientTherapy_clicked);
    exportOpeners = std::make_unique<ExportOpeners>(
        ui->MainStackWidget, *clientTable, *libraryView, [this] { InitOpenMenuElements(); }, this);
    connect(libraryView.get(), &LibraryView::exportRequested, this,
            &MainWindow::on_Button_Export_selectedTherapy_clicked);
    versionCheck = new VersionCheck(this);
    connect(versionCheck, &VersionCheck::checkStarted, this, [this] { showUpdateCheckBusy(true); });
    connect(versionCheck, &VersionCheck::serverOffline, this, &MainWindow::NetworkError);
    connect(versionCheck, &VersionCheck::checkFinished, this,
            &MainWindow::finishedCheckingMedicalDBUpdate);
    connect(versionCheck, &VersionCheck::updateOfferClicked, this,
            &MainWindow::on_UpdateBtn_clicked);

    // Start-up. The order matters: the settings are in force before anything
    // reads them, and the tray is shown only after their first application,
    // so the first disk-usage warning comes from the delayed check.
    DefaultSettings();
    LoadSettings();
    // Copies of a snapshot that a restore cut short never became the
    // register; they only fill the disk.
    SnapshotRestore::removeLeftovers(ProgramFolder::clientDatabasePath());
    // Nor did a snapshot cut short ever become one.
    Snapshot::removeLeftovers(backupFolder());
    // A register that is there but cannot be used is named and left exactly
    // as it is: no snapshot of it, no clean-up of the good snapshots that
    // could restore it, no upgrade; the program then ends, unless the user
    // restores a snapshot in its place.
    bool clientDatabaseUsable = checkClientDatabase();
    if (clientDatabaseUsable) {
        DoStartupBackupOfClietnDB();
        CleanupOldBackups();
    }

    countdownTimerA = std::make_unique<QTimer>(this);
    countdownTimerB = std::make_unique<QTimer>(this);
    for (QTimer *timer : {countdownTimerA.get(), countdownTimerB.get()})
        timer->setInterval(1000);
    channelDesk = std::make_unique<ChannelDesk>(channelDeskWidgets(*ui), *clientTable, *controllerA,
                                                *controllerB, *countdownTimerA, *countdownTimerB,
                                                appSettings, this);
    connect(clientTable.get(), &ClientTable::loadIntoChannelARequested, this,
            &MainWindow::on_pushButton_LoadClient_A_clicked);
    connect(clientTable.get(), &ClientTable::loadIntoChannelBRequested, this,
            &MainWindow::on_pushButton_LoadClient_B_clicked);

    if (appSettings.startFullScreen)
        showMaximized();
    ui->MainStackWidget->setCurrentIndex(MainPages::WelcomePage);

    QDir().mkpath(ProgramFolder::path() + QLatin1Char('/'));
    // An export, a print or a download the last session never finished
    // leaves nothing behind.
    ExportLeftovers::removeAll();
    NewFile::removeLeftovers(ExportToPDFClass::outputPath(LibraryPdfFile));
    NewFile::removeLeftovers(SchedulePdf::outputFolder() + QLatin1Char('/') +
                             SchedulePdf::completeFileName());
    DownloadDBUpdate::removeLeftovers();
    if (clientDatabaseUsable && !QFileInfo::exists(ProgramFolder::clientDatabasePath()))
        clientDatabaseUsable = CreateNewClientDb();
    // The user's library is never replaced by the shipped one here; a failed
    // copy shows up when the library is read.
    if (QFileInfo::exists(ShippedLibrary) && !QFileInfo::exists(ProgramFolder::libraryPath()))
        QFile::copy(ShippedLibrary, ProgramFolder::libraryPath());

    addDropShadow(ui->label_Logo_Welcome, this, 12);
    addDropShadow(ui->widget_MainNav, this, 15);

    trayIcon->show(Logo, QStringLiteral("Zelvan"));

    if (clientDatabaseUsable) {
        UpdateClientDatbaseStructure();
        ReadClientData();
        CheckPrevUpgradeFailedState();
        checkLibrary();
    }
    readDBUpdateFile();
    QueryDictionaryStartup();
    JumpToFirstClient();
    CheckForDocumentation();
    if (clientDatabaseUsable)
        LoadAppointments();
    InitOpenMenuElements();

    QTimer::singleShot(DiskUsageCheckDelayMs, this, &MainWindow::GetWorkingDirSizeUsed);
    QTimer::singleShot(OtherProductCheckDelayMs, this, &MainWindow::checkForParvexTMX);

    ui->actionRemove_Parvex_TMX_from_your_PC->setVisible(false);
    ui->actionPhotoshoot_Mode->setVisible(false);
    ui->Widget_working->setVisible(false);
}

MainWindow::~MainWindow()
{
    // Each controller ends and joins its channel's live run, so no worker
    // thread outlives the window.
    controllerA.reset();
    controllerB.reset();
    // The exporter prints into its own members: its print ends before it goes.
    stopPrinting();
    pdfExporter->StopWork();
    pdfExporter->waitForFinished();
    // The tray icon outlives the window; take it out of the tray with it.
    trayIcon->clearClickHandler();
    trayIcon->hide();
    delete ui;
}

// ---- Settings --------------------------------------------------------------

void MainWindow::DefaultSettings()
{
    // Not reported; but the defaults are in force even when the disk is full.
    if (!SettingsFile::writeDefaultsIfMissing())
        SettingsFile::loadDefaults(appSettings);
}

void MainWindow::LoadSettings()
{
    if (SettingsFile::load(appSettings)) {
        NotifyDiskUsage = appSettings.NotifyDiskUsage;
        DiskSize = appSettings.DiskSize;
    }
    ChangeBasedOnSettingEvents();
}

void MainWindow::ChangeBasedOnSettingEvents()
{
    ui->tableWidget_RifeCodes->setVisible(appSettings.ShowRifeTable);

    SleepInhibitor::instance().keepAwake(appSettings.WinSleepOverride);

    const QPixmap filterOn(FilterOnPicture);
    const QPixmap filterOff(FilterOffPicture);
    const std::pair<QLabel *, bool> indicators[] = {
        {ui->label_HPF_A_State, appSettings.UseHPF}, {ui->label_HPF_B_State, appSettings.UseHPF},
        {ui->label_LPF_A_State, appSettings.UseLPF}, {ui->label_LPF_B_State, appSettings.UseLPF},
        {ui->label_DUP_A_State, appSettings.UseSHS}, {ui->label_DUP_B_State, appSettings.UseSHS},
    };
    for (const auto &[label, on] : indicators)
        label->setPixmap(on ? filterOn : filterOff);

    // Each slider holds the value within its own range: the channel sliders
    // end at 99.
    ui->horizontalSlider_Volume_A->setValue(appSettings.Amplitude);
    ui->horizontalSlider_Volume_B->setValue(appSettings.Amplitude);
    ui->horizontalSlider_Volume_Both->setValue(appSettings.Amplitude);

    showWebSiteLink(ui->label_12);

    GetWorkingDirSizeUsed();
    InitOpenMenuElements();
}

// ---- Databases -------------------------------------------------------------

bool MainWindow::CreateNewClientDb()
{
    if (ClientDatabase::create(ProgramFolder::clientDatabasePath()))
        return true;
    qWarning("The client database %s could not be created.",
             qPrintable(ProgramFolder::clientDatabasePath()));
    showWriteAccessProblem(tr("A Problem occured when I tried to create a new client "
                              "database\n\nDo you have write access permissions in target "
                              "Directory ?"));
    quitOnceTheLoopRuns();
    return false;
}

void MainWindow::UpdateClientDatbaseStructure()
{
    // The start goes on: an older register still reads, only the queues are
    // missing.
    if (!ClientDatabase::upgrade(ProgramFolder::clientDatabasePath()))
        showWriteAccessProblem(tr("A Problem occured when I tried to check the client database "
                                  "for updates\n\nDo you have write access permissions in target "
                                  "Directory ?"));
}

bool MainWindow::OpenClientDb()
{
    return Database::open(clientDb, ProgramFolder::clientDatabasePath());
}

void MainWindow::CloseClientDb()
{
    Database::close(clientDb, connectionNameScratch);
}

bool MainWindow::OpenDictionaryDb()
{
    return Database::open(libraryDb, ProgramFolder::libraryPath());
}

void MainWindow::CloseDictionaryDb()
{
    Database::close(libraryDb, connectionNameScratch);
}

bool MainWindow::checkClientDatabase()
{
    const QString path = ProgramFolder::clientDatabasePath();
    const DatabaseCheck::Result check =
        DatabaseCheck::clientRegister(path, DatabaseCheck::Access::ReadWrite);
    // A missing register is a first start: it is created further on.
    if (check.usable() || check.status == DatabaseCheck::Status::Missing)
        return true;
    // A register that another program holds is not damaged: a snapshot put
    // in its place would undo that program's work.
    if (check.status == DatabaseCheck::Status::Locked ||
        SnapshotRestore::names(backupFolder()).isEmpty()) {
        showUnreadableClientDatabase(check.problem);
        return false;
    }
    if (offerSnapshotRestore(check.problem)) {
        runModal<RestoreFromBackup>();
        // Whatever the dialog did, the register decides: a restored snapshot
        // passes the check, a cancelled restore leaves the damaged file.
        if (DatabaseCheck::clientRegister(path, DatabaseCheck::Access::ReadWrite).usable())
            return true;
    }
    quitOnceTheLoopRuns();
    return false;
}

QString MainWindow::unusableClientDatabaseText(const QString &problem)
{
    return tr("The client database %1 cannot be used:\n%2")
        .arg(QDir::toNativeSeparators(ProgramFolder::clientDatabasePath()), problem);
}

void MainWindow::showUnreadableClientDatabase(const QString &problem)
{
    MessageBoxes::Box box;
    box.text = tr("Zelvan has encountered an unrecoverable issue\nwhile attempting to read from "
                  "databases and will now close.\n\nPlease Reinstall Zelvan or contact us") +
               QStringLiteral("\n\n") + unusableClientDatabaseText(problem) +
               QStringLiteral("\n\n") +
               tr("The file and the snapshots in %1 were left as they are.")
                   .arg(QDir::toNativeSeparators(backupFolder()));
    box.textFormat = Qt::PlainText; // the path may hold any character
    box.picture = Logo;
    box.pictureSize = 128;
    MessageBoxes::instance().critical(box);
    quitOnceTheLoopRuns();
}

bool MainWindow::offerSnapshotRestore(const QString &problem)
{
    MessageBoxes::Box box;
    box.title = tr("Restore Client Database");
    box.text =
        unusableClientDatabaseText(problem) + QStringLiteral("\n\n") +
        tr("Daily snapshots of it are kept in %1. Do you want to restore one of them now?\n\n"
           "The snapshot you choose takes the place of the damaged file and Zelvan starts "
           "with it. Otherwise Zelvan closes and leaves the file and the snapshots as they "
           "are.")
            .arg(QDir::toNativeSeparators(backupFolder()));
    box.textFormat = Qt::PlainText;
    box.picture = MessageBoxes::warningPicture();
    box.pictureSize = 128;
    box.windowIcon = MessageBoxes::warningPicture();
    return MessageBoxes::instance().question(box, QMessageBox::No);
}

void MainWindow::checkLibrary()
{
    const QString path = ProgramFolder::libraryPath();
    const DatabaseCheck::Result check =
        DatabaseCheck::library(path, DatabaseCheck::Access::ReadWrite);
    // A missing library shows as an empty list, as it always has.
    if (check.usable() || check.status == DatabaseCheck::Status::Missing)
        return;
    MessageBoxes::Box box;
    box.text = tr("The therapy library %1 cannot be read:\n%2\n\nThe therapy list stays empty "
                  "until the library is repaired or restored; clients and appointments can be "
                  "used as usual. The file was left as it is.")
                   .arg(QDir::toNativeSeparators(path), check.problem);
    box.textFormat = Qt::PlainText;
    box.picture = MessageBoxes::warningPicture();
    box.pictureSize = 128;
    MessageBoxes::instance().warning(box);
}

// ---- Navigation and layout -------------------------------------------------

void MainWindow::showPageFromNavigation(MainPages::Page page, bool exportEnabled)
{
    ui->MainStackWidget->setCurrentIndex(page);
    // Export and flash act on the selected client or therapy, which only the
    // clients and therapy pages offer.
    ui->toolButton_ExportTherapy->setEnabled(exportEnabled);
    ui->toolButton_CopyToFlashdrive->setEnabled(exportEnabled);
}

void MainWindow::on_Button_Clients_clicked()
{
    showPageFromNavigation(MainPages::ClientsPage, true);
}

void MainWindow::on_Button_Treatments_clicked()
{
    showPageFromNavigation(MainPages::TherapyPage, true);
}

void MainWindow::on_toolButton_clicked()
{
    showPageFromNavigation(MainPages::ControlPage, false);
}

void MainWindow::on_actionWelcome_Screen_triggered()
{
    ui->MainStackWidget->setCurrentIndex(MainPages::WelcomePage);
}

void MainWindow::on_actionPhotoshoot_Mode_triggered()
{
    resize(1440, 900);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();

    ui->widget_UserSideBar->setVisible(size.width() >= SideBarMinWidth);

    libraryView->setColumnWidths();
    QTableWidget *library = ui->tableTherapyList;
    QHeaderView *header = library->horizontalHeader();
    // Neither branch undoes the other's stretch, and column 0 (DOCID) stays
    // as the library view left it.
    if (size.width() >= WideLibraryMinWidth) {
        header->setSectionResizeMode(3, QHeaderView::Stretch);
        header->setSectionResizeMode(4, QHeaderView::Fixed);
        library->setColumnHidden(3, false);
    } else {
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        header->setSectionResizeMode(4, QHeaderView::Fixed);
        library->setColumnHidden(0, true);
        library->setColumnHidden(3, true);
    }

    if (size.height() >= TallDescriptionMinHeight) {
        ui->Therapy_Description->setMaximumHeight(TallDescriptionHeight);
    } else {
        ui->Therapy_Description->setMaximumHeight(ShortDescriptionHeight);
    }

    event->accept();
}

// ---- Folder menu and documentation -----------------------------------------

namespace {

// The folder menu's entries: the program folder, and each export folder that
// exists right now.
void fillFolderMenu(QMenu *menu, MainWindow *window)
{
    struct Entry
    {
        QString text;
        QString icon;
        QString folder; // empty: always offered
        void (MainWindow::*open)();
    };
    const Entry entries[] = {
        {MainWindow::tr("Open Main Zelvan Directory"), Logo, QString(),
         &MainWindow::OpenZelvanMainDir},
        {MainWindow::tr("Open Exported Therapy Directory"), QStringLiteral(":/assets/Folder.png"),
         exportedTherapiesFolder(), &MainWindow::OpenTherapyDir},
        {MainWindow::tr("Open Exported Documents Directory"), QStringLiteral(":/assets/pdf.png"),
         exportedDocumentsFolder(), &MainWindow::OpenDocumentsDir},
        {MainWindow::tr("Open Exported Appointments Directory"),
         QStringLiteral(":/assets/user.png"), exportedAppointmentsFolder(),
         &MainWindow::OpenAppointmentsDir},
    };
    menu->clear();
    for (const Entry &entry : entries) {
        if (!entry.folder.isEmpty() && !QFileInfo(entry.folder).isDir())
            continue;
        QAction *action = menu->addAction(QIcon(entry.icon), entry.text);
        QObject::connect(action, &QAction::triggered, window, entry.open);
    }
}

} // namespace

void MainWindow::InitOpenMenuElements()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("OpenMenu"));
    menu->setStyleSheet(QLatin1String(MenuStyleSheet));
    fillFolderMenu(menu, this);
    // The button pops the menu up as it is pressed, before the press reaches
    // any slot: the menu fills itself again as it shows, so a folder made
    // since it was built is offered at once.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillFolderMenu(menu, this); });

    QMenu *previous = ui->toolButton_OpenWorkingDirectory->menu();
    ui->toolButton_OpenWorkingDirectory->setMenu(menu);
    ui->toolButton_OpenWorkingDirectory->update();
    // The previous menu may be the one on screen right now.
    if (previous)
        previous->deleteLater();
}

void MainWindow::openFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        DesktopOpener::instance().openForUser(folder, tr("The folder"), this);
}

void MainWindow::OpenZelvanMainDir()
{
    openFolder(ProgramFolder::path() + QLatin1Char('/'));
}

void MainWindow::OpenTherapyDir()
{
    openFolder(exportedTherapiesFolder());
}

void MainWindow::OpenDocumentsDir()
{
    openFolder(exportedDocumentsFolder());
}

void MainWindow::OpenAppointmentsDir()
{
    openFolder(exportedAppointmentsFolder());
}

void MainWindow::on_toolButton_OpenWorkingDirectory_pressed()
{
    InitOpenMenuElements();
}

void MainWindow::on_toolButton_OpenWorkingDirectory_clicked()
{
    // The button pops its menu up by itself when pressed.
}

void MainWindow::on_actionOpen_Working_Directory_triggered()
{
    if (QFileInfo(exportedTherapiesFolder()).isDir())
        OpenTherapyDir();
    else
        OpenZelvanMainDir();
}

void MainWindow::on_actionDocumentation_triggered()
{
    if (QFileInfo::exists(UserGuide))
        DesktopOpener::instance().openForUser(QFileInfo(UserGuide).absoluteFilePath(),
                                              tr("The user guide"), this);
}

void MainWindow::CheckForDocumentation()
{
    ui->actionDocumentation->setVisible(QFileInfo::exists(UserGuide));
    ui->actionDOZU_Codex->setVisible(
        QFileInfo::exists(ExportToPDFClass::outputPath(LibraryPdfFile)));
}

// ---- Background notices ----------------------------------------------------

void MainWindow::GetWorkingDirSizeUsed()
{
    const qint64 size = dirSize(ProgramFolder::path());
    if (!NotifyDiskUsage)
        return;
    if (exceedsDiskLimit(size, DiskSize)) {
        // A click on this balloon must not run what an earlier notice wanted.
        trayIcon->clearClickHandler();
        trayIcon->showMessage(QStringLiteral("Zelvan"),
                              tr("The working directory is using over \n%1 of Hard-drive space...")
                                  .arg(formatSize(size)),
                              QSystemTrayIcon::Warning, DiskUsageBalloonMs);
    }
}

void MainWindow::checkForParvexTMX()
{
    // Its working folder; a plain file of that name is none of its leftovers.
    const bool found = ParvexLeftovers::ofThisComputer().exists(ParvexLeftovers::WorkingDir);
    ui->actionRemove_Parvex_TMX_from_your_PC->setVisible(found);
    if (!found)
        return;
    trayIcon->setClickHandler(this, [this] { ParvexTMXKiller(); });
    trayIcon->showMessage(tr("About Parvex-TMX"),
                          tr("Parvex-TMX was found\nconsider removing it ?"),
                          QSystemTrayIcon::Warning, OtherProductBalloonMs);
}

void MainWindow::ParvexTMXKiller()
{
    runModal<RemoveParvexTMX>();
    checkForParvexTMX();
}

// ---- Tool dialogs ----------------------------------------------------------

void MainWindow::on_UpdateBtn_clicked()
{
    runModal<DownloadDBUpdate>();
    refillTherapyList();
    readDBUpdateFile();
}

void MainWindow::on_actionRe_install_Latest_Zelvan_Version_triggered()
{
    runModal<DownloadDBUpdate>();
}

void MainWindow::on_actionAbout_Zelvan_2_triggered()
{
    runModal<About>();
}

void MainWindow::on_actionSend_Feedback_or_report_a_bug_triggered()
{
    runModal<feedback>();
}

void MainWindow::on_actionRemove_Parvex_TMX_from_your_PC_triggered()
{
    ParvexTMXKiller();
}

// ---- Closing ---------------------------------------------------------------

// Both channels end at once, as Quit ends them: each run fades out on its own
// thread now, so the window's destruction, which waits for the runs one after
// the other, finds them ending together.
void MainWindow::closeEvent(QCloseEvent *event)
{
    for (Controller *controller : {controllerA.get(), controllerB.get()})
        controller->endRuns();
    stopPrinting();
    if (clientDb.isOpen())
        CloseClientDb();
    if (libraryDb.isOpen())
        CloseDictionaryDb();
    SleepInhibitor::instance().keepAwake(false);
    event->accept();
}

void MainWindow::on_actionQuit_Zelvan_triggered()
{
    MessageBoxes::Box box(tr("Confirm Exit"),
                          tr("<b>Are you sure you want to exit Zelvan now ?<br>"), Logo, 64);
    box.textFormat = Qt::RichText;
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;

    // Both stop requests go up before either tone ends: a worker whose tone
    // ends moves on to its next step unless its stop request is already up,
    // and that step would sound until the program ends.
    const Channel channels[] = {Channel::A, Channel::B};
    bool running[2] = {};
    for (Channel channel : channels) {
        running[int(channel)] = channelDesk->isRunning(channel);
        channelState(channel).stopRequested.store(true);
    }
    for (Channel channel : channels) {
        if (running[int(channel)])
            emit(channelDesk->controller(channel).*Controller::membersOf(channel).stopSound)();
    }
    QTimer::singleShot(QuitDelayMs, this, &MainWindow::quitOnceRunsEnded);
}

// The runs still there end as a replaced run does, each fading out on its own
// thread, while the window goes on answering; the event loop ends once none
// is left. A run started meanwhile is ended too.
void MainWindow::quitOnceRunsEnded()
{
    bool idle = true;
    for (Controller *controller : {controllerA.get(), controllerB.get()}) {
        controller->endRuns();
        idle = idle && controller->idle();
        connect(controller, &Controller::runEnded, this, &MainWindow::quitOnceRunsEnded,
                Qt::UniqueConnection);
    }
    if (idle)
        QCoreApplication::quit();
}

// ---- Version check and library update --------------------------------------

void MainWindow::readDBUpdateFile()
{
    versionCheck->start();
}

void MainWindow::showUpdateCheckBusy(bool busy)
{
    QProgressBar *bar = ui->progressBar_Update;
    if (busy) {
        ui->UpdateBtn->hide();
        ui->label_updateStatus->hide();
    }
    // Maximum 0 turns the bar into a busy indicator.
    bar->setMaximum(1);
    bar->setMaximum(0);
    bar->setValue(busy ? -1 : 0);
    bar->setVisible(busy);
}

void MainWindow::NetworkError(const QString &text)
{
    showUpdateCheckBusy(false);
    ui->label_updateStatus->setText(text);
    ui->label_updateStatus->show();
}

void MainWindow::finishedCheckingMedicalDBUpdate(const VersionCheck::Outcome &outcome)
{
    CloseDictionaryDb();
    // Shown only for an update; otherwise left hidden as the busy state left it.
    ui->UpdateBtn->setVisible(outcome.updateAvailable());
    ui->label_updateStatus->setText(outcome.statusText);
    showUpdateCheckBusy(false);
    ui->label_updateStatus->show();
}

void MainWindow::on_actionCheck_For_Updates_triggered()
{
    if (ui->MainStackWidget->currentIndex() != MainPages::WelcomePage)
        ui->MainStackWidget->setCurrentIndex(MainPages::WelcomePage);
    readDBUpdateFile();
}

void MainWindow::CheckPrevUpgradeFailedState()
{
    LibraryUpdate().offer();
}

// ---- Library PDF -----------------------------------------------------------

void MainWindow::on_Button_ExportToPDF_clicked()
{
    MessageBoxes::Box box(
        tr("Confirm PDF Batch Export"),
        tr("<b>Please Note</b><br><br>You are about to <b>export</b> the DOZU database to "
           "PDF<br><br>During this operation you can still use any other feature<br><br>This "
           "could take several minutes to complete...<br><br><b>Are you sure you want to export "
           "the DOZU database to PDF now ?</b><br>"),
        QStringLiteral(":/assets/pdf.png"), 64);
    box.textFormat = Qt::RichText;
    if (!MessageBoxes::instance().question(box, QMessageBox::No))
        return;

    ui->tableWidget_RifeCodes->hide();
    ui->Therapy_Description->hide();
    const std::optional<QString> document =
        LibraryPdfCollection::collect(libraryView->therapies(), this);
    if (document) {
        ExportToPDF(*document, LibraryPdfFile);
    } else {
        // A cancelled export leaves no PDF, not even an earlier one.
        stopPrinting();
        QFile::remove(ExportToPDFClass::outputPath(LibraryPdfFile));
    }
    ui->tableWidget_RifeCodes->show();
    ui->Therapy_Description->show();
    libraryView->makeFirstRowCurrent();
}

void MainWindow::ExportToPDF(QString Info, QString FileName)
{
    if (pdfExporter->isRunning())
        return; // the button stays hidden while a print runs
    QDir().mkpath(ExportToPDFClass::outputFolder());
    ui->Widget_working->show();
    printStopAsked = false;
    connect(pdfExporter.get(), &ExportToPDFClass::Finished, this, &MainWindow::finishedPrinting);
    connect(this, &MainWindow::StopPrinting, pdfExporter.get(), &ExportToPDFClass::StopWork);
    pdfExporter->start(Info, FileName);
    ui->Button_ExportToPDF->setText(tr("Export Working..."));
    ui->Button_ExportToPDF->setEnabled(false);
    ui->Button_ExportToPDF->hide();
}

void MainWindow::finishedPrinting(bool printed, const QString &reason)
{
    disconnect(pdfExporter.get(), &ExportToPDFClass::Finished, this, &MainWindow::finishedPrinting);
    disconnect(this, &MainWindow::StopPrinting, pdfExporter.get(), &ExportToPDFClass::StopWork);
    if (printed) {
        DesktopOpener::instance().openForUser(ExportToPDFClass::outputPath(LibraryPdfFile),
                                              tr("The DOZU document"), this);
    } else if (!printStopAsked) {
        // Nothing new is there to open; an earlier DOZU.pdf stays as it was.
        MessageBoxes::Box box(QString(),
                              tr("Exporting DOZU to PDF failed...\n\nZelvan could not write the "
                                 "file DOZU.pdf in the folder Exported Documents.\n\nREASON: %1")
                                  .arg(reason),
                              MessageBoxes::warningPicture(), 64);
        box.textFormat = Qt::PlainText;
        MessageBoxes::instance().warning(box);
    }
    ui->Button_ExportToPDF->setText(tr("Export DOZU to PDF"));
    ui->Button_ExportToPDF->setEnabled(true);
    ui->Button_ExportToPDF->show();
    InitOpenMenuElements();
    CheckForDocumentation();
    ui->Widget_working->hide();
}

void MainWindow::stopPrinting()
{
    printStopAsked = true;
    emit StopPrinting();
}

void MainWindow::on_actionDOZU_Codex_triggered()
{
    const QString path = ExportToPDFClass::outputPath(LibraryPdfFile);
    if (QFileInfo::exists(path))
        DesktopOpener::instance().openForUser(path, tr("The DOZU document"), this);
}

// ---- Import of client databases --------------------------------------------

void MainWindow::on_actionImport_By_Replacing_Existing_Client_List_triggered()
{
    if (ClientImport(this).run(ClientImport::Mode::Replace) == ClientImport::Outcome::Imported)
        ReadClientData();
}

void MainWindow::on_actionImport_By_Adding_To_Existing_Client_List_triggered()
{
    if (ClientImport(this).run(ClientImport::Mode::Merge) == ClientImport::Outcome::Imported)
        ReadClientData();
}

// ---- Library editors and the client queue dialog ---------------------------

void MainWindow::refillTherapyList()
{
    ClearTherapyListEntries();
    QueryDictionaryStartup();
}

void MainWindow::on_pushButton_DeleteTherapyEntry_clicked()
{
    if (LibraryActions::deleteTherapy(libraryView->currentTherapy()))
        refillTherapyList();
}

void MainWindow::on_button_AddTherapy_clicked()
{
    LibraryActions::addTherapy();
    refillTherapyList();
}

void MainWindow::on_button_EditTherapy_clicked()
{
    const std::optional<TherapyListRow> therapy = libraryView->currentTherapy();
    if (LibraryActions::editTherapy(therapy ? std::optional<QString>(therapy->DOCID)
                                            : std::nullopt))
        refillTherapyList();
}

void MainWindow::on_action_Options_triggered()
{
    runModal<Settings>();
    // The dialog may have rewritten Settings.ini, reset or restored the
    // register, put back the library or cleaned the export folders. The
    // settings come first: the therapy list marks its rows by the frequency
    // limits.
    LoadSettings();
    ClearTherapyListEntries();
    QueryDictionaryStartup();
    ClearClientsListEntries();
    ReadClientData();
    JumpToFirstClient();
    showCurrentRegister();
    InitOpenMenuElements();
}

void MainWindow::on_toolButton_OpenSettings_clicked()
{
    on_action_Options_triggered();
}

void MainWindow::on_Button_EditClientTreatment_clicked()
{
    const std::optional<ClientRecord> client = clientTable->currentClient();
    if (!client) {
        MessageBoxes::Box box(QString(), tr("Select a client first from the list..."), Logo, 50);
        MessageBoxes::instance().information(box);
        return;
    }
    runModal<AddEditClientTherapyQue>(client->ClientID, client->displayName());
    // The queue title in the client's row may have changed.
    ReadClientData();
}

void MainWindow::on_Button_Appointments_clicked()
{
    runModal<appointment>();
    LoadAppointments();
    // The scheduler may have written PDF files into "Exported Appointments".
    InitOpenMenuElements();
}

// ---- Client actions and the snapshot restore -------------------------------

bool MainWindow::clientsPageWasShown()
{
    if (ui->MainStackWidget->currentIndex() == MainPages::ClientsPage)
        return true;
    ui->MainStackWidget->setCurrentIndex(MainPages::ClientsPage);
    return false;
}

void MainWindow::openClientDialog(const QString &clientId)
{
    runModal<AddNewClientDialog>(clientId);
}

void MainWindow::on_pushButton_AddClient_clicked()
{
    const QStringList before = clientTable->clientIds();
    const QSet<QString> known(before.begin(), before.end());
    openClientDialog(QString());
    ReadClientData();
    // The client the dialog added becomes the current row.
    for (const QString &id : clientTable->clientIds()) {
        if (!known.contains(id)) {
            clientTable->makeClientCurrent(id);
            break;
        }
    }
}

void MainWindow::on_pushButton_EditClient_clicked()
{
    const std::optional<ClientRecord> client = clientTable->currentClient();
    if (!client)
        return;
    openClientDialog(client->ClientID);
    ReadClientData();
    on_tableClients_itemPressed();
}

void MainWindow::on_pushButton_DeleteClient_clicked()
{
    const std::optional<ClientRecord> client = clientTable->currentClient();
    if (!client || !ClientActions::deleteClient(*client))
        return;
    ReadClientData();
    LoadAppointments();
}

void MainWindow::on_Button_ClearClientTherapy_clicked()
{
    const std::optional<ClientRecord> client = clientTable->currentClient();
    if (!client)
        return;
    const int row = ui->tableClients->currentRow();
    const int column = ui->tableClients->currentColumn();
    if (!ClientActions::clearQueue(*client))
        return;
    ReadClientData();
    ui->tableClients->setCurrentCell(row, column);
}

void MainWindow::on_actionAdd_New_Client_triggered()
{
    clientsPageWasShown();
    on_pushButton_AddClient_clicked();
}

void MainWindow::on_actionEdit_Selected_Client_triggered()
{
    if (clientsPageWasShown())
        on_pushButton_EditClient_clicked();
}

void MainWindow::on_actionDelete_Selected_Client_triggered()
{
    if (clientsPageWasShown())
        on_pushButton_DeleteClient_clicked();
}

void MainWindow::on_actionEdit_Selected_Clients_Therapy_triggered()
{
    if (clientsPageWasShown())
        on_Button_EditClientTreatment_clicked();
}

void MainWindow::on_actionClear_Selected_Clients_Therapy_List_triggered()
{
    if (clientsPageWasShown())
        on_Button_ClearClientTherapy_clicked();
}

void MainWindow::on_actionRestore_From_Backup_triggered()
{
    runModal<RestoreFromBackup>();
    ReadClientData();
    if (!clientTable->currentClient())
        JumpToFirstClient();
    showCurrentRegister();
}

void MainWindow::showCurrentRegister()
{
    // Everything the clients page shows comes from the register, which may
    // now be another one.
    if (!clientTable->currentClient())
        clientSideBar->show(ClientRecord());
    else
        on_tableClients_itemPressed();
    LoadAppointments();
}

// ---- Export and flash storage ----------------------------------------------

void MainWindow::on_Button_export_client_therapy_clicked()
{
    exportOpeners->exportSelectedClient();
}

void MainWindow::on_Button_Export_selectedTherapy_clicked()
{
    exportOpeners->exportSelectedTherapy();
}

void MainWindow::on_Button_ExportAllClientsTherapy_clicked()
{
    exportOpeners->exportEveryClient();
}

void MainWindow::on_actionExport_All_Clients_Therapies_Batch_Export_triggered()
{
    exportOpeners->confirmAndExportEveryClient();
}

void MainWindow::on_toolButton_SendToFlashDrive_clicked()
{
    exportOpeners->sendClientToFlash();
}

void MainWindow::on_toolButton_sendToFlashDriveTherapy_clicked()
{
    exportOpeners->sendTherapiesToFlash();
}

void MainWindow::on_actionExport_Therapy_To_File_triggered()
{
    exportOpeners->exportFromMenu();
}

void MainWindow::on_toolButton_ExportTherapy_clicked()
{
    exportOpeners->exportFromToolButton();
}

void MainWindow::on_toolButton_CopyToFlashdrive_clicked()
{
    exportOpeners->flashFromToolButton();
}

void MainWindow::on_actionSend_To_flash_Storage_triggered()
{
    exportOpeners->flashFromMenu();
}

// ---- Daily snapshots -------------------------------------------------------

void MainWindow::DoStartupBackupOfClietnDB()
{
    // A failed snapshot must not stop the start; make() writes its reason to
    // the log.
    Snapshot::make(ProgramFolder::clientDatabasePath(), backupFolder(), Clock::instance().today(),
                   QLocale::system());
}

void MainWindow::CleanupOldBackups()
{
    Snapshot::removeOlderThan(backupFolder(), appSettings.SnapshotDays, Clock::instance().today());
}

// ---- Client table, side bar and today's appointments -----------------------

void MainWindow::ReadClientData()
{
    if (!OpenClientDb()) {
        const QString reason = clientDb.lastError().text().trimmed();
        showUnreadableClientDatabase(reason.isEmpty() ? tr("It cannot be opened.") : reason);
        CloseClientDb();
        return;
    }
    const QVector<ClientRecord> clients = ClientRegister::readAll(clientDb);
    CloseClientDb();
    clientTable->fill(clients);
    // The refill puts other clients under the same row indexes without a
    // selection change, so the side bar is set from the current row here. With
    // no row current it keeps its client only while the register holds it.
    if (const std::optional<ClientRecord> current = clientTable->currentClient())
        clientSideBar->show(*current);
    else if (!clientSideBar->shownClientId().isEmpty() &&
             !clientTable->clientIds().contains(clientSideBar->shownClientId()))
        clientSideBar->show(ClientRecord());
}

QString MainWindow::GetGoupIDName(int DBVAL)
{
    return ClientTable::GetGoupIDName(DBVAL);
}

void MainWindow::JumpToFirstClient()
{
    clientTable->JumpToFirstClient();
}

void MainWindow::ClearClientsListEntries()
{
    clientTable->clear();
}

void MainWindow::on_lineEdit_SearchQueryClient_textChanged()
{
    clientTable->searchFor(ui->lineEdit_SearchQueryClient->text());
}

void MainWindow::on_pushButton_ClearSearchClients_clicked()
{
    ui->lineEdit_SearchQueryClient->clear();
}

void MainWindow::on_tableClients_itemSelectionChanged()
{
    on_tableClients_itemPressed();
}

void MainWindow::on_tableClients_itemPressed()
{
    const std::optional<ClientRecord> client = clientTable->currentClient();
    if (!client)
        return;
    if (OpenClientDb() && !client->ClientID.isEmpty()) {
        const ClientRecord record = ClientRegister::read(clientDb, client->ClientID);
        CloseClientDb();
        clientSideBar->show(record);
        return;
    }
    CloseClientDb();
}

void MainWindow::LoadAppointments()
{
    clientSideBar->clearAppointments();
    if (!OpenClientDb()) {
        CloseClientDb();
        return;
    }
    const QVector<DayAppointment> today =
        AppointmentBook::ofDay(clientDb, AppointmentDate::of(Clock::instance().today()));
    CloseClientDb();
    clientSideBar->showAppointments(today);
}

// ---- Therapy library view --------------------------------------------------

void MainWindow::QueryDictionaryStartup()
{
    if (!OpenDictionaryDb()) {
        CloseDictionaryDb();
        return;
    }
    const QVector<TherapyListRow> rows = TherapyList::readAll(libraryDb);
    CloseDictionaryDb();
    libraryView->fill(rows);
    libraryView->makeFirstRowCurrent();
}

void MainWindow::ClearTherapyListEntries()
{
    libraryView->clear();
}

void MainWindow::FetchDictionaryExtraInfo()
{
    const std::optional<TherapyListRow> therapy = libraryView->currentTherapy();
    if (!therapy)
        return;
    libraryView->clearSteps();
    if (!OpenDictionaryDb()) {
        CloseDictionaryDb();
        return;
    }
    const TherapyDetails details = TherapyList::readDetails(libraryDb, therapy->DOCID);
    CloseDictionaryDb();
    libraryView->showDetails(details, appSettings);
}

void MainWindow::on_tableTherapyList_itemSelectionChanged()
{
    FetchDictionaryExtraInfo();
}

void MainWindow::on_lineEdit_SearchQueryClient_2_textChanged()
{
    libraryView->searchFor(ui->lineEdit_SearchQueryClient_2->text());
}

void MainWindow::on_pushButton_ClearSearchTherapy_clicked()
{
    ui->lineEdit_SearchQueryClient_2->clear();
}

void MainWindow::on_pushButton_JumpToSelected_clicked()
{
    libraryView->jumpToSelected();
}

void MainWindow::on_tableTherapyList_customContextMenuRequested(const QPoint &pos)
{
    libraryView->showContextMenu(pos);
}

void MainWindow::SearchScifiNameWithGoogle()
{
    libraryView->SearchScifiNameWithGoogle();
}

void MainWindow::SearchCommonNameWithGoogle()
{
    libraryView->SearchCommonNameWithGoogle();
}

// ---- Playback channels -----------------------------------------------------

void MainWindow::CompileTherapy(int ChannelSide)
{
    channelDesk->CompileTherapy(ChannelSide == 2 ? Channel::B : Channel::A);
}

void MainWindow::on_pushButton_LoadClient_A_clicked()
{
    channelDesk->loadSelectedClient(Channel::A);
}

void MainWindow::on_pushButton_LoadClient_B_clicked()
{
    channelDesk->loadSelectedClient(Channel::B);
}

void MainWindow::on_actionLoad_Therapy_Into_Channel_A_triggered()
{
    channelDesk->loadFromMenu(Channel::A);
}

void MainWindow::on_actionLoad_Therapy_Into_Channel_B_triggered()
{
    channelDesk->loadFromMenu(Channel::B);
}

void MainWindow::on_toolButton_StartTherapyA_clicked()
{
    channelDesk->start(Channel::A);
}

void MainWindow::on_toolButton_StartTherapyB_clicked()
{
    channelDesk->start(Channel::B);
}

void MainWindow::on_toolButton_Center_StartBoth_clicked()
{
    channelDesk->startBoth();
}

void MainWindow::on_toolButton_PauseTherapyA_clicked()
{
    channelDesk->pause(Channel::A);
}

void MainWindow::on_toolButton_PauseTherapyB_clicked()
{
    channelDesk->pause(Channel::B);
}

void MainWindow::on_toolButton_Center_PauseBoth_clicked()
{
    channelDesk->pauseBoth();
}

void MainWindow::on_toolButton_ResumeTherapyA_clicked()
{
    channelDesk->resume(Channel::A);
}

void MainWindow::on_toolButton_ResumeTherapyB_clicked()
{
    channelDesk->resume(Channel::B);
}

void MainWindow::on_toolButton_Center_ResumeBoth_clicked()
{
    channelDesk->resumeBoth();
}

void MainWindow::on_toolButton_StopTherapyA_clicked()
{
    channelDesk->stop(Channel::A);
}

void MainWindow::on_toolButton_StopTherapyB_clicked()
{
    channelDesk->stop(Channel::B);
}

void MainWindow::on_toolButton_Center_StopBoth_clicked()
{
    channelDesk->stopBoth();
}

void MainWindow::ResetAfter_A_finised()
{
    channelDesk->resetAfterRun(Channel::A);
}

void MainWindow::ResetAfter_B_finised()
{
    channelDesk->resetAfterRun(Channel::B);
}

void MainWindow::startCountDownTimer_SideA()
{
    channelDesk->countdownTick(Channel::A);
}

void MainWindow::startCountDownTimer_SideB()
{
    channelDesk->countdownTick(Channel::B);
}

// The settings move the sliders before the channels exist; nothing plays
// then, so the value is only stored.
void MainWindow::on_horizontalSlider_Volume_A_valueChanged(int value)
{
    if (channelDesk)
        channelDesk->setVolume(Channel::A, value);
    else
        Volume_A = value;
}

void MainWindow::on_horizontalSlider_Volume_B_valueChanged(int value)
{
    if (channelDesk)
        channelDesk->setVolume(Channel::B, value);
    else
        Volume_B = value;
}

// Moves both channel sliders; their own slots store the value. Before the
// channels exist the settings set the two sliders themselves.
void MainWindow::on_horizontalSlider_Volume_Both_valueChanged(int value)
{
    if (channelDesk)
        channelDesk->setBothVolumes(value);
}

void MainWindow::on_toolButton_ClearTherapyA_clicked()
{
    channelDesk->clear(Channel::A);
}

void MainWindow::on_toolButton_ClearTherapyB_clicked()
{
    channelDesk->clear(Channel::B);
}

void MainWindow::on_toolButton_Center_ClearBothChannels_clicked()
{
    channelDesk->clearBoth();
}

void MainWindow::on_toolButton_Center_Clone_A_clicked()
{
    channelDesk->clone(Channel::A);
}

void MainWindow::on_toolButton_Center_Clone_B_clicked()
{
    channelDesk->clone(Channel::B);
}

void MainWindow::on_toolButton_Center_SwapChannels_clicked()
{
    channelDesk->swap();
}
