// scripts/test-folder.sh, the private home and temporary folder of a test
// run: whether the run finishes, fails, is interrupted or killed, nothing it
// made stays behind, not even a folder nobody may write to, a background
// process, a process left stopped or a mounted volume; and what is mounted
// inside keeps its files, however TMPDIR names the folder.
#include "FatVolume.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {

// Stands for test.sh: sources the script, leaves files, a locked folder and a
// background process (as the null sink is) behind, reports, and then ends as
// ENDING says; "wait" stays in the foreground until a signal; "frozen" and
// "busy" start their stand-in for CTest as test.sh does. Every process that
// must end with the run is reported as "pid N". What waits reads the test's
// end of a pipe, so that nothing of it outlives a test that dies.
const char *const Run = R"(
exec 3<&0
source "$SCRIPT"
mkdir -p "$TMPDIR/left/locked" "$HOME/.config"
touch "$TMPDIR/left/locked/file" "$HOME/.config/settings"
chmod 500 "$TMPDIR/left/locked"
chmod 000 "$TMPDIR/left"
mkdir "$TMPDIR/drive"
case "$MOUNT" in
    fat)
        truncate -s 1M "$TMPDIR/fat.img"
        "$MKFS" "$TMPDIR/fat.img" >/dev/null
        fusefat -o rw+ "$TMPDIR/fat.img" "$TMPDIR/drive"
        until grep -q " $TMPDIR/drive " /proc/mounts; do sleep 0.05; done ;;
    bind) mount --bind "$KEPT" "$TMPDIR/drive" ;;
esac
cat <&3 >/dev/null &
printf '%s\npid %s\n' "$ZELVAN_TEST_FOLDER" "$!" >"$REPORT"
case "$ENDING" in
    finish) echo ready >>"$REPORT"; exit 0 ;;
    fail) echo ready >>"$REPORT"; exit 3 ;;
    # Told once the command runs, so the signal reaches it and not the shell
    # that is still starting it.
    wait) sh -c 'echo ready >>"$REPORT"; exec cat >/dev/null' <&3 ;;
    # A test that holds its sound server stopped: the server has lost its
    # parent, and a stopped process acts on no TERM.
    frozen) zelvan_run_tests bash -c '(sleep 600 & echo "pid $!" >>"$REPORT"; kill -STOP "$!")
            echo ready >>"$REPORT"; exec cat <&3 >/dev/null' ;;
    # Tests that run on when CTest is ended, and make their files again.
    busy) zelvan_run_tests bash -c 'for _ in $(seq 600); do mkdir -p "$TMPDIR/again"; sleep 0.05; done &
            echo "pid $!" >>"$REPORT"; echo ready >>"$REPORT"; wait' ;;
esac
)";

QStringList mountsBelow(const QString &folder)
{
    QFile mounts(QStringLiteral("/proc/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/mounts unreadable")};
    QStringList found;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 1 && fields.at(1).startsWith(QFile::encodeName(folder) + '/'))
            found << QString::fromLocal8Bit(fields.at(1));
    }
    return found;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A zombie has ended: only its parent's wait is missing.
bool runs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int end = text.lastIndexOf(") ");
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

// Why no bind mount can be made here; empty when one can.
QString bindMountsUnavailable()
{
    QTemporaryDir from, onto;
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    mount.start(QStringLiteral("mount"), {QStringLiteral("--bind"), from.path(), onto.path()});
    if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        return QStringLiteral("no bind mount can be made here (it needs root): ") +
               QString::fromLocal8Bit(mount.readAll()).trimmed();
    QProcess::execute(QStringLiteral("umount"), {onto.path()});
    return {};
}

// A run of the stand-in and what it reported.
struct StandIn
{
    QProcess run;
    QString folder;
    QList<pid_t> pids;
    QString said;
};

} // namespace

class TestTestFolder : public QObject
{
    Q_OBJECT
    TempHome home;

