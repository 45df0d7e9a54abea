// The main window's form on its own: every other part of the window finds its
// widgets and actions by object name, so names, types, pages, menus and the
// initial state the form gives them are checked here, without the window's code;
// so is the look of the two channel panels in the fonts the program draws with.
#include "FormFonts.h"
#include "TempHome.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// Prefixes every text of the form's translation context, so a text that does
// not go through the translation shows up without the mark.
class MarkingTranslator : public QTranslator
{
public:
    // The mark is one fixed character placed before every text this translator returns;
    // everyVisibleTextIsTranslated tests texts with startsWith(mark()), so any text without it
    // never passed through translate.
    static QString mark() { return QStringLiteral("\u00bb"); }

    // Only the "MainWindow" context is marked. For any other context, or a null or empty source,
    // it returns a null QString, which QCoreApplication takes as "no translation" and so keeps the
    // source text. The disambiguation and plural count are ignored, so plural forms are marked the
    // same way as plain ones.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Empty sources stay empty instead of becoming the bare mark, so widgets the form leaves
        // without text still have none.
        if (qstrcmp(context, "MainWindow") != 0 || !sourceText || !*sourceText)
            return QString();
        return mark() + QString::fromUtf8(sourceText);
    }
    // The base class reports itself empty when no catalogue is loaded, and
    // QCoreApplication::installTranslator returns false for an empty translator. Forcing false
    // lets the QVERIFY around installTranslator pass.
    bool isEmpty() const override { return false; }
};

// The form without any window code: a plain QMainWindow with the generated setupUi applied to it.
// The window owns every widget, action and menu the form creates, so destroying a Form frees them
// all.
struct Form
{
    QMainWindow window;
    // Holds raw pointers into the window's children, valid only while the window lives. It is
    // declared after window, so the window exists before setupUi runs and is destroyed after the
    // pointers are.
    Ui::MainWindow ui;
    // setupUi creates the children and fills in their texts through the translator installed at
    // that moment. That is why everyVisibleTextIsTranslated builds its own Form while its
    // translator is installed.
    Form() { ui.setupUi(&window); }
};

// The page of MainStackWidget that holds the widget, or null outside the stack.
QWidget *pageOf(QWidget *widget, QStackedWidget *stack)
{
    // The walk starts at the widget itself, so a page returns itself, because its parent is the
    // stack. For a label inside a container on a page, the chain goes label, then container, then
    // page, and the page is returned once its parent is the stack.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == stack)
            return w;
    }
    // Reached for widgets that never pass through the stack on the way up, such as the stack
    // itself, the menu bar or centralWidget. It is also reached for a null argument.
    return nullptr;
}

// QIcon has no value comparison, so icons are compared as 64×64 renderings. Both sides are
// rendered the same way, so the same asset gives identical images whatever its source size.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(64, 64)).toImage();
}

// The entries of a menu as object names, "---" for a separator.
QStringList entriesOf(const QMenu *menu)
{
    // A submenu shows up as its QMenu's object name, not the name of the action that carries it.
    // This matches how the menus' data rows list "menuImport_Client_Database" and
    // "menuTroubleshoot".
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("---");
        else if (action->menu())
            entries << action->menu()->objectName();
        else
            entries << action->objectName();
    }
    // Entries keep the menu's order, so a moved separator or action changes the list and fails the
    // comparison.
    return entries;
}

// Channel widgets whose names carry the channel only in some places.
struct ChannelNames
{
    // Appended to the names that follow the per-channel pattern, such as "widget_CH" + channel
    // giving widget_CHA.
    QString channel; // "A" or "B"
    // The full names of the labels whose names ignore the pattern. The same field gives the
    // matching label in each channel, so frequencyTitle is label_14 for A and label_18 for B.
    QString header, frequencyTitle, stepTimeTitle, totalTitle, overTitle, underTitle, dupTitle,
        intensityTitle;
};

// Channel A comes first, then B. The frequency, step time and total pairs here are the same label
// pairs that channelPanelsLookAlike_data compares.
const ChannelNames Channels[] = {
    {"A", "MainHeaderLabel", "label_14", "label_16", "label_13", "label_30", "label_31", "label_32",
     "label_28"},
    {"B", "MainHeaderLabel_2", "label_18", "label_19", "label_22", "label_33", "label_34",
     "label_35", "label_29"},
};

} // namespace

// QTest runs the slots in the order they are declared, with initTestCase first. Each _data slot
// supplies the rows for the slot of the same name, which runs once per row against the shared
// form.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test.
    void initTestCase();

    void widgetHasNameTypeAndPage_data();
    void widgetHasNameTypeAndPage();
    void pagesSitAtTheirIndexes_data();
    void pagesSitAtTheirIndexes();
    void windowAsBuilt();
    void actionTextsAndShortcuts_data();
    void actionTextsAndShortcuts();
    void everyKeyHasOneOwner();
    void menusHoldTheirEntriesInOrder_data();
    void menusHoldTheirEntriesInOrder();
    void slidersAsBuilt_data();
    void slidersAsBuilt();
    void channelSlidersStopAt99();
    void initialTexts_data();
    void initialTexts();
    void tableHeaders_data();
    void tableHeaders();
    void iconsAndPicturesComeFromTheAssets_data();
    void iconsAndPicturesComeFromTheAssets();
    void buttonGeometry_data();
    void buttonGeometry();
    void nothingHiddenOrDisabledAsBuilt();
    void everyVisibleTextIsTranslated();
    void channelPanelsLookAlike_data();
    void channelPanelsLookAlike();

private:
    // Being declared first, it is constructed before the form pointer and destroyed after the
    // form.
    TempHome home;
    // Held by pointer so the form is built only in initTestCase, after the fonts are installed,
    // rather than when the test object is constructed.
    std::unique_ptr<Form> form;
};

