// scripts/skipped-tests.sh, which ends ./test.sh: every test case a run
// skipped, with its test and its reason, also from a test that failed.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One test's part of CTest's LastTest.log.
QByteArray logged(int index, const QByteArray &test, const QByteArray &output, bool passed)
{
    // Builds one test's block in the layout of CTest's LastTest.log. index numbers it out of a
    // fixed total of 2, output goes between the Output line and "<end of output>", and passed
    // picks the closing line.
    return QByteArray::number(index) + "/2 Testing: " + test + "\n" + QByteArray::number(index) +
           "/2 Test: " + test + "\nCommand: \"build/tests/" + test +
           "\"\nOutput:\n----------------------------------------------------------\n" + output +
           "<end of output>\nTest time =   0.09 sec\n"
           "----------------------------------------------------------\n" +
           (passed ? "Test Passed.\n" : "Test Failed.\n");
}

} // namespace

class TestSkippedTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEverySkippedCase_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("listed");

        // Only the SKIP line should be listed. The PASS, Loc and Totals lines around it must be
        // ignored.
        const QByteArray skipping = "PASS   : TestA::plays()\n"
                                    "SKIP   : TestA::mounts(a drive, FAT) /dev/fuse cannot be "
                                    "opened: Permission denied\n"
                                    "   Loc: [test_a.cpp(12)]\n"
                                    "Totals: 1 passed, 0 failed, 1 skipped\n";
        // test_b fails, yet its skip in initTestCase must still be listed, so failed tests are
        // read too.
        const QByteArray failing = "SKIP   : TestB::initTestCase() no network here\n"
                                   "FAIL!  : TestB::sends() 'sent' returned FALSE.\n";
        // The expected text is a count line, then one line per skip: two spaces, the test name, a
        // colon, and the SKIP line's text after "SKIP   : ". Reasons that contain spaces and
        // colons are kept whole.
        QTest::newRow("a passing and a failing test skip")
            << logged(1, "test_a", skipping, true) + logged(2, "test_b", failing, false)
            << "2 test cases were skipped:\n"
               "  test_a: TestA::mounts(a drive, FAT) /dev/fuse cannot be opened: Permission "
               "denied\n"
               "  test_b: TestB::initTestCase() no network here\n";
        // With no SKIP lines, the script prints exactly this one sentence.
        QTest::newRow("nothing skipped") << logged(1, "test_a", "PASS   : TestA::plays()\n", true)
                                         << "No test case was skipped.\n";
    }
    void listsEverySkippedCase()
    {
        QFETCH(QByteArray, log);
        QFETCH(QString, listed);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("LastTest.log")));
        // The write must be complete. Closing the file flushes it before the script reads the log.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(log) == log.size());
        file.close();
        QProcess list;
        // bash is found through the test's own PATH; the script gets the log's path as its only
        // argument.
        list.start(
            QStringLiteral("bash"),
            {QStringLiteral(ZELVAN_SOURCE_DIR "/scripts/skipped-tests.sh"), file.fileName()});
        QVERIFY(list.waitForFinished());
        // If the script ends badly, its error output is shown in the failure message.
        QVERIFY2(list.exitStatus() == QProcess::NormalExit && list.exitCode() == 0,
                 list.readAllStandardError().constData());
        QCOMPARE(QString::fromLocal8Bit(list.readAllStandardOutput()), listed);
    }
};

QTEST_GUILESS_MAIN(TestSkippedTests)
#include "test_skippedtests.moc"