    // Starts the stand-in in a process group of its own, as test.sh is under
    // a terminal, and returns once it is ready.
    void start(StandIn &standIn, const QProcessEnvironment &environment,
               const QString &workingFolder, const QString &report)
    {
        standIn.run.setProcessEnvironment(environment);
        standIn.run.setWorkingDirectory(workingFolder);
        standIn.run.setProcessChannelMode(QProcess::MergedChannels);
        standIn.run.start(QStringLiteral("setsid"),
                          {QStringLiteral("bash"), QStringLiteral("-c"), QString::fromLatin1(Run)});
        QVERIFY2(standIn.run.waitForStarted(), qPrintable(standIn.run.errorString()));
        const auto reported = [&] {
            QFile file(report);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll())
                                                  : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(reported().endsWith(QStringLiteral("ready\n")) ||
                                     standIn.run.state() == QProcess::NotRunning,
                                 60000);
        const QStringList lines = reported().split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 3, qPrintable(QString::fromLocal8Bit(standIn.run.readAll())));
        standIn.folder = lines.at(0);
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("pid ")))
                standIn.pids << pid_t(line.mid(4).toInt());
        QVERIFY(!standIn.pids.isEmpty() && !standIn.pids.contains(0));
    }

    static QProcessEnvironment runEnvironment(const QString &temporary, const QString &report)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        environment.insert(QStringLiteral("SCRIPT"),
                           QStringLiteral(ZELVAN_SOURCE_DIR "/scripts/test-folder.sh"));
        environment.insert(QStringLiteral("REPORT"), report);
        environment.insert(QStringLiteral("ENDING"), QStringLiteral("finish"));
        environment.insert(
            QStringLiteral("MKFS"),
            QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}));
        return environment;
    }

