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
        QVERIFY(!HelperPrograms::HelperExecutableExists());
        QFile helper(HelperPrograms::soundHelper());
        QVERIFY(helper.open(QIODevice::WriteOnly));
        helper.close();
        QVERIFY(HelperPrograms::HelperExecutableExists());
        QDir::setCurrent(previous);
    }
};

QTEST_GUILESS_MAIN(TestHelperPrograms)
#include "test_helperprograms.moc"