void TestMainWindowForm::initTestCase()
{
    // In the fonts the program draws with.
    FormFonts::install();
    // A single form is shared by every test that only reads it. Tests that change a widget, or
    // need a translator while the form is being built, make their own Form instead.
    form = std::make_unique<Form>();
}

void TestMainWindowForm::widgetHasNameTypeAndPage_data()
{
    // Each row names a widget, gives its exact class name, and gives the object name of the stack
    // page holding it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("page"); // empty: not on a page of MainStackWidget

    // The object name doubles as the row tag, so a failure report names the widget.
    auto row = [](const QString &name, const char *type, const QString &page) {
        QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(type) << page;
    };
    // A null QString; it compares equal to the QString() the test produces when pageOf finds no
    // page.
    const QString none;

    // Widgets outside the stack. For MainStackWidget itself, pageOf climbs past it without ever
    // finding a parent equal to the stack, so its page is empty.
    row("centralWidget", "QWidget", none);
    row("MainStackWidget", "QStackedWidget", none);
    row("widget_MainNav", "QWidget", none);
    // The navigation buttons sit outside the pages, so they stay visible whichever page is
    // current.
    for (const char *name :
         {"toolButton_OpenWorkingDirectory", "Button_Clients", "Button_Treatments", "toolButton",
          "toolButton_ExportTherapy", "toolButton_CopyToFlashdrive", "toolButton_OpenSettings"})
        row(name, "QToolButton", none);
    row("menuBar", "QMenuBar", none);
    for (const char *name :
         {"menuFile", "menuTools", "menuHelp", "menuTroubleshoot", "menuImport_Client_Database"})
        row(name, "QMenu", none);

    const QString clients = QStringLiteral("Clients_Page");
    // A page is listed as its own page, since pageOf returns it at the first step.
    row(clients, "QWidget", clients);
    for (const char *name : {"pushButton_AddClient", "pushButton_EditClient",
                             "pushButton_DeleteClient", "Button_Appointments"})
        row(name, "QToolButton", clients);
    row("lineEdit_SearchQueryClient", "QLineEdit", clients);
    row("pushButton_ClearSearchClients", "QPushButton", clients);
    row("label_NoClients", "QLabel", clients);
    row("tableClients", "QTableWidget", clients);
    row("widget_UserSideBar", "QWidget", clients);
    for (const char *name : {"UserAvatarPlaceholder", "client_label_Name", "label_2",
                             "client_Label_ContactNo", "label_5", "client_Label_Notes", "label"})
        row(name, "QLabel", clients);
    row("list_appointments", "QTableWidget", clients);

    const QString library = QStringLiteral("Treatments_Page");
    row(library, "QWidget", library);
    for (const char *name : {"button_AddTherapy", "button_EditTherapy",
                             "pushButton_DeleteTherapyEntry", "Button_ExportToPDF"})
        row(name, "QToolButton", library);
    row("Widget_working", "QWidget", library);
    row("label_3", "QLabel", library);
    row("progressBar_working", "QProgressBar", library);
    row("label_4", "QLabel", library);
    row("widget", "QWidget", library);
    row("pushButton_JumpToSelected", "QPushButton", library);
    row("lineEdit_SearchQueryClient_2", "QLineEdit", library);
    row("pushButton_ClearSearchTherapy", "QPushButton", library);
    row("tableTherapyList", "QTableWidget", library);
    row("Therapy_Description", "QTextEdit", library);
    row("tableWidget_RifeCodes", "QTableWidget", library);

    const QString control = QStringLiteral("Page_Therapy_Control");
    row(control, "QWidget", control);
    // Rows built from the channel letter. For B, "label_HPF_" + "B" + "_State" gives
    // label_HPF_B_State, while the titles come from the fixed names in Channels.
    for (const ChannelNames &c : Channels) {
        const QString ch = c.channel;
        row("widget_CH" + ch, "QWidget", control);
        row("UserAvatarChannel_" + ch, "QLabel", control);
        for (const QString &name :
             {c.header, c.frequencyTitle, c.stepTimeTitle, c.totalTitle, c.overTitle, c.underTitle,
              c.dupTitle, c.intensityTitle, "label_TherapyClientName_" + ch,
              "label_TherapyName_" + ch, "label_CurrentFrequency_" + ch,
              "label_FrequencyRunTime_" + ch, "label_TherapyRunTime_" + ch,
              "label_HPF_" + ch + "_State", "label_LPF_" + ch + "_State",
              "label_DUP_" + ch + "_State", "label_HPF_" + ch + "_Count",
              "label_LPF_" + ch + "_Count", "label_DUP_" + ch + "_Count"})
            row(name, "QLabel", control);
        row("horizontalSlider_Volume_" + ch, "QSlider", control);
        // %1 takes the action and %2 the channel, so ("Start", "A") gives
        // toolButton_StartTherapyA.
        for (const char *action : {"Start", "Pause", "Resume", "Stop", "Clear"})
            row(QStringLiteral("toolButton_%1Therapy%2").arg(QLatin1String(action), ch),
                "QToolButton", control);
        row("progressBar_" + ch, "QProgressBar", control);
    }
    row("widget_Center", "QWidget", control);
    for (const char *name : {"MainHeaderLabel_3", "label_26", "label_27", "label_17", "label_9"})
        row(name, "QLabel", control);
    row("horizontalSlider_Volume_Both", "QSlider", control);
    for (const char *name :
         {"toolButton_Center_Clone_A", "toolButton_Center_Clone_B",
          "toolButton_Center_SwapChannels", "toolButton_Center_ClearBothChannels",
          "toolButton_Center_StartBoth", "toolButton_Center_PauseBoth",
          "toolButton_Center_ResumeBoth", "toolButton_Center_StopBoth"})
        row(name, "QToolButton", control);

    const QString storage = QStringLiteral("page");
    row(storage, "QWidget", storage);
    row("label_8", "QLabel", storage);
    // The loops yield twelve rows, each field for A and then for B. In the format, %1 is the
    // channel and %2 the field, so ("A", "ClientName") gives label_Temp_A_ClientName.
    for (const char *field :
         {"ClientName", "TherapyName", "TherapyTime", "TherapyHPF", "TherapyLPF", "TherapyDUP"})
        for (const char *ch : {"A", "B"})
            row(QStringLiteral("label_Temp_%1_%2").arg(QLatin1String(ch), QLatin1String(field)),
                "QLabel", storage);

    const QString welcome = QStringLiteral("page_Welcome");
    row(welcome, "QWidget", welcome);
    row("widget_6", "QWidget", welcome);
    for (const char *name : {"label_Logo_Welcome", "label_WelcomeName", "label_11",
                             "label_updateStatus", "label_Help", "label_12"})
        row(name, "QLabel", welcome);
    row("progressBar_Update", "QProgressBar", welcome);
    row("UpdateBtn", "QPushButton", welcome);
}