private Q_SLOTS:
    void leavesNothingBehind_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("signal");   // 0: none
        QTest::addColumn<bool>("toGroup"); // the signal goes to the run's process group
        QTest::addColumn<bool>("mount");
        QTest::addColumn<int>("exitCode"); // -1: ended by the signal

        QTest::newRow("finishes") << "finish" << 0 << true << false << 0;
        QTest::newRow("fails") << "fail" << 0 << true << false << 3;
        QTest::newRow("Ctrl-C") << "wait" << SIGINT << true << false << -1;
        QTest::newRow("terminated") << "wait" << SIGTERM << true << false << -1;
        QTest::newRow("hung up") << "wait" << SIGHUP << true << false << -1;
        QTest::newRow("Ctrl-C with a volume mounted") << "wait" << SIGINT << true << true << -1;
        QTest::newRow("finishes with a volume mounted") << "finish" << 0 << true << true << 0;
        QTest::newRow("Ctrl-C with a server frozen") << "frozen" << SIGINT << true << false << -1;
        QTest::newRow("terminated with a server frozen")
            << "frozen" << SIGTERM << true << false << -1;
        QTest::newRow("test.sh alone killed while tests run")
            << "busy" << SIGTERM << false << false << -1;
        QTest::newRow("test.sh alone hung up with a server frozen")
            << "frozen" << SIGHUP << false << false << -1;
    }
    void leavesNothingBehind()
    {
        QFETCH(QString, ending);
        QFETCH(int, signal);
        QFETCH(bool, toGroup);
        QFETCH(bool, mount);
        QFETCH(int, exitCode);
        if (mount) {
            if (const QString why = FatVolume::unavailable(); !why.isEmpty())
                QSKIP(qPrintable(why));
        }

        QTemporaryDir temporary; // the run's surroundings: it makes its folder here
        QTemporaryDir outside;   // what the run reports, out of its reach
        QVERIFY(temporary.isValid() && outside.isValid());
        const QString report = outside.filePath(QStringLiteral("report"));
        QProcessEnvironment environment = runEnvironment(temporary.path(), report);
        environment.insert(QStringLiteral("ENDING"), ending);
        environment.insert(QStringLiteral("MOUNT"), mount ? QStringLiteral("fat") : QString());

        StandIn standIn;
        // Nothing of a run that failed the test outlives it, stopped or not.
        const auto ended = qScopeGuard([&standIn] {
            for (const pid_t pid : qAsConst(standIn.pids))
                if (runs(pid)) {
                    ::kill(pid, SIGKILL);
                    ::kill(pid, SIGCONT);
                }
        });
        start(standIn, environment, temporary.path(), report);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(standIn.folder.startsWith(QDir(temporary.path()).canonicalPath() + '/'),
                 qPrintable(standIn.folder));
        if (signal != 0) {
            const pid_t shell = pid_t(standIn.run.processId());
            QCOMPARE(::kill(toGroup ? -shell : shell, signal), 0);
        }
        // The wait for the report may already have seen it end.
        QVERIFY(standIn.run.state() == QProcess::NotRunning || standIn.run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(standIn.run.readAll());

        if (exitCode < 0) {
            QVERIFY2(standIn.run.exitStatus() == QProcess::CrashExit, qPrintable(said));
        } else {
            QVERIFY2(standIn.run.exitStatus() == QProcess::NormalExit, qPrintable(said));
            QCOMPARE(standIn.run.exitCode(), exitCode);
        }
        for (const pid_t pid : qAsConst(standIn.pids))
            QVERIFY2(
                !runs(pid),
                qPrintable(
                    QStringLiteral("process %1 of the run still runs, %2").arg(pid).arg(said)));
        QVERIFY2(!QFileInfo::exists(standIn.folder), qPrintable(said));
        const QStringList left = entries(temporary.path());
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + left.join(", ")));
        const QStringList mounted = mountsBelow(QDir(temporary.path()).canonicalPath());
        QVERIFY2(mounted.isEmpty(), qPrintable(QStringLiteral("mounted: ") + mounted.join(", ")));
    }

    void keepsWhatIsMountedInside_data()
    {
        QTest::addColumn<QString>("written");  // TMPDIR, from the working folder
        QTest::addColumn<bool>("unmountable"); // false: umount and fusermount fail

        QTest::newRow("as it is") << "@/base" << true;
        QTest::newRow("through a link") << "@/link" << true;
        QTest::newRow("ending in /") << "@/link/" << true;
        QTest::newRow("relative") << "link" << true;
        QTest::newRow("holding ..") << "@/other/../link" << true;
        QTest::newRow("unmount refused") << "@/link" << false;
    }
    void keepsWhatIsMountedInside()
    {
        QFETCH(QString, written);
        QFETCH(bool, unmountable);
        if (const QString why = bindMountsUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));

        // temporary/base, the folder TMPDIR names; temporary/link leads to it.
        QTemporaryDir temporary;
        QTemporaryDir outside; // the mounted folder, the report and tools
        QVERIFY(temporary.isValid() && outside.isValid());
        const QString base = QDir(temporary.path()).canonicalPath() + QStringLiteral("/base");
        QVERIFY(QDir().mkpath(base) && QDir().mkpath(temporary.filePath(QStringLiteral("other"))));
        QVERIFY(QFile::link(base, temporary.filePath(QStringLiteral("link"))));
        const QString kept = outside.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(kept));
        QFile file(kept + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the user's") == 10);
        file.close();

        const QString report = outside.filePath(QStringLiteral("report"));
        QProcessEnvironment environment =
            runEnvironment(QString(written).replace('@', temporary.path()), report);
        environment.insert(QStringLiteral("MOUNT"), QStringLiteral("bind"));
        environment.insert(QStringLiteral("KEPT"), kept);
        if (!unmountable) {
            const QString tools = outside.filePath(QStringLiteral("tools"));
            QVERIFY(QDir().mkpath(tools));
            for (const QString &name : {QStringLiteral("umount"), QStringLiteral("fusermount")}) {
                QFile tool(tools + '/' + name);
                QVERIFY(tool.open(QIODevice::WriteOnly) && tool.write("#!/bin/sh\nexit 32\n") > 0);
                tool.close();
                QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
            }
            environment.insert(QStringLiteral("PATH"),
                               tools + ':' + environment.value(QStringLiteral("PATH")));
        }

        StandIn standIn;
        // What the run left mounted goes before the folders do.
        const auto unmounted = qScopeGuard([&base] {
            for (const QString &mountPoint : mountsBelow(base))
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mountPoint});
        });
        start(standIn, environment, temporary.path(), report);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(standIn.run.state() == QProcess::NotRunning || standIn.run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(standIn.run.readAll());
        QCOMPARE(entries(kept), QStringList{QStringLiteral("file")});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's"));
        QVERIFY2(standIn.run.exitStatus() == QProcess::NormalExit && standIn.run.exitCode() == 0,
                 qPrintable(said));
        QVERIFY2(standIn.folder.startsWith(base + '/'), qPrintable(standIn.folder));
        if (unmountable) {
            QVERIFY2(entries(base).isEmpty(), qPrintable(said));
            QCOMPARE(mountsBelow(base), QStringList());
        } else {
            // Left as it is, and said so.
            QVERIFY2(QFileInfo::exists(standIn.folder + QStringLiteral("/tmp/drive/file")),
                     qPrintable(said));
            QVERIFY2(said.contains(standIn.folder) && said.contains(QStringLiteral("unmounted")),
                     qPrintable(said));
        }
    }
};

QTEST_GUILESS_MAIN(TestTestFolder)
#include "test_testfolder.moc"
