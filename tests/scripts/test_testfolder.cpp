// scripts/test-folder.sh, the private home and temporary folder of a test
// run: whether the run finishes, fails or is interrupted, nothing it made
// stays behind, not even a folder nobody may write to, a background process
// or a mounted volume.
#include "FatVolume.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Stands for test.sh: sources the script, leaves files, a locked folder and a
// background process (as the null sink is) behind, reports, and then ends as
// ENDING says; "wait" stays in the foreground, as ctest does, until a signal.
// What it waits on reads the test's end of a pipe, so that nothing of it
// outlives a test that dies.
const char *const Run = R"(
exec 3<&0
source "$SCRIPT"
mkdir -p "$TMPDIR/left/locked" "$HOME/.config"
touch "$TMPDIR/left/locked/file" "$HOME/.config/settings"
chmod 500 "$TMPDIR/left/locked"
chmod 000 "$TMPDIR/left"
if [ -n "$MOUNT" ]; then
    truncate -s 1M "$TMPDIR/fat.img"
    "$MKFS" "$TMPDIR/fat.img" >/dev/null
    mkdir "$TMPDIR/drive"
    fusefat -o rw+ "$TMPDIR/fat.img" "$TMPDIR/drive"
    until grep -q " $TMPDIR/drive " /proc/mounts; do sleep 0.05; done
fi
cat <&3 >/dev/null &
printf '%s\n%s\n' "$ZELVAN_TEST_FOLDER" "$!" >"$REPORT"
case "$ENDING" in
    finish) echo ready >>"$REPORT"; exit 0 ;;
    fail) echo ready >>"$REPORT"; exit 3 ;;
    # Told once the command runs, so the signal reaches it and not the shell
    # that is still starting it.
    wait) sh -c 'echo ready >>"$REPORT"; exec cat >/dev/null' <&3 ;;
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

} // namespace

class TestTestFolder : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void leavesNothingBehind_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("signal"); // sent to the run's process group; 0: none
        QTest::addColumn<bool>("mount");
        QTest::addColumn<int>("exitCode"); // -1: ended by the signal

        QTest::newRow("finishes") << "finish" << 0 << false << 0;
        QTest::newRow("fails") << "fail" << 0 << false << 3;
        QTest::newRow("Ctrl-C") << "wait" << SIGINT << false << -1;
        QTest::newRow("terminated") << "wait" << SIGTERM << false << -1;
        QTest::newRow("hung up") << "wait" << SIGHUP << false << -1;
        QTest::newRow("Ctrl-C with a volume mounted") << "wait" << SIGINT << true << -1;
        QTest::newRow("finishes with a volume mounted") << "finish" << 0 << true << 0;
    }
    void leavesNothingBehind()
    {
        QFETCH(QString, ending);
        QFETCH(int, signal);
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("SCRIPT"),
                           QStringLiteral(ZELVAN_SOURCE_DIR "/scripts/test-folder.sh"));
        environment.insert(QStringLiteral("REPORT"), report);
        environment.insert(QStringLiteral("ENDING"), ending);
        environment.insert(QStringLiteral("MOUNT"), mount ? QStringLiteral("yes") : QString());
        environment.insert(
            QStringLiteral("MKFS"),
            QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}));

        // In a process group of its own, as test.sh is under a terminal.
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("setsid"),
                  {QStringLiteral("bash"), QStringLiteral("-c"), QString::fromLatin1(Run)});
        QVERIFY2(run.waitForStarted(), qPrintable(run.errorString()));
        const auto reported = [&] {
            QFile file(report);
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll())
                                                  : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(reported().endsWith(QStringLiteral("ready\n")) ||
                                     run.state() == QProcess::NotRunning,
                                 60000);
        const QStringList lines = reported().split('\n');
        QVERIFY2(lines.size() >= 3, qPrintable(QString::fromLocal8Bit(run.readAll())));
        const QString folder = lines.at(0);
        const pid_t background = pid_t(lines.at(1).toInt());
        QVERIFY2(folder.startsWith(temporary.path() + '/'), qPrintable(folder));
        QVERIFY(background > 0);
        if (signal != 0)
            QCOMPARE(::kill(-pid_t(run.processId()), signal), 0);
        // The wait for the report may already have seen it end.
        QVERIFY(run.state() == QProcess::NotRunning || run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(run.readAll());

        if (exitCode < 0) {
            QVERIFY2(run.exitStatus() == QProcess::CrashExit, qPrintable(said));
        } else {
            QVERIFY2(run.exitStatus() == QProcess::NormalExit, qPrintable(said));
            QCOMPARE(run.exitCode(), exitCode);
        }
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(said));
        const QStringList left =
            QDir(temporary.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind: ") + left.join(", ")));
        const QStringList mounted = mountsBelow(temporary.path());
        QVERIFY2(mounted.isEmpty(), qPrintable(QStringLiteral("mounted: ") + mounted.join(", ")));
        QVERIFY2(::kill(background, 0) != 0, "the run's background process still runs");
    }
};

QTEST_GUILESS_MAIN(TestTestFolder)
#include "test_testfolder.moc"