void TestMainWindowForm::widgetHasNameTypeAndPage()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, page);

    // The search is recursive, matches the exact object name and accepts any QObject. A name
    // shared with an action, layout or menu therefore makes the count above one, and the check
    // enforces unique names across the whole window.
    const QList<QObject *> found = form->window.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    // className() is the most derived class, so a subclass of the expected type fails too.
    QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), type);

    // Every row names a widget; anything else stops here, before pageOf is called.
    auto *widget = qobject_cast<QWidget *>(found.first());
    QVERIFY(widget);
    QWidget *holder = pageOf(widget, form->ui.MainStackWidget);
    // Without a page, the null QString compares equal to the row's empty page.
    QCOMPARE(holder ? holder->objectName() : QString(), page);
}

void TestMainWindowForm::pagesSitAtTheirIndexes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("clients") << 0 << "Clients_Page";
    QTest::newRow("therapy library") << 1 << "Treatments_Page";
    QTest::newRow("channel control") << 2 << "Page_Therapy_Control";
    QTest::newRow("swap storage") << 3 << "page";
    QTest::newRow("welcome") << 4 << "page_Welcome";
}

void TestMainWindowForm::pagesSitAtTheirIndexes()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    // Checked in every row, so an extra sixth page fails even though no row asks for index 5.
    QCOMPARE(form->ui.MainStackWidget->count(), 5);
    // With the count fixed at five, indexes 0 to 4 are all valid, and widget(index) returns a
    // page.
    QCOMPARE(form->ui.MainStackWidget->widget(index)->objectName(), name);
}

