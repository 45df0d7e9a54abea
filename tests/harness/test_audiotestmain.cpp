// The main of the audio tests leaves with _exit, which runs no destructors:
// what it made in the temporary folder (its sound server's socket, runtime
// folder and log) must still be gone when it has left.
#include "TempHome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestAudioTestMain : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void leavesNothingInTheTemporaryFolder_data()
    {
        QTest::addColumn<QString>("server");

        QTest::newRow("a sound server of its own") << "own";
        QTest::newRow("no sound server") << "none";
    }
    void leavesNothingInTheTemporaryFolder()
    {
        QFETCH(QString, server);

        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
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
        QVERIFY2(probe.exitCode() == 0, qPrintable(said));
        QCOMPARE(
            QDir(temporary.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAudioTestMain)
#include "test_audiotestmain.moc"
