/*
 * Checks which dialog each of MainWindow's tool openers shows and what the window does once that
 * dialog closes, especially whether another version check follows. For each test, init builds a
 * fresh WindowEnvironment and a local HttpServer that answers the version file with "2.1", and
 * settings point the update server, change log and installer base at it. The server's request log
 * serves as the count of checks. A DialogWatch must be built before the action that opens a modal
 * dialog; its zero timer then runs inside that dialog's loop, records the dialog's class and
 * whether it has a parent, and rejects it so that the action returns.
 */
#include "MainWindow.h"

#include "About.h"
#include "DownloadDBUpdate.h"
#include "HttpServer.h"
#include "RemoveParvexTMX.h"
#include "WindowEnvironment.h"
#include "feedback.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The path the version check requests; versionChecks counts how often it appears in the server's
// log.
const QString VersionFile = QStringLiteral("/Software/Zelvan/update.txt");

// Notes which modal dialog the next action opens, then closes it.
class DialogWatch
{
public:
    // The zero timer only runs once an event loop spins, which is the opened dialog's modal loop,
    // so the watch must exist before the action that opens the dialog.
    DialogWatch(std::function<void()> whileOpen = {})
    {
        QTimer::singleShot(0, [this, whileOpen] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            className = QString::fromLatin1(modal->metaObject()->className());
            parentless = modal->parentWidget() == nullptr;
            if (whileOpen)
                whileOpen();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    }

    // Stays empty if no modal widget was found when the timer fired.
    QString className;
    bool parentless = false;
};

} // namespace

// The main window's openers of the tool dialogs and what it does after each
// closes.
class TestToolDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowEnvironment> env;
    std::unique_ptr<HttpServer> server;

    // Each request for the version file counts as one check.
    int versionChecks() const { return server->requestedPaths().count(VersionFile); }

private Q_SLOTS:
    // Runs before every test, so each test gets its own folder, server and settings.
    void init()
    {
        env = std::make_unique<WindowEnvironment>();
        server = std::make_unique<HttpServer>();
        QVERIFY(server->listen());
        server->answer(VersionFile, "2.1");
        env->writeDefaultSettingsWith({{"UpdateServer", server->address("")},
                                       {"ChangeLogAddress", server->address("/changelog.html")},
                                       {"InstallerBase", server->address("/current/")}});
    }
    // Runs after every test; the server goes first, then the environment.
    void cleanup()
    {
        server.reset();
        env.reset();
    }

    void updateButtonOpensTheDownloadThenChecksAgain()
    {
        MainWindow window;
        // Waits for the start-up check before the button can be shown.
        QTRY_COMPARE(versionChecks(), 1);
        auto *button = window.findChild<QPushButton *>("UpdateBtn");
        QTRY_VERIFY(button->isVisibleTo(&window));

        DialogWatch watch;
        button->click();
        QCOMPARE(watch.className, QString("DownloadDBUpdate"));
        QVERIFY(watch.parentless);
        // Closing the download dialog is followed by a second check.
        QTRY_COMPARE(versionChecks(), 2);
        QVERIFY(window.findChild<QTableWidget *>("tableTherapyList"));
    }

    void theUpdateBalloonOpensTheDownload()
    {
        MainWindow window;
        QTRY_COMPARE(env->tray.lastBalloon().title, QString("Update Zelvan"));
        DialogWatch watch;
        QVERIFY(env->tray.clickBalloon());
        QCOMPARE(watch.className, QString("DownloadDBUpdate"));
        QTRY_COMPARE(versionChecks(), 2);
    }

    void reinstallOpensTheDownloadAndNothingElse()
    {
        MainWindow window;
        QTRY_COMPARE(versionChecks(), 1);
        DialogWatch watch;
        window.findChild<QAction *>("actionRe_install_Latest_Zelvan_Version")->trigger();
        QCOMPARE(watch.className, QString("DownloadDBUpdate"));
        // Gives a follow-up check 100 ms to happen; the count must still be one, because
        // reinstalling does not start a new check.
        QTest::qWait(100);
        QCOMPARE(versionChecks(), 1);
    }

    void menuEntriesOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("about") << "actionAbout_Zelvan_2"
                               << "About";
        QTest::newRow("feedback") << "actionSend_Feedback_or_report_a_bug"
                                  << "feedback";
    }
    // Both dialogs open without a parent widget.
    void menuEntriesOpenTheirDialogs()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        MainWindow window;
        DialogWatch watch;
        window.findChild<QAction *>(action)->trigger();
        QCOMPARE(watch.className, dialog);
        QVERIFY(watch.parentless);
    }

    void theRemovalToolIsFollowedByAFreshCheck_data()
    {
        QTest::addColumn<bool>("fromBalloon");
        QTest::newRow("menu entry") << false;
        QTest::newRow("balloon") << true;
    }
    void theRemovalToolIsFollowedByAFreshCheck()
    {
        QFETCH(bool, fromBalloon);
        MainWindow window;
        // The update notice comes first; the other product's takes the click over.
        QTRY_COMPARE(env->tray.lastBalloon().title, QString("Update Zelvan"));
        // A folder at the drive's root counts as the other product's leftover.
        const QString leftover = env->drive.rootPath() + "Parvex-TMX";
        QVERIFY(QDir().mkpath(leftover));
        // Running the check by hand shows the removal action and replaces the update balloon's
        // click target.
        window.checkForParvexTMX();
        QAction *removal = window.findChild<QAction *>("actionRemove_Parvex_TMX_from_your_PC");
        QVERIFY(removal->isVisible());

        // The folder goes while the tool is open, as a removal would do.
        DialogWatch watch([leftover] { QDir(leftover).removeRecursively(); });
        if (fromBalloon)
            QVERIFY(env->tray.clickBalloon());
        else
            removal->trigger();
        QCOMPARE(watch.className, QString("RemoveParvexTMX"));
        // The removal action is hidden again, which shows that a fresh check ran after the tool
        // closed.
        QVERIFY(!removal->isVisible());
    }
};

// Runs each private slot as a test with a fresh init and cleanup around it.
QTEST_MAIN(TestToolDialogs)
#include "test_tooldialogs.moc"
