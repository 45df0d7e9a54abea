// The main of the audio tests leaves with _exit, which runs no destructors:
// what it made (its sound server's socket, runtime folder and log) must still
// be gone when it has left. The server's socket lies in the run's short
// socket folder, whatever TMPDIR is: a Unix socket's path holds at most 107
// bytes, and where it would hold more, the test says so.
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A folder inside `parent` whose path has `length` characters (more where
// `parent` is that long already); through a link of that length to a folder
// as long, when `throughLink`.
QString folderOfLength(const QString &parent, int length, bool throughLink)
{
    length = qMax(length, parent.size() + 10);
    const auto padded = [&](char letter) {
        return parent + '/' + QString(length - parent.size() - 1, QLatin1Char(letter));
    };
    const QString folder = padded('f');
    if (!QDir().mkpath(folder))
        return {};
    if (!throughLink)
        return folder;
    const QString link = padded('l');
    return QFile::link(folder, link) ? link : QString();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestAudioTestMain : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void leavesNothingBehind_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("temporaryLength"); // of TMPDIR; 0: as made
        QTest::addColumn<int>("socketsLength");   // of the socket folder; 0: as made
        QTest::addColumn<QString>("says");        // when it fails; empty: passes

        QTest::newRow("a sound server of its own") << "own" << 0 << 0 << "";
        QTest::newRow("no sound server") << "none" << 0 << 0 << "";
        QTest::newRow("a temporary folder of 100 characters through a link")
            << "own" << 100 << 0 << "";
        QTest::newRow("a socket folder too long")
            << "own" << 0 << 100 << "a Unix socket's path holds at most 107";
    }
    void leavesNothingBehind()
    {
        QFETCH(QString, server);
        QFETCH(int, temporaryLength);
        QFETCH(int, socketsLength);
        QFETCH(QString, says);

        QTemporaryDir temporary;
        QTemporaryDir sockets(QStringLiteral("/tmp/zelvan-probe-XXXXXX"));
        QVERIFY(temporary.isValid() && sockets.isValid());
        QString temporaryFolder = temporary.path();
        if (temporaryLength > 0)
            temporaryFolder = folderOfLength(temporary.path(), temporaryLength, true);
        QString socketFolder = sockets.path();
        if (socketsLength > 0)
            socketFolder = folderOfLength(sockets.path(), socketsLength, false);
        QVERIFY(!temporaryFolder.isEmpty() && !socketFolder.isEmpty());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
        environment.insert(QStringLiteral("ZELVAN_SOCKET_FOLDER"), socketFolder);
        environment.insert(QStringLiteral("PROBE_SERVER"), server);
        // As where it is unset: the runtime folder is the sound server's own.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(ZELVAN_AUDIO_MAIN_PROBE), QStringList());
        QVERIFY(probe.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(probe.readAll());

        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        if (says.isEmpty()) {
            QVERIFY2(probe.exitCode() == 0, qPrintable(said));
        } else {
            QVERIFY2(probe.exitCode() != 0 && said.contains(says), qPrintable(said));
            QVERIFY2(said.contains(socketFolder), qPrintable(said));
        }
        QCOMPARE(entries(temporaryFolder), QStringList());
        QCOMPARE(entries(socketFolder), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAudioTestMain)
#include "test_audiotestmain.moc"