void TestMainWindowForm::windowAsBuilt()
{
    QCOMPARE(form->window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(form->window.size(), QSize(1206, 782));
    QCOMPARE(form->window.windowTitle(), QStringLiteral("Zelvan Resonance Desk"));
    QCOMPARE(form->window.centralWidget(), form->ui.centralWidget);
    QCOMPARE(form->window.menuBar(), form->ui.menuBar);
    // The form leaves the library selected; start-up moves on to the welcome page.
    QCOMPARE(form->ui.MainStackWidget->currentIndex(), 1);
    // InstantPopup opens the button's menu as soon as it is pressed, without triggering the button
    // itself.
    QCOMPARE(form->ui.toolButton_OpenWorkingDirectory->popupMode(), QToolButton::InstantPopup);
    // With CustomContextMenu, a right click emits customContextMenuRequested instead of showing a
    // default menu, so the window's code must connect that signal for anything to appear.
    QCOMPARE(form->ui.toolButton_OpenWorkingDirectory->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(form->ui.tableTherapyList->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(form->ui.Therapy_Description->isReadOnly());
    QCOMPARE(form->ui.Therapy_Description->maximumHeight(), 113);
    QVERIFY(form->ui.tableClients->isSortingEnabled());
    // Hiding the header does not remove its items; tableHeaders still finds a header item for each
    // of the eleven columns.
    QVERIFY(form->ui.tableClients->horizontalHeader()->isHidden());
    QVERIFY(form->ui.tableClients->verticalHeader()->isHidden());
    // Equal minimum and maximum fix the sidebar at 300 pixels wide, however the layout stretches.
    QCOMPARE(form->ui.widget_UserSideBar->minimumWidth(), 300);
    QCOMPARE(form->ui.widget_UserSideBar->maximumWidth(), 300);
    // The search boxes take any text.
    for (QLineEdit *edit :
         {form->ui.lineEdit_SearchQueryClient, form->ui.lineEdit_SearchQueryClient_2}) {
        QVERIFY(!edit->validator());
        QVERIFY(edit->inputMask().isEmpty());
        // Compared with a freshly made QLineEdit rather than a literal, so the check holds
        // whatever the toolkit's default length is.
        QCOMPARE(edit->maxLength(), QLineEdit().maxLength());
    }
    // The window owns exactly the 25 actions of the menus.
    int ownActions = 0;
    // Only direct children are counted, and only those named with the "action" prefix. The 25
    // match the 25 rows of actionTextsAndShortcuts_data, so an action added to the form without a
    // row there fails this count.
    for (QAction *action :
         form->window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        ownActions += action->objectName().startsWith(QLatin1String("action")) ? 1 : 0;
    QCOMPARE(ownActions, 25);
    // Both busy indicators run as indeterminate bars.
    QCOMPARE(form->ui.progressBar_working->maximum(), 0);
    QCOMPARE(form->ui.progressBar_Update->maximum(), 0);
}

void TestMainWindowForm::actionTextsAndShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("icon");

    // The icon column becomes a resource path; for example, "pdf.png" turns into
    // ":/assets/pdf.png".
    auto row = [](const char *name, const char *text, const char *shortcut, const char *icon) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                            << QString::fromLatin1(shortcut)
                            << QStringLiteral(":/assets/") + QLatin1String(icon);
    };
    // Shortcuts are written in portable text, which uses fixed English key names on every locale,
    // so "Alt+Q" compares as written.
    row("actionQuit_Zelvan", "Quit Zelvan", "Alt+Q", "Icon_Transparent_Red.png");
    row("actionAbout_Zelvan_2", "About Zelvan", "", "Zelvan.png");
    row("action_Options", "&Settings", "Alt+S", "flat-geat.png");
    // Alt+H belongs to the Help menu.
    row("actionDocumentation", "Documentation", "F1", "pdf.png");
    row("actionRestore_From_Backup", "Restore Client Database From Backup", "", "backup.png");
    row("actionExport_Therapy_To_File", "Export Selected Therapy To File", "", "flat-Export.png");
    row("actionSend_To_flash_Storage", "Send Therapies To Flash Storage", "", "flashdrive.png");
    row("actionAdd_New_Client", "Add New Client", "", "flat-user.png");
    row("actionEdit_Selected_Client", "Edit Selected Client", "", "edit.png");
    row("actionDelete_Selected_Client", "Delete Selected Client", "Alt+Del", "flat-bin.png");
    row("actionLoad_Therapy_Into_Channel_A", "Load Therapy Into Channel A", "Ctrl+A", "ASide.png");
    row("actionLoad_Therapy_Into_Channel_B", "Load Therapy Into Channel B", "Ctrl+B", "BSide.png");
    row("actionEdit_Selected_Clients_Therapy", "Edit Selected Clients Therapy", "Alt+E", "add.png");
    row("actionClear_Selected_Clients_Therapy_List", "Clear Selected Clients Therapy List", "",
        "remove.png");
    row("actionCheck_For_Updates", "Check For Updates", "", "update.png");
    row("actionWelcome_Screen", "Welcome Screen", "", "Zelvan.png");
    row("actionOpen_Working_Directory", "Open Working Directory", "Ctrl+W", "Folder.png");
    row("actionSend_Feedback_or_report_a_bug", "Send feedback or report a bug", "", "bug.png");
    row("actionRemove_Parvex_TMX_from_your_PC", "Remove Parvex-TMX from your PC", "", "bin.png");
    row("actionImport_By_Replacing_Existing_Client_List",
        "Import By Replacing Existing Client List", "", "Refresh.png");
    row("actionImport_By_Adding_To_Existing_Client_List",
        "Import By Adding To Existing Client List", "", "add.png");
    row("actionPhotoshoot_Mode", "Photoshoot Mode", "", "camera.png");
    row("actionRe_install_Latest_Zelvan_Version", "Download and Re-install Latest Zelvan Version",
        "", "update.png");
    row("actionExport_All_Clients_Therapies_Batch_Export",
        "Export All Clients Therapies - Batch Export", "", "flat-list.png");
    row("actionDOZU_Codex", "DOZU Codex", "", "pdf.png");
}

void TestMainWindowForm::actionTextsAndShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, icon);

    // Only direct children of the window count, so an action owned by a menu, or nested deeper, is
    // not found and the QVERIFY fails.
    auto *action = form->window.findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // An action without a shortcut gives an empty sequence, whose portable text is "", matching
    // the rows that leave the shortcut blank.
    QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    QVERIFY(action->isVisible());
    QVERIFY(action->isEnabled());
    // Without a tool tip of its own, QAction reports its text with the '&' mnemonic markers
    // removed, so "&Settings" must give "Settings". remove() changes only the copy that text()
    // returns.
    QVERIFY(action->toolTip() == action->text().remove(QLatin1Char('&'))); // no tool tip of its own
    QVERIFY(!action->icon().isNull());
    // The same 64×64 rendering on both sides, so the action's icon must match the named asset's
    // pixels.
    QCOMPARE(imageOf(action->icon()), imageOf(QIcon(icon)));
}

