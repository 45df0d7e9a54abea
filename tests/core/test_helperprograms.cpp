/*
 * Tests HelperPrograms: the executable names on each platform, whether the sound helper exists in
 * the current working directory, and where the MP3 encoder is found. The working directory is
 * searched first and then the PATH, and a file without execute permission is skipped. The tests
 * change the working directory and PATH and set both back at the end.
 */
#include "HelperPrograms.h"
#include "TempHome.h"

#include <QtTest>

class TestHelperPrograms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void executableNames()
    {
#ifdef Q_OS_WIN
        QCOMPARE(HelperPrograms::soundHelper(), QString("sndhpr.exe"));
        QCOMPARE(HelperPrograms::mp3Encoder(), QString("lame.exe"));
#else
        QCOMPARE(HelperPrograms::soundHelper(), QString("sndhpr"));
        QCOMPARE(HelperPrograms::mp3Encoder(), QString("lame"));
#endif
    }

    void helperIsLookedForInTheWorkingDirectory()
    {
        TempHome home;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home.path()));
        // The check uses the bare name, so it looks in the working directory, which is empty at
        // this point.
        QVERIFY(!HelperPrograms::HelperExecutableExists());
        // A bare name creates the file in the working directory. An empty file is enough, since
        // only existence is checked.
        QFile helper(HelperPrograms::soundHelper());
        QVERIFY(helper.open(QIODevice::WriteOnly));
        helper.close();
        QVERIFY(HelperPrograms::HelperExecutableExists());
        QDir::setCurrent(previous);
    }

    // The working directory's encoder comes first, then the search path's;
    // a file there that cannot run is passed over.
    void encoderIsFoundInTheWorkingDirectoryThenOnThePath()
    {
        TempHome home;
        const QString previousDir = QDir::currentPath();
        const QByteArray previousPath = qgetenv("PATH");
        QDir(home.path()).mkpath("work");
        QDir(home.path()).mkpath("bin");
        QVERIFY(QDir::setCurrent(home.path() + "/work"));
        // PATH holds only the empty bin folder, so no encoder installed elsewhere can be found.
        qputenv("PATH", QFile::encodeName(home.path() + "/bin"));

        // With no encoder anywhere, the result is an empty string.
        QCOMPARE(HelperPrograms::locateMp3Encoder(), QString());

        const auto makeProgram = [](const QString &path, bool executable) {
            QFile program(path);
            QVERIFY(program.open(QIODevice::WriteOnly));
            // A minimal shell script, so the file is a real runnable program once its execute bit
            // is set.
            program.write("#!/bin/sh\nexit 0\n");
            program.close();
            if (executable)
                program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        };
        const QString onPath = home.path() + "/bin/" + HelperPrograms::mp3Encoder();
        makeProgram(onPath, true);
        QCOMPARE(HelperPrograms::locateMp3Encoder(), onPath);

        const QString installed = home.path() + "/work/" + HelperPrograms::mp3Encoder();
        makeProgram(installed, false);
        // A working-directory copy without execute permission is skipped, and the PATH copy is
        // returned.
        QCOMPARE(HelperPrograms::locateMp3Encoder(), onPath);
        QFile(installed).setPermissions(QFile(installed).permissions() | QFileDevice::ExeOwner);
        // With its execute bit set, the working-directory copy takes priority over the PATH copy.
        QCOMPARE(HelperPrograms::locateMp3Encoder(), installed);

        qputenv("PATH", previousPath);
        QDir::setCurrent(previousDir);
    }
};

QTEST_GUILESS_MAIN(TestHelperPrograms)
#include "test_helperprograms.moc"
