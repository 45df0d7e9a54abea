/*
 * Exercises both tray implementations. SystemTrayIcon runs under a platform with no system tray,
 * where showing, hiding and messaging must not fail. FakeTrayIcon, while alive, receives the calls
 * made through TrayIcon::instance() and records balloons, the tooltip and the click handler. A
 * click handler is tied to a context QObject: setting a new one replaces the old one, clearing
 * removes it, and destroying the context drops it. Clicks are simulated by emitting messageClicked
 * on the underlying QSystemTrayIcon, or by the fake's clickBalloon.
 */
#include "FakeTrayIcon.h"
#include "TempHome.h"
#include "TrayIcon.h"

#include <QtTest>

// The tray keeps at most one reaction to a balloon click, and a missing
// system tray (the offscreen platform) is harmless.
class TestTrayIcon : public QObject
{
    Q_OBJECT
private:
    TempHome home;

private Q_SLOTS:
    void withoutSystemTrayNothingShowsAndNothingBreaks()
    {
        // This holds only where no tray exists, such as the offscreen platform; on a desktop with
        // a tray, this precondition fails first.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        SystemTrayIcon tray;
        tray.showMessage("Zelvan", "before the icon exists", QSystemTrayIcon::Warning, 10000);
        tray.hide();
        tray.clearClickHandler();
        tray.show(":/assets/Zelvan.png", "Zelvan");
        // show still creates the QSystemTrayIcon, but with no tray available it does not become
        // visible.
        QVERIFY(!tray.isVisible());
        tray.showMessage("Update Zelvan", "An update is available\n\nNew Version: 2.1",
                         QSystemTrayIcon::Information, 100000);
        // The icon object exists after show and carries the tooltip and picture passed to show,
        // even though it is not visible.
        QVERIFY(tray.trayIcon());
        QCOMPARE(tray.trayIcon()->toolTip(), QString("Zelvan"));
        QVERIFY(!tray.trayIcon()->icon().isNull());
    }

    void realTrayRunsOnlyTheLatestHandler()
    {
        SystemTrayIcon tray;
        QObject context;
        int first = 0, second = 0;
        tray.setClickHandler(&context, [&] { ++first; });
        tray.setClickHandler(&context, [&] { ++second; });
        // The signal is emitted directly because no user can click the balloon. Only the second
        // handler runs, so the first connection was replaced, not added to.
        emit tray.trayIcon()->messageClicked();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);

        tray.clearClickHandler();
        // After clearClickHandler, the signal reaches no handler, so the count stays at 1.
        emit tray.trayIcon()->messageClicked();
        QCOMPARE(second, 1);
    }

    void realTrayDropsTheHandlerOfADestroyedContext()
    {
        SystemTrayIcon tray;
        int clicks = 0;
        {
            QObject context;
            tray.setClickHandler(&context, [&] { ++clicks; });
        }
        // The context was destroyed at the closing brace, so the handler went with it and the
        // click changes nothing.
        emit tray.trayIcon()->messageClicked();
        QCOMPARE(clicks, 0);
    }

    void fakeRecordsBalloonsOnlyWhileVisible()
    {
        FakeTrayIcon fake;
        TrayIcon &tray = TrayIcon::instance();
        // A balloon sent before show is not recorded.
        tray.showMessage("Zelvan", "too early", QSystemTrayIcon::Warning, 10000);
        QVERIFY(fake.balloons().isEmpty());

        tray.show(":/assets/Zelvan.png", "Zelvan");
        QVERIFY(tray.isVisible());
        QCOMPARE(fake.toolTip(), QString("Zelvan"));
        tray.showMessage("About Parvex-TMX", "Parvex-TMX was found\nconsider removing it ?",
                         QSystemTrayIcon::Warning, 100000);
        // Exactly one balloon is recorded, with title, message, icon and duration kept as given.
        QCOMPARE(fake.balloons().size(), 1);
        QCOMPARE(fake.lastBalloon().title, QString("About Parvex-TMX"));
        QCOMPARE(fake.lastBalloon().message,
                 QString("Parvex-TMX was found\nconsider removing it ?"));
        QCOMPARE(fake.lastBalloon().icon, QSystemTrayIcon::Warning);
        QCOMPARE(fake.lastBalloon().milliseconds, 100000);

        tray.hide();
        tray.showMessage("Zelvan", "hidden", QSystemTrayIcon::Warning, 10000);
        // After hide, the balloon is dropped and the count stays at 1.
        QCOMPARE(fake.balloons().size(), 1);
    }

    void fakeClickRunsTheLatestHandlerOnly()
    {
        FakeTrayIcon fake;
        TrayIcon &tray = TrayIcon::instance();
        QObject window;
        QStringList ran;
        // clickBalloon returns false when no handler is set, and true when one ran.
        QVERIFY(!fake.clickBalloon());

        tray.setClickHandler(&window, [&] { ran << "download"; });
        tray.setClickHandler(&window, [&] { ran << "removal tool"; });
        QVERIFY(fake.clickBalloon());
        // Only the handler set last runs.
        QCOMPARE(ran, QStringList({"removal tool"}));

        // A disk-usage warning leaves the click without a reaction.
        tray.clearClickHandler();
        QVERIFY(!fake.hasClickHandler());
        QVERIFY(!fake.clickBalloon());
        QCOMPARE(ran.size(), 1);
    }

    void fakeDropsTheHandlerOfADestroyedContext()
    {
        FakeTrayIcon fake;
        int clicks = 0;
        {
            QObject window;
            TrayIcon::instance().setClickHandler(&window, [&] { ++clicks; });
            QVERIFY(fake.hasClickHandler());
        }
        // Destroying the context removed the handler, so clickBalloon finds nothing to run.
        QVERIFY(!fake.clickBalloon());
        QCOMPARE(clicks, 0);
    }
};

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