// A key claimed twice does nothing at all ("Ambiguous shortcut overload"):
// the shortcuts of the actions, the menu bar's mnemonics and the buttons'
// mnemonics each have one owner.
void TestMainWindowForm::everyKeyHasOneOwner()
{
    // Keyed by portable text, so the same key coming from an action shortcut, a menu mnemonic or a
    // button lands under one entry. Failures are reported in the map's sorted key order.
    QMap<QString, QStringList> owners;
    auto claim = [&owners](const QKeySequence &key, const QString &owner) {
        // An empty sequence, meaning no shortcut and no '&' in the text, claims nothing.
        if (!key.isEmpty())
            owners[key.toString(QKeySequence::PortableText)] << owner;
    };
    for (QAction *action :
         form->window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        claim(action->shortcut(), action->objectName());
    // The mnemonic of "&Help" is Alt+H, which is what the check below expects. Every bar entry
    // carries a menu, as menusHoldTheirEntriesInOrder checks, and the owner is recorded under that
    // menu's name.
    for (QAction *entry : form->ui.menuBar->actions())
        claim(QKeySequence::mnemonic(entry->text()), entry->menu()->objectName());
    // The search is recursive, so it covers the buttons on every page. A button whose text holds
    // '&' gets that mnemonic as its shortcut from QAbstractButton, so button mnemonics are counted
    // here.
    for (QAbstractButton *button : form->window.findChildren<QAbstractButton *>())
        claim(button->shortcut(), button->objectName());
    // If the menu mnemonics were not being collected, Alt+H would be missing and the uniqueness
    // loop below could pass with nothing to compare.
    QVERIFY(owners.contains("Alt+H")); // the Help menu's
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        QVERIFY2(it.value().size() == 1, qPrintable(it.key() + ": " + it.value().join(", ")));
}

void TestMainWindowForm::menusHoldTheirEntriesInOrder_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    // The same marker that entriesOf writes for a separator.
    const QString sep = QStringLiteral("---");

    QTest::newRow("clients") << "menuFile"
                             << "&Clients"
                             << QStringList{sep,
                                            "actionAdd_New_Client",
                                            "actionEdit_Selected_Client",
                                            "actionDelete_Selected_Client",
                                            sep,
                                            "actionLoad_Therapy_Into_Channel_A",
                                            "actionLoad_Therapy_Into_Channel_B",
                                            sep,
                                            "actionEdit_Selected_Clients_Therapy",
                                            "actionClear_Selected_Clients_Therapy_List",
                                            sep,
                                            "actionQuit_Zelvan"};
    QTest::newRow("tools") << "menuTools"
                           << "&Tools"
                           << QStringList{"action_Options",
                                          sep,
                                          "actionExport_Therapy_To_File",
                                          "actionExport_All_Clients_Therapies_Batch_Export",
                                          "actionSend_To_flash_Storage",
                                          sep,
                                          "actionOpen_Working_Directory",
                                          sep,
                                          "menuImport_Client_Database",
                                          "actionRestore_From_Backup",
                                          sep,
                                          "actionRemove_Parvex_TMX_from_your_PC",
                                          "actionPhotoshoot_Mode"};
    QTest::newRow("import") << "menuImport_Client_Database"
                            << "Import Client Database"
                            << QStringList{"actionImport_By_Replacing_Existing_Client_List",
                                           "actionImport_By_Adding_To_Existing_Client_List"};
    QTest::newRow("help") << "menuHelp"
                          << "&Help"
                          << QStringList{"actionDocumentation",
                                         "actionDOZU_Codex",
                                         sep,
                                         "actionAbout_Zelvan_2",
                                         "actionWelcome_Screen",
                                         sep,
                                         "actionCheck_For_Updates",
                                         "actionSend_Feedback_or_report_a_bug",
                                         sep,
                                         "menuTroubleshoot"};
    QTest::newRow("troubleshooting")
        << "menuTroubleshoot"
        << "Troubleshooting" << QStringList{"actionRe_install_Latest_Zelvan_Version"};
}

void TestMainWindowForm::menusHoldTheirEntriesInOrder()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);

    // The bar itself is checked in every row. A plain action on the bar would appear under its own
    // object name and fail the comparison.
    QStringList bar;
    for (const QAction *action : form->ui.menuBar->actions())
        bar << (action->menu() ? action->menu()->objectName() : action->objectName());
    QCOMPARE(bar, (QStringList{"menuFile", "menuTools", "menuHelp"}));

    // The search is recursive, so it also finds the submenus nested inside Tools and Help.
    auto *found = form->window.findChild<QMenu *>(menu);
    QVERIFY(found);
    QCOMPARE(found->title(), title);
    QCOMPARE(entriesOf(found), entries);
}

void TestMainWindowForm::slidersAsBuilt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("value");
    // Taken from a fresh QSlider, so the "both" row expects the toolkit's default step without
    // naming a number.
    const int defaultPageStep = QSlider().pageStep();
    // The channel sliders stop at 99, while the combined slider reaches 100. All three start at
    // their maximum.
    QTest::newRow("A") << "horizontalSlider_Volume_A" << 0 << 99 << 5 << 99;
    QTest::newRow("B") << "horizontalSlider_Volume_B" << 0 << 99 << 5 << 99;
    QTest::newRow("both") << "horizontalSlider_Volume_Both" << 0 << 100 << defaultPageStep << 100;
}

void TestMainWindowForm::slidersAsBuilt()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, value);

    auto *slider = form->window.findChild<QSlider *>(name);
    QVERIFY(slider);
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->pageStep(), pageStep);
    QCOMPARE(slider->value(), value);
    // With inverted controls, the wheel and arrow keys would move the slider the opposite way.
    QVERIFY(!slider->invertedControls());
}

void TestMainWindowForm::channelSlidersStopAt99()
{
    // A form of its own, so the values set here do not disturb the shared form that slidersAsBuilt
    // reads, whatever order the tests run in.
    Form fresh;
    for (QSlider *slider :
         {fresh.ui.horizontalSlider_Volume_A, fresh.ui.horizontalSlider_Volume_B}) {
        // setValue clamps to the range, so asking for 100 leaves 99 on a slider whose maximum is
        // 99.
        slider->setValue(100);
        QCOMPARE(slider->value(), 99);
    }
    // The combined slider already starts at 100, so it is moved to 0 first. That way reading 100
    // shows the value can be reached, not merely that it was the starting value.
    fresh.ui.horizontalSlider_Volume_Both->setValue(0);
    fresh.ui.horizontalSlider_Volume_Both->setValue(100);
    QCOMPARE(fresh.ui.horizontalSlider_Volume_Both->value(), 100);
    // The tick interval is set even though no ticks are drawn.
    QCOMPARE(fresh.ui.horizontalSlider_Volume_A->tickPosition(), QSlider::NoTicks);
    QCOMPARE(fresh.ui.horizontalSlider_Volume_A->tickInterval(), 5);
}

