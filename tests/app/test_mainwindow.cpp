/*
 * Drives a MainWindow through its navigation actions and tool buttons, window resizes and settings
 * files, then checks the result on named child widgets. Each test slot builds a WindowEnvironment
 * before the MainWindow, so the window starts against whatever settings file that environment
 * wrote, or none. Locals are destroyed in reverse order, so the environment outlives the window.
 * Data-driven slots pair with a _data function whose rows QFETCH reads back by column name. Static
 * helpers read the current stacked page, the pair of export buttons, and whether a label shows a
 * given resource image.
 */
#include "ChildWidget.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "SleepInhibitor.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Navigation, the size-dependent layout and how the settings show on the
// window.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Returns the current index of the main stack, which the tests compare against MainPages
    // values cast to int.
    static int page(const MainWindow &window)
    {
        return child<QStackedWidget>(window, "MainStackWidget")->currentIndex();
    }

    // The two export buttons are expected to switch on and off together. A mismatch only logs a
    // warning, but the result is true only when both are enabled, so a half-enabled pair fails any
    // row that expects true.
    static bool exportButtonsEnabled(const MainWindow &window)
    {
        const bool exportEnabled =
            child<QToolButton>(window, "toolButton_ExportTherapy")->isEnabled();
        const bool flashEnabled =
            child<QToolButton>(window, "toolButton_CopyToFlashdrive")->isEnabled();
        if (exportEnabled != flashEnabled)
            qWarning("export and flash buttons disagree");
        return exportEnabled && flashEnabled;
    }

    // A name that resolves to a QAction is triggered directly; any other name is taken as a tool
    // button and clicked with the left mouse button. This lets the _data rows mix action names
    // such as actionWelcome_Screen with button names such as Button_Clients.
    static void trigger(MainWindow &window, const QString &name)
    {
        if (auto *action = window.findChild<QAction *>(name))
            action->trigger();
        else
            QTest::mouseClick(child<QToolButton>(window, name.toLatin1().constData()),
                              Qt::LeftButton);
    }

    // Compares pixel data rather than pixmap identity, since the label keeps its own pixmap. A
    // resource that fails to load gives a null image and the check returns false, so a missing
    // icon cannot pass by matching an empty label.
    static bool showsPicture(QLabel *label, const QString &resource)
    {
        const QImage expected = QPixmap(resource).toImage();
        return !expected.isNull() && label->pixmap(Qt::ReturnByValue).toImage() == expected;
    }

