/*
 * Checks that each service's instance() starts out as its real implementation. It also checks that
 * the real drive, clock and launcher behave on the machine running the test: the drive root
 * exists, the clock's time falls between two readings, a missing program fails to start, and, off
 * Windows, /bin/true starts.
 */
#include "Clock.h"
#include "ProcessLauncher.h"
#include "SystemDrive.h"
#include "TempHome.h"

#include <QDir>
#include <QtTest>

// The real implementations of the small services, where they can run safely
// in a test.
class TestSystemServices : public QObject
{
    Q_OBJECT
private:
    TempHome home;

private Q_SLOTS:
    void servicesDefaultToTheRealImplementations()
    {
        // dynamic_cast yields null when the instance is any other type, such as a fake still
        // installed, and QVERIFY then fails.
        QVERIFY(dynamic_cast<RealSystemDrive *>(&SystemDrive::instance()));
        QVERIFY(dynamic_cast<SystemClock *>(&Clock::instance()));
        QVERIFY(dynamic_cast<SystemProcessLauncher *>(&ProcessLauncher::instance()));
    }

    void driveRootEndsWithASeparator()
    {
        const QString root = RealSystemDrive().rootPath();
        QVERIFY(root.endsWith('/'));
        QVERIFY(QDir(root).exists());
        // isRoot means the path is a filesystem root, not just some existing folder that ends with
        // a separator.
        QVERIFY(QDir(root).isRoot());
#ifndef Q_OS_WIN
        QCOMPARE(root, QString("/"));
#endif
    }

    void clockTellsTheLocalDate()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = SystemClock().now();
        const QDateTime after = QDateTime::currentDateTime();
        // The two QDateTime readings taken around the call bound it, so a clock that is off or
        // uses another zone falls outside them.
        QVERIFY(before <= now && now <= after);
        QCOMPARE(now.timeSpec(), Qt::LocalTime);
    }

    void launcherReportsAProgramThatCannotStart()
    {
        SystemProcessLauncher launcher;
        // The path lies inside the temporary home, where nothing creates that file, so
        // startDetached must return false.
        QVERIFY(!launcher.startDetached(home.path() + "/no-such-program", {}));
    }

#ifndef Q_OS_WIN
    void launcherStartsAProgram()
    {
        QVERIFY(SystemProcessLauncher().startDetached("/bin/true", {}));
    }
#endif
};

QTEST_GUILESS_MAIN(TestSystemServices)
#include "test_systemservices.moc"