void TestMainWindowForm::initialTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // The object name doubles as the row tag.
    auto row = [](const QString &name, const QString &text) {
        QTest::newRow(qPrintable(name)) << name << text;
    };
    row("toolButton_OpenWorkingDirectory", "Open Directory");
    row("Button_Clients", "Clients List");
    row("Button_Treatments", "Therapy List");
    row("toolButton", "Control Panel");
    row("toolButton_ExportTherapy", "Export Therapy");
    row("toolButton_CopyToFlashdrive", "Send To Flash");
    row("toolButton_OpenSettings", "Open Settings");
    row("pushButton_AddClient", "Add Client");
    row("pushButton_EditClient", "Edit Client");
    row("pushButton_DeleteClient", "Delete Client");
    row("Button_Appointments", "Appointments");
    row("button_AddTherapy", "Add Therapy");
    row("button_EditTherapy", "Edit Therapy");
    row("pushButton_DeleteTherapyEntry", "Delete Therapy");
    row("Button_ExportToPDF", "Export DOZU to PDF");
    row("pushButton_ClearSearchClients", "");
    row("pushButton_JumpToSelected", "");
    row("label_NoClients", "welcome");
    row("client_label_Name", "Welcome To Zelvan");
    row("label_2", "Contact Number:");
    row("client_Label_ContactNo", "Nothing Yet");
    row("label_5", "Notes:");
    row("client_Label_Notes", "Nothing Yet");
    row("label", "Appointements Today");
    row("label_WelcomeName", "Welcome To Zelvan");
    row("label_updateStatus", "Update Status");
    row("UpdateBtn", "Update Zelvan Now");
    row("label_Help", "Getting Help");
    row("UserAvatarPlaceholder", "");
    row("label_Logo_Welcome", "");

    for (const ChannelNames &c : Channels) {
        const QString ch = c.channel;
        // Headers are compared as the exact rich text the form stores. For B, this is the same
        // HTML with "Channel B" as the paragraph text.
        row(c.header, "<html><head/><body><p>Channel " + ch + "</p></body></html>");
        row("label_TherapyClientName_" + ch, "Load");
        row("label_TherapyName_" + ch, "Therapy");
        row(c.frequencyTitle, "Current Frequency");
        row(c.stepTimeTitle, "Frequency Runtime");
        row(c.totalTitle, "Total Therapy Time");
        row(c.overTitle, "Frequencies Over Range");
        row(c.underTitle, "Frequencies Under Range");
        row(c.dupTitle, "Duplicate Frequencies");
        row(c.intensityTitle, "Channel " + ch + " Intensity");
        row("label_CurrentFrequency_" + ch, "0 Hz");
        row("label_FrequencyRunTime_" + ch, "00:00:00");
        row("label_TherapyRunTime_" + ch, "00:00:00");
        for (const char *count : {"HPF", "LPF", "DUP"}) {
            // %1 takes the filter and %2 the channel, so ("HPF", "A") gives label_HPF_A_Count with
            // "0". The State labels have no text because they show a picture, as
            // iconsAndPicturesComeFromTheAssets checks.
            row(QStringLiteral("label_%1_%2_Count").arg(QLatin1String(count), ch), "0");
            row(QStringLiteral("label_%1_%2_State").arg(QLatin1String(count), ch), "");
        }
        row("UserAvatarChannel_" + ch, "");
        row("toolButton_StartTherapy" + ch, "Start");
        row("toolButton_PauseTherapy" + ch, "Pause");
        row("toolButton_ResumeTherapy" + ch, "Resume");
        row("toolButton_StopTherapy" + ch, "Stop");
        row("toolButton_ClearTherapy" + ch, "Clear");
    }
    row("MainHeaderLabel_3", "<html><head/><body><p>Multi Channel Options</p></body></html>");
    row("toolButton_Center_Clone_A", "Clone A");
    row("toolButton_Center_Clone_B", "Clone B");
    row("toolButton_Center_SwapChannels", "Swap Channels");
    row("toolButton_Center_ClearBothChannels", "Clear Both");
    row("label_26", "Channel A");
    row("label_27", "Channel B");
    row("label_17", "Multi Channel Control");
    row("label_9", "Multi Channel Intensity");
    row("toolButton_Center_StartBoth", "Start Both Channels");
    row("toolButton_Center_PauseBoth", "Pause Both Channels");
    row("toolButton_Center_ResumeBoth", "Resume Both Channels");
    row("toolButton_Center_StopBoth", "Stop Both Channels");

    // The swap keeps the panels' texts here; the leading blanks are part of them.
    row("label_Temp_A_ClientName", " A ClientName");
    row("label_Temp_B_ClientName", " B ClientName");
    row("label_Temp_A_TherapyName", " A TherapyName");
    row("label_Temp_B_TherapyName", " B TherapyName");
    row("label_Temp_A_TherapyTime", " A TotalTime");
    row("label_Temp_B_TherapyTime", " B TotoalTime");
    row("label_Temp_A_TherapyHPF", " A HPF");
    row("label_Temp_B_TherapyHPF", " B HPF");
    row("label_Temp_A_TherapyLPF", " A LPF");
    row("label_Temp_B_TherapyLPF", " B LPF");
    row("label_Temp_A_TherapyDUP", " A DUP");
    row("label_Temp_B_TherapyDUP", " B DUP");
}

void TestMainWindowForm::initialTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    // The search is recursive, so the first match is taken; widgetHasNameTypeAndPage checks these
    // names are unique.
    QObject *object = form->window.findChild<QObject *>(name);
    QVERIFY(object);
    // Labels are tried first. QToolButton and QPushButton both derive from QAbstractButton, so
    // both kinds of button take the second branch.
    if (auto *label = qobject_cast<QLabel *>(object))
        QCOMPARE(label->text(), text);
    else if (auto *button = qobject_cast<QAbstractButton *>(object))
        QCOMPARE(button->text(), text);
    else
        QFAIL("neither a label nor a button");
}