private Q_SLOTS:
    void startsOnTheWelcomePage()
    {
        // No settings are written here, so the window starts with no settings file.
        WindowEnvironment environment;
        MainWindow window;
        QCOMPARE(page(window), int(MainPages::WelcomePage));
        QVERIFY(exportButtonsEnabled(window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelvan Resonance Desk"));
        QVERIFY(!window.windowIcon().isNull());
        // Hidden at start: unreachable photoshoot mode, the removal tool until
        // the other product is found, and the PDF busy indicator.
        QVERIFY(!child<QAction>(window, "actionPhotoshoot_Mode")->isVisible());
        QVERIFY(!child<QAction>(window, "actionRemove_Parvex_TMX_from_your_PC")->isVisible());
        QVERIFY(child<QWidget>(window, "Widget_working")->isHidden());
    }

    // Each row replays the before steps, then triggers one name and checks the page and the export
    // buttons. Only the control panel disables export, and the welcome entry does not change it.
    // For example, toolButton then actionWelcome_Screen ends on the welcome page with export off.
    // Adding Button_Clients before the welcome entry turns export back on first.
    void navigationSwitchesPages_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<bool>("exportEnabled");

        QTest::newRow("clients button")
            << QStringList{"toolButton"} << "Button_Clients" << int(MainPages::ClientsPage) << true;
        QTest::newRow("therapy button") << QStringList{"toolButton"} << "Button_Treatments"
                                        << int(MainPages::TherapyPage) << true;
        QTest::newRow("control panel button") << QStringList{"Button_Clients"} << "toolButton"
                                              << int(MainPages::ControlPage) << false;
        // The welcome entry leaves the buttons as the last page button left them.
        QTest::newRow("welcome after control panel")
            << QStringList{"toolButton"} << "actionWelcome_Screen" << int(MainPages::WelcomePage)
            << false;
        QTest::newRow("welcome after clients")
            << QStringList{"toolButton", "Button_Clients"} << "actionWelcome_Screen"
            << int(MainPages::WelcomePage) << true;
    }

    void navigationSwitchesPages()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, trigger);
        QFETCH(int, expectedPage);
        QFETCH(bool, exportEnabled);

        WindowEnvironment environment;
        MainWindow window;
        for (const QString &step : before)
            TestMainWindow::trigger(window, step);
        TestMainWindow::trigger(window, trigger);
        QCOMPARE(page(window), expectedPage);
        QCOMPARE(exportButtonsEnabled(window), exportEnabled);
    }

    // Two thresholds are tested one pixel either side. The side bar shows from 1360x780 and is
    // hidden at 1359x779. Column 3 shows from width 1280 and is hidden at 1279. The description
    // height is 133, except in the rows of height 779 and 740, where it is 121.
    void layoutFollowsTheWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBar");
        QTest::addColumn<bool>("otherNamesColumn");
        QTest::addColumn<int>("descriptionHeight");

        QTest::newRow("wide and tall") << QSize(1440, 900) << true << true << 133;
        QTest::newRow("side bar threshold") << QSize(1360, 780) << true << true << 133;
        QTest::newRow("one below side bar") << QSize(1359, 779) << false << true << 121;
        QTest::newRow("library threshold") << QSize(1280, 782) << false << true << 133;
        QTest::newRow("one below library") << QSize(1279, 782) << false << false << 133;
        QTest::newRow("form size") << QSize(1206, 782) << false << false << 133;
        QTest::newRow("low") << QSize(1200, 740) << false << false << 121;
    }

    void layoutFollowsTheWindowSize()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sideBar);
        QFETCH(bool, otherNamesColumn);
        QFETCH(int, descriptionHeight);

        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({});
        MainWindow window;
        window.show();
        auto *library = child<QTableWidget>(window, "tableTherapyList");
        library->setColumnWidth(2, 500); // the user's own width is reset
        window.resize(size);
        // Confirms the resize took effect, so the layout checks below run at the row's size.
        QCOMPARE(window.size(), size);

        QCOMPARE(!child<QWidget>(window, "widget_UserSideBar")->isHidden(), sideBar);
        QCOMPARE(library->columnCount(), 5);
        QCOMPARE(!library->isColumnHidden(3), otherNamesColumn);
        // Whenever column 3 is hidden, column 0 is expected to be hidden as well.
        if (!otherNamesColumn)
            QVERIFY(library->isColumnHidden(0));
        // Column 4 keeps a fixed width in every row, whatever the size.
        QCOMPARE(library->horizontalHeader()->sectionResizeMode(4), QHeaderView::Fixed);
        QCOMPARE(child<QTextEdit>(window, "Therapy_Description")->maximumHeight(),
                 descriptionHeight);
        // Expected widths for columns 0 to 4. Stretched and hidden columns are skipped because
        // their width follows the free space. A visible, non-stretching column 2 must read 350, so
        // the 500 set above must not survive the resize.
        const int widths[] = {10, 90, 350, 350, 90};
        for (int column = 0; column < 5; ++column) {
            if (library->horizontalHeader()->sectionResizeMode(column) != QHeaderView::Stretch &&
                !library->isColumnHidden(column))
                QCOMPARE(library->columnWidth(column), widths[column]);
        }
    }

    void wideningAgainStretchesBothNameColumns()
    {
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({});
        MainWindow window;
        window.show();
        auto *header = child<QTableWidget>(window, "tableTherapyList")->horizontalHeader();
        // 1200 is below the 1280 library threshold; widening to 1300 crosses it again. Column 3
        // must then come back visible and stretching alongside column 2, not stay hidden.
        window.resize(1200, 800);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Stretch);
        window.resize(1300, 800);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Stretch);
        QCOMPARE(header->sectionResizeMode(3), QHeaderView::Stretch);
        QVERIFY(!header->isSectionHidden(3));
    }

    // A saved amplitude of 100 gives 99 on each channel but 100 on the combined slider. Values
    // below 100 reach all three sliders unchanged, and a missing file behaves like 100.
    void slidersStartAtAmplitude_data()
    {
        QTest::addColumn<QString>("amplitude"); // empty: no settings file yet
        QTest::addColumn<int>("channelA");
        QTest::addColumn<int>("channelB");
        QTest::addColumn<int>("both");

        QTest::newRow("first start") << QString() << 99 << 99 << 100;
        QTest::newRow("100") << "100" << 99 << 99 << 100;
        QTest::newRow("99") << "99" << 99 << 99 << 99;
        QTest::newRow("50") << "50" << 50 << 50 << 50;
        QTest::newRow("0") << "0" << 0 << 0 << 0;
        // Unreadable: the default, never silence.
        QTest::newRow("not a number") << "loud" << 99 << 99 << 100;
    }

    void slidersStartAtAmplitude()
    {
        QFETCH(QString, amplitude);
        QFETCH(int, channelA);
        QFETCH(int, channelB);
        QFETCH(int, both);

        WindowEnvironment environment;
        // The first-start row uses a null QString, so no settings file is written for it.
        if (!amplitude.isNull())
            environment.writeDefaultSettingsWith({{"Amplitude", amplitude}});
        MainWindow window;
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_A")->value(), channelA);
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_B")->value(), channelB);
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_Both")->value(), both);
    }

    void firstStartPutsTheDefaultsInForce()
    {
        WindowEnvironment environment;
        MainWindow window;
        QVERIFY(window.isMaximized());
        // With no settings file, the window is expected to ask the system to stay awake.
        QVERIFY(environment.sleep.keepsAwake());
        QVERIFY(!child<QWidget>(window, "tableWidget_RifeCodes")->isHidden());
        for (const char *name : {"label_HPF_A_State", "label_HPF_B_State", "label_LPF_A_State",
                                 "label_LPF_B_State", "label_DUP_A_State", "label_DUP_B_State"})
            QVERIFY2(
                showsPicture(child<QLabel>(window, name), ":/assets/Icon_Transparent_Green.png"),
                name);
        QCOMPARE(window.settings().HPFValue, 20000.0);
        QCOMPARE(window.settings().LPFValue, 20.0);
    }

    void settingsWithOnlySomeKeys()
    {
        // The keys it has read as written; the missing ones read as their
        // defaults, not as false or 0, and are written back.
        WindowEnvironment environment;
        // Only three keys are given. UseHPF false turns both HPF labels clear, while the LPF and
        // DUP labels stay green.
        environment.writeSettings(
            {{"UseHPF", "false"}, {"UseSHS", "yes"}, {"startFullScreen", "false"}});
        MainWindow window;
        QVERIFY(!window.isMaximized());
        QVERIFY(!child<QWidget>(window, "tableWidget_RifeCodes")->isHidden());
        // Only the last sleep request decides whether the system is kept awake, so earlier
        // requests are ignored here.
        QCOMPARE(environment.sleep.requests().last(), SleepInhibitor::StayAwake);
        const QString on = ":/assets/Icon_Transparent_Green.png";
        const QString off = ":/assets/Icon_Transparent_Clear.png";
        QVERIFY(showsPicture(child<QLabel>(window, "label_HPF_A_State"), off));
        QVERIFY(showsPicture(child<QLabel>(window, "label_HPF_B_State"), off));
        QVERIFY(showsPicture(child<QLabel>(window, "label_LPF_A_State"), on));
        QVERIFY(showsPicture(child<QLabel>(window, "label_LPF_B_State"), on));
        QVERIFY(showsPicture(child<QLabel>(window, "label_DUP_A_State"), on));
        QVERIFY(showsPicture(child<QLabel>(window, "label_DUP_B_State"), on));
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_Both")->value(), 100);
        QSettings ini(ProgramFolder::settingsPath(), QSettings::IniFormat);
        // After start the file holds 21 keys in all, the three written plus those filled in.
        // UseHPF keeps its written value rather than being reset to a default.
        QCOMPARE(ini.allKeys().size(), 21);
        QCOMPARE(ini.value("Settings/UseHPF").toString(), QString("false"));
    }

    // A settings file left empty (a full disk once) or filled with junk plays
    // at full volume with the filters on.
    void anEmptyOrJunkSettingsFileGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage=\xff\xfe");
    }
    void anEmptyOrJunkSettingsFileGivesTheDefaults()
    {
        QFETCH(QByteArray, content);
        WindowEnvironment environment;
        // The program folder is created first so the raw bytes land where the window reads its
        // settings.
        QDir().mkpath(ProgramFolder::path());
        WindowEnvironment::writeFile(ProgramFolder::settingsPath(), content);
        MainWindow window;
        // These are the same results as a first start: 99 per channel and 100 combined, with all
        // three filters on at 20000 and 20.
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_A")->value(), 99);
        QCOMPARE(child<QSlider>(window, "horizontalSlider_Volume_Both")->value(), 100);
        QVERIFY(window.settings().UseHPF && window.settings().UseLPF && window.settings().UseSHS);
        QCOMPARE(window.settings().HPFValue, 20000.0);
        QCOMPARE(window.settings().LPFValue, 20.0);
        QVERIFY(showsPicture(child<QLabel>(window, "label_LPF_A_State"),
                             ":/assets/Icon_Transparent_Green.png"));
    }

    void closingLetsTheSystemSleepAgain()
    {
        WindowEnvironment environment;
        MainWindow window;
        window.show();
        QVERIFY(environment.sleep.keepsAwake());
        QVERIFY(window.close());
        // Closing must end the keep-awake request, so the last request recorded is Normal.
        QCOMPARE(environment.sleep.requests().last(), SleepInhibitor::Normal);
    }

    void closingClosesAnOpenDatabase()
    {
        WindowEnvironment environment;
        MainWindow window;
        window.show();
        // Opening the client database registers the default connection.
        QVERIFY(window.OpenClientDb());
        QVERIFY(QSqlDatabase::contains(QSqlDatabase::defaultConnection));
        QVERIFY(window.close());
        // contains checks whether the connection is registered, so closing the window must remove
        // the connection, not merely close it.
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
    }

    // The welcome page links to the maker's web site, whose address is a
    // setting like the web search address.
    void welcomePageLinksToTheWebSiteSetting_data()
    {
        // A setting is used only when it is an http or https address. Missing, empty, file and
        // javascript values fall back to the built-in address. Markup characters come back
        // percent-encoded, for example > as %3E and < as %3C.
        QTest::addColumn<QString>("setting"); // "-": no key
        QTest::addColumn<QString>("linked");
        const QString builtIn = "https://www.zelvan.example/";
        QTest::newRow("no key") << "-" << builtIn;
        QTest::newRow("empty") << "" << builtIn;
        QTest::newRow("own address") << "https://site.example.org/about"
                                     << "https://site.example.org/about";
        QTest::newRow("plain http") << "http://site.example.org/"
                                    << "http://site.example.org/";
        QTest::newRow("not a web address") << "file:///etc/passwd" << builtIn;
        QTest::newRow("script") << "javascript:alert(1)" << builtIn;
        // Markup in the address stays part of the address.
        QTest::newRow("markup") << "https://site.example.org/><b>x</b>"
                                << "https://site.example.org/%3E%3Cb%3Ex%3C/b%3E";
    }
    void welcomePageLinksToTheWebSiteSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, linked);
        WindowEnvironment environment;
        if (setting != "-")
            environment.writeDefaultSettingsWith({{"WebSiteAddress", setting}});
        MainWindow window;
        auto *help = child<QLabel>(window, "label_12");
        const QString text = help->text();
        // The linked address must appear both in the href and as the visible link text.
        QVERIFY2(text.contains("href=\"" + linked + "\""), qPrintable(text));
        QVERIFY2(text.contains(">" + linked + "</span></a>"), qPrintable(text));
        QVERIFY(text.contains("Please visit us at"));
        // With external links enabled, the label opens a clicked link in the system browser
        // instead of only emitting a signal.
        QVERIFY(help->openExternalLinks());
    }

    void photoshootModeResizes()
    {
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({});
        MainWindow window;
        window.show();
        // Triggering still works on the hidden action. It resizes the window to 1440x900, the size
        // of the widest layout row.
        child<QAction>(window, "actionPhotoshoot_Mode")->trigger();
        QCOMPARE(window.size(), QSize(1440, 900));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
// The moc include supplies the meta-object for this class, which is declared in a .cpp file.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
