// The build step that prints the user guide: it prints the guide quietly and
// leaves nothing but the guide behind, also where XDG_RUNTIME_DIR is unset
// (root after su -, a fresh machine).
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestPrintGuide : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void printsQuietlyAndLeavesOnlyTheGuide_data()
    {
        QTest::addColumn<QString>("runtime"); // "unset", "empty" or "own": a folder of the user's

        QTest::newRow("XDG_RUNTIME_DIR unset") << "unset";
        QTest::newRow("XDG_RUNTIME_DIR empty") << "empty";
        QTest::newRow("XDG_RUNTIME_DIR set") << "own";
    }
    void printsQuietlyAndLeavesOnlyTheGuide()
    {
        QFETCH(QString, runtime);

        QTemporaryDir temporary; // the build's temporary folder (TMPDIR)
        QTemporaryDir build;     // the folder the guide is printed into
        QTemporaryDir users;     // the user's own runtime folder
        QVERIFY(temporary.isValid() && build.isValid() && users.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime == QLatin1String("empty"))
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        else if (runtime == QLatin1String("own"))
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), users.path());

        const QString guide = build.filePath(QStringLiteral("Documentation.pdf"));
        QProcess print;
        print.setProcessEnvironment(environment);
        print.start(QStringLiteral(ZELVAN_PRINT_GUIDE),
                    {QStringLiteral(ZELVAN_SOURCE_DIR "/docs/guide.html"), guide});
        QVERIFY(print.waitForFinished(120000));
        const QString said =
            QString::fromLocal8Bit(print.readAllStandardOutput() + print.readAllStandardError());

        QCOMPARE(print.exitStatus(), QProcess::NormalExit);
        QVERIFY2(print.exitCode() == 0, qPrintable(said));
        QCOMPARE(said, QString());
        QFile printed(guide);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.read(5) == "%PDF-");
        const QStringList beside = everything(build.path());
        QVERIFY2(beside == QStringList{QStringLiteral("Documentation.pdf")},
                 qPrintable(beside.join(", ")));
        for (const QString &folder : {temporary.path(), users.path()})
            QVERIFY2(everything(folder).isEmpty(), qPrintable(folder + QStringLiteral(" holds ") +
                                                              everything(folder).join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestPrintGuide)
#include "test_printguide.moc"