void TestMainWindowForm::tableHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("headers");
    // Compared column by column, including spelling and order, so a renamed or moved column fails.
    QTest::newRow("clients") << "tableClients"
                             << QStringList{
                                    "ID",      "Profile Picture", "First Name",   "Last Name",
                                    "Genger",  "Birth Date",      "City Born In", "Current City",
                                    "Country", "Contact No",      "Notes"};
    // An empty list expects no columns at all, so the per-column loop does nothing and only the
    // count and view settings are checked.
    QTest::newRow("appointments") << "list_appointments" << QStringList{};
    QTest::newRow("library") << "tableTherapyList"
                             << QStringList{"DOCID", "Item Code", "Scientific Name",
                                            "Other Name(s)", "Run Time"};
    QTest::newRow("steps") << "tableWidget_RifeCodes"
                           << QStringList{"Sequence", "Frequency", "Time"};
}

void TestMainWindowForm::tableHeaders()
{
    QFETCH(QString, name);
    QFETCH(QStringList, headers);

    auto *table = form->window.findChild<QTableWidget *>(name);
    QVERIFY(table);
    // The column count must equal the list, so an extra column fails even when the listed ones
    // match.
    QCOMPARE(table->columnCount(), headers.size());
    // As built the tables are empty; rows come only from the window's code.
    QCOMPARE(table->rowCount(), 0);
    for (int column = 0; column < headers.size(); ++column) {
        QTableWidgetItem *item = table->horizontalHeaderItem(column);
        QVERIFY(item);
        QCOMPARE(item->text(), headers.at(column));
        // textAlignment() returns the horizontal and vertical flags together; the mask keeps only
        // the horizontal part. For example, leading plus vertical centre masks down to just
        // leading.
        QCOMPARE(item->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeading));
    }
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    // Holds for all four tables; the clients table also hides its horizontal header, as
    // windowAsBuilt checks.
    QVERIFY(table->verticalHeader()->isHidden());
}

void TestMainWindowForm::iconsAndPicturesComeFromTheAssets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("asset");

    // The asset column becomes a resource path, as in ":/assets/edit.png".
    auto row = [](const QString &name, const char *asset) {
        QTest::newRow(qPrintable(name))
            << name << QStringLiteral(":/assets/") + QLatin1String(asset);
    };
    row("toolButton_OpenWorkingDirectory", "flat-folder.png");
    row("Button_Clients", "flat-user.png");
    row("Button_Treatments", "flat-list.png");
    row("toolButton", "flat-controls.png");
    row("toolButton_ExportTherapy", "flat-Export.png");
    row("toolButton_CopyToFlashdrive", "flashdrive.png");
    row("toolButton_OpenSettings", "flat-geat.png");
    row("pushButton_AddClient", "flat-add.png");
    row("pushButton_EditClient", "edit.png");
    row("pushButton_DeleteClient", "flat-bin.png");
    row("Button_Appointments", "appointment.png");
    row("pushButton_ClearSearchClients", "remove.png");
    row("button_AddTherapy", "flat-add.png");
    row("button_EditTherapy", "edit.png");
    row("pushButton_DeleteTherapyEntry", "flat-bin.png");
    row("Button_ExportToPDF", "flat-Export.png");
    row("pushButton_JumpToSelected", "uturn.png");
    row("pushButton_ClearSearchTherapy", "remove.png");
    row("UpdateBtn", "update.png");
    row("menuImport_Client_Database", "add.png");
    row("menuTroubleshoot", "sad.png");
    row("UserAvatarPlaceholder", "DefaultUser.jpg");
    row("label_3", "pdf.png");
    row("label_4", "Folder.png");
    row("label_Logo_Welcome", "Zelvan.png");
    row("UserAvatarChannel_A", "Side_A.jpg");
    row("UserAvatarChannel_B", "Side_B.jpg");
    // Each filter state label starts with the same picture, in both channels.
    for (const char *state : {"label_HPF_A_State", "label_LPF_A_State", "label_DUP_A_State",
                              "label_HPF_B_State", "label_LPF_B_State", "label_DUP_B_State"})
        row(state, "Icon_Transparent_Green.png");
}

void TestMainWindowForm::iconsAndPicturesComeFromTheAssets()
{
    QFETCH(QString, name);
    QFETCH(QString, asset);

    // Checked first, so a missing or renamed asset fails with its path instead of as an
    // unexplained image mismatch.
    QVERIFY2(QFile::exists(asset), qPrintable(asset));
    QObject *object = form->window.findChild<QObject *>(name);
    QVERIFY(object);
    if (auto *label = qobject_cast<QLabel *>(object)) {
        // Taken as a value copy. The label's picture and the asset are compared as images, so
        // size, format and every pixel must agree.
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.toImage(), QPixmap(asset).toImage());
        // With scaled contents, the picture is stretched to fill the label rather than drawn at
        // its own size.
        QVERIFY(label->hasScaledContents());
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        // Buttons and menus carry icons, not pictures, so they are compared as 64×64 renderings,
        // like the actions.
        QCOMPARE(imageOf(button->icon()), imageOf(QIcon(asset)));
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        QCOMPARE(imageOf(menu->icon()), imageOf(QIcon(asset)));
    } else {
        QFAIL("no picture or icon on this object");
    }
}

void TestMainWindowForm::buttonGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("iconSize");

    // Navigation buttons are 150×50 with 36-pixel icons; the page buttons below are 150×40 with
    // 32-pixel icons.
    for (const char *name :
         {"toolButton_OpenWorkingDirectory", "Button_Clients", "Button_Treatments", "toolButton",
          "toolButton_ExportTherapy", "toolButton_CopyToFlashdrive", "toolButton_OpenSettings"})
        QTest::newRow(name) << name << QSize(150, 50) << QSize(36, 36);
    for (const char *name :
         {"pushButton_AddClient", "pushButton_EditClient", "pushButton_DeleteClient",
          "Button_Appointments", "button_AddTherapy", "button_EditTherapy",
          "pushButton_DeleteTherapyEntry", "Button_ExportToPDF"})
        QTest::newRow(name) << name << QSize(150, 40) << QSize(32, 32);
}

