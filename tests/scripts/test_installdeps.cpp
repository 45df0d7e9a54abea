// scripts/install-deps.sh run with stand-ins for dpkg-query, id, sudo and
// apt-get on its search path: what it installs, through what, and what it
// tells a user who cannot install.
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A package the script installs; the stand-in dpkg-query reports it missing.
const QString MissingPackage = QStringLiteral("sox");

// Returns false if the open fails, the write is short, or the permissions cannot be set. The &&
// stops at the first failure. Owner-only execute permission lets the script run the file as a
// program.
bool writeProgram(const QString &path, const QByteArray &script)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestInstallDeps : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    // root decides what the fake id prints, sudoInstalled whether a sudo exists in bin, and
    // somethingMissing whether dpkg-query reports sox as missing. commands lists the lines the
    // fake apt-get and sudo append to the CALLS file.
    void installsWhatIsMissingOrSaysHow_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("sudoInstalled");
        QTest::addColumn<bool>("somethingMissing");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("commands");
        const QString install =
            QStringLiteral("apt-get install -y -qq --no-install-recommends ") + MissingPackage;
        const QStringList asRoot{"apt-get update -qq", install};
        const QStringList throughSudo{"sudo apt-get update -qq", "sudo " + install};
        // As root, apt-get is called directly. A user with sudo gets the same commands prefixed
        // with sudo. A user without sudo exits 1 without running anything, but only when a package
        // is missing.
        QTest::newRow("root") << true << false << true << 0 << asRoot;
        QTest::newRow("user with sudo") << false << true << true << 0 << throughSudo;
        QTest::newRow("user without sudo") << false << false << true << 1 << QStringList();
        QTest::newRow("user without sudo, nothing missing")
            << false << false << false << 0 << QStringList();
    }
    void installsWhatIsMissingOrSaysHow()
    {
        QFETCH(bool, root);
        QFETCH(bool, sudoInstalled);
        QFETCH(bool, somethingMissing);
        QFETCH(int, exitCode);
        QFETCH(QStringList, commands);

        // The search path holds the stand-ins and grep, nothing else.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // grep and bash are looked up on the test's own PATH before PATH is replaced. grep is
        // linked into bin because PATH will hold only bin; bash is started by its absolute path.
        const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
        const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        QVERIFY(!grep.isEmpty() && !bash.isEmpty());
        QVERIFY(QFile::link(grep, bin.filePath(QStringLiteral("grep"))));
        // dpkg-query -W -f=<format> <package>: every package installed but one.
        QVERIFY(writeProgram(bin.filePath(QStringLiteral("dpkg-query")),
                             "#!/bin/sh\nfor last; do :; done\n"
                             "[ \"$last\" = \"$MISSING\" ] && exit 1\n"
                             "printf 'install ok installed'\n"));
        // The fake id prints 0 for the root rows and 1000 otherwise, whatever options it is given.
        QVERIFY(writeProgram(bin.filePath(QStringLiteral("id")),
                             "#!/bin/sh\necho " + QByteArray(root ? "0" : "1000") + "\n"));
        // The fake apt-get and sudo only log their arguments to CALLS. sudo does not run the
        // command it is given, so sudo rows log no bare apt-get lines.
        QVERIFY(writeProgram(bin.filePath(QStringLiteral("apt-get")),
                             "#!/bin/sh\nprintf '%s\\n' \"apt-get $*\" >> \"$CALLS\"\n"));
        if (sudoInstalled)
            QVERIFY(writeProgram(bin.filePath(QStringLiteral("sudo")),
                                 "#!/bin/sh\nprintf '%s\\n' \"sudo $*\" >> \"$CALLS\"\n"));
        const QString calls = QDir(home.path()).filePath(QStringLiteral("calls"));
        // Removing the log keeps an earlier row's commands out of this row. A log that was never
        // written reads as an empty list below.
        QFile::remove(calls);

        // A fresh environment rather than the system one, so the script sees only these four
        // variables.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), bin.path());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("CALLS"), calls);
        // "none" matches no package, so every query reports the package installed and nothing
        // needs installing.
        environment.insert(QStringLiteral("MISSING"),
                           somethingMissing ? MissingPackage : QStringLiteral("none"));
        QProcess script;
        script.setProcessEnvironment(environment);
        script.start(bash, {QStringLiteral(ZELVAN_SOURCE_DIR "/scripts/install-deps.sh")});
        QVERIFY(script.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(script.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(script.readAllStandardError());
        const QString said = output + errors;

        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        // On a wrong exit code, everything the script printed is shown.
        QVERIFY2(script.exitCode() == exitCode, qPrintable(said));
        QFile called(calls);
        const QStringList made =
            called.open(QIODevice::ReadOnly)
                ? QString::fromLocal8Bit(called.readAll()).split('\n', Qt::SkipEmptyParts)
                : QStringList();
        QCOMPARE(made, commands);
        // A shell reports a command absent from PATH with "not found", so this catches the script
        // calling a program outside bin.
        QVERIFY2(!said.contains(QStringLiteral("not found")), qPrintable(said));
        if (exitCode != 0) {
            // What is missing and the command that installs it, for root.
            QVERIFY2(errors.contains(QStringLiteral("root")), qPrintable(errors));
            // The message must give the full install command for root, without -qq, ending with
            // the package and a newline.
            QVERIFY2(errors.contains(QStringLiteral("apt-get install -y --no-install-recommends ") +
                                     MissingPackage + '\n'),
                     qPrintable(errors));
        }
    }
};

QTEST_GUILESS_MAIN(TestInstallDeps)
#include "test_installdeps.moc"