void TestMainWindowForm::buttonGeometry()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, iconSize);

    // Only a QToolButton is found, so a widget of another class with this name fails the QVERIFY.
    auto *button = form->window.findChild<QToolButton *>(name);
    QVERIFY(button);
    // Equal minimum and maximum fix the button's size, whatever the layout around it would give.
    QCOMPARE(button->minimumSize(), size);
    QCOMPARE(button->maximumSize(), size);
    QCOMPARE(button->iconSize(), iconSize);
    // Text beside the icon, which the fixed sizes above leave room for.
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

void TestMainWindowForm::nothingHiddenOrDisabledAsBuilt()
{
    QStackedWidget *stack = form->ui.MainStackWidget;
    // The search is recursive, so it also reaches widgets on pages that are not current.
    for (QWidget *widget : form->window.findChildren<QWidget *>()) {
        // Menus pop up, the stack shows one page at a time, and unnamed or "qt_"
        // widgets are the toolkit's own parts (headers, scroll bar containers).
        if (widget->isWindow() || widget->parentWidget() == stack ||
            widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The window is never shown, so every widget in it reports isHidden. Only a widget given
        // an explicit hide carries WA_WState_ExplicitShowHide while hidden, which separates
        // "hidden by the form" from "not shown yet".
        const bool explicitlyHidden =
            widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
        QVERIFY2(!explicitlyHidden, qPrintable(widget->objectName()));
        // isEnabled also reflects the ancestors, so a disabled container fails the check for each
        // named widget beneath it.
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    }
}

void TestMainWindowForm::everyVisibleTextIsTranslated()
{
    // The translator lives on the stack and is removed before it goes out of scope. It is
    // installed only while marked is built, which is when setupUi asks for the texts.
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Built under the translator, so every text the form translates carries the mark. Nothing here
    // asks for the texts again after the translator is removed.
    Form marked;
    QCoreApplication::removeTranslator(&translator);

    QStringList untranslated;
    // Empty texts are skipped. Each offender is recorded as its owner's name, the kind of text and
    // the text itself, such as "label_8 text: ...".
    auto check = [&](const QObject *owner, const QString &what, const QString &text) {
        if (!text.isEmpty() && !text.startsWith(MarkingTranslator::mark()))
            untranslated << owner->objectName() + QLatin1Char(' ') + what + QLatin1String(": ") +
                                text;
    };
    // The window title is fetched through the translator like the other texts, so it is checked
    // too.
    check(&marked.window, "title", marked.window.windowTitle());
    for (const QWidget *widget : marked.window.findChildren<QWidget *>()) {
        // Every widget's tool tip is checked; most are empty and are skipped.
        check(widget, "tool tip", widget->toolTip());
        if (auto *label = qobject_cast<const QLabel *>(widget))
            check(widget, "text", label->text());
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            check(widget, "text", button->text());
        if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            check(widget, "placeholder", edit->placeholderText());
        if (auto *menu = qobject_cast<const QMenu *>(widget))
            check(widget, "title", menu->title());
        // Every table column is expected to have a header item, as tableHeaders checks for the
        // listed tables.
        if (auto *table = qobject_cast<const QTableWidget *>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column)
                check(widget, "header", table->horizontalHeaderItem(column)->text());
        }
    }
    // Actions are not widgets, so the widget loop misses them. They are checked here, limited to
    // the window's direct children as elsewhere in this file.
    for (const QAction *action :
         marked.window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        check(action, "text", action->text());
    // All offenders are reported at once, one per line, rather than stopping at the first.
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

// Channel A's row titles are styled in the semibold family, channel B's in
// the bold family with "bold": drawn, the two panels look alike.
void TestMainWindowForm::channelPanelsLookAlike_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("Current Frequency") << "label_14"
                                       << "label_18";
    QTest::newRow("Frequency Runtime") << "label_16"
                                       << "label_19";
    QTest::newRow("Total Therapy Time") << "label_13"
                                        << "label_22";
}

void TestMainWindowForm::channelPanelsLookAlike()
{
    // The test is skipped when this family is present, because the form's fonts are then available
    // and the comparison described above would no longer draw in the fonts FormFonts installs.
    if (QFontDatabase().hasFamily(QStringLiteral("Segoe UI")))
        QSKIP("the forms' own fonts are installed here");
    QFETCH(QString, a);
    QFETCH(QString, b);
    // Each drawn as the form styles it, at one size outside the panels'
    // layouts (whose widths differ).
    auto drawn = [this](const QString &name) {
        const auto *label = form->window.findChild<QLabel *>(name);
        if (!label)
            return QImage();
        QLabel copy(label->text());
        copy.setStyleSheet(label->styleSheet());
        copy.setFont(label->font());
        // A fixed size, so both images have the same dimensions; QImage equality requires equal
        // sizes as well as equal pixels.
        copy.resize(260, 30);
        // grab renders the widget into a pixmap without showing it on screen.
        return copy.grab().toImage();
    };
    const QImage channelA = drawn(a);
    // Catches a missing channel A label. A missing B label gives a null image, which cannot equal
    // A's, so the comparison below fails.
    QVERIFY(!channelA.isNull());
    // The two drawings must match pixel for pixel, so any difference in weight, family or style
    // between the panels shows up here.
    QCOMPARE(channelA, drawn(b));
}

QTEST_MAIN(TestMainWindowForm)
#include "test_mainwindowform.moc"
