#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelTestData.h"
#include "ExportToPDFClass.h"
#include "FullFolder.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "SyntheticData.h"
#include "WindowEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString pdfPath()
{
    return ExportToPDFClass::outputPath("DOZU.pdf");
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Everything in the PDF's folder, hidden files included.
QStringList printFolderEntries()
{
    return QDir(ExportToPDFClass::outputFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A print has written into a file of the PDF's folder.
bool printStarted()
{
    const QFileInfoList files = QDir(ExportToPDFClass::outputFolder())
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(files.cbegin(), files.cend(),
                       [](const QFileInfo &file) { return file.size() > 0; });
}

QToolButton *exportButton(const QWidget &window)
{
    return child<QToolButton>(window, "Button_ExportToPDF");
}

// The page is back at rest: the button offers the export again.
bool idle(const QWidget &window)
{
    return exportButton(window)->isEnabled() && !exportButton(window)->isHidden() &&
           child<QWidget>(window, "Widget_working")->isHidden();
}

} // namespace

// "Export DOZU to PDF" on the library page: the collection behind its
// progress dialog, the print in the background, and its end.
class TestLibraryPdfExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<WindowEnvironment>();
        env->writeDefaultSettingsWith({});
    }
    void cleanup() { env.reset(); }

    void printsTheWholeLibraryAndOpensIt()
    {
        ChannelTestData::writeLibrary({
            Fixtures::therapy("A1", "Aurora Calibration", {"528", "639.5"}, "First tone"),
            Fixtures::therapy("A2", "Silent Placeholder", {}, "Has no steps"),
            Fixtures::therapy("A3", "Tone <b Sweep", {"7.83", "20000"}, "Ends with x < y"),
        });
        MainWindow window;
        env->boxes.answerNext(QMessageBox::Yes);
        exportButton(window)->click();

        QCOMPARE(env->boxes.count(), 1);
        QCOMPARE(env->boxes.last().title, QString("Confirm PDF Batch Export"));
        QCOMPARE(env->boxes.last().defaultButton, QMessageBox::No);
        // Collected: the print runs in the background while the window works.
        QCOMPARE(exportButton(window)->text(), QString("Export Working..."));
        QVERIFY(exportButton(window)->isHidden());
        QVERIFY(!child<QWidget>(window, "Widget_working")->isHidden());
        QVERIFY(!child<QTableWidget>(window, "tableWidget_RifeCodes")->isHidden());
        QVERIFY(!child<QTextEdit>(window, "Therapy_Description")->isHidden());
        QCOMPARE(child<QTableWidget>(window, "tableTherapyList")->currentRow(), 0);

        QTRY_VERIFY_WITH_TIMEOUT(idle(window), 30000);
        QCOMPARE(env->desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(pdfPath())});
        QCOMPARE(exportButton(window)->text(), QString("Export DOZU to PDF"));
        QVERIFY(window.findChild<QAction *>("actionDOZU_Codex")->isVisible());
        QCOMPARE(env->boxes.count(), 1);

        QCOMPARE(WindowEnvironment::readFile(pdfPath()).left(4), QByteArray("%PDF"));
        const QString text = pdfText(pdfPath());
        const int first = text.indexOf("Aurora Calibration");
        const int second = text.indexOf("Silent Placeholder");
        const int third = text.indexOf("Tone <b Sweep");
        QVERIFY2(first >= 0 && second > first && third > second, qPrintable(text));
        QVERIFY(text.contains("528 639.5"));
        QVERIFY(text.contains("Ends with x < y"));
        const QString middle = text.mid(second, third - second);
        QVERIFY2(middle.contains("Has no steps") && !middle.contains("639.5"), qPrintable(middle));

        // The menu opens the file it left.
        window.findChild<QAction *>("actionDOZU_Codex")->trigger();
        QCOMPARE(env->desktop.opened().size(), 2);
    }

    void aFailedPrintSaysSoAndOpensNothing()
    {
        ChannelTestData::writeLibrary({Fixtures::therapy("A1", "Aurora", {"528"})});
        // A file where the folder should be: the PDF cannot be created.
        WindowEnvironment::writeFile(ExportToPDFClass::outputFolder(), "not a folder");
        MainWindow window;
        env->boxes.answerNext(QMessageBox::Yes);
        exportButton(window)->click();

        QTRY_VERIFY_WITH_TIMEOUT(idle(window), 30000);
        QVERIFY(env->desktop.opened().isEmpty());
        QCOMPARE(env->boxes.count(), 2);
        QVERIFY2(env->boxes.last().text.startsWith("Exporting DOZU to PDF failed"),
                 qPrintable(env->boxes.last().text));
        QCOMPARE(exportButton(window)->text(), QString("Export DOZU to PDF"));
    }

    // The disk is full while the document prints: the earlier DOZU.pdf is
    // kept as it was, nothing half-written is left beside it, and the box
    // says why; the menu still offers the earlier document.
    void aFullDiskKeepsTheEarlierPdfAndSaysWhy()
    {
        ChannelTestData::writeLibrary({Fixtures::therapy("A1", "Aurora", {"528"})});
        QVERIFY(QDir().mkpath(ExportToPDFClass::outputFolder()));
        WindowEnvironment::writeFile(pdfPath(), "%PDF-earlier");
        MainWindow window;
        env->boxes.answerNext(QMessageBox::Yes);
        {
            const FullFolder full(ExportToPDFClass::outputFolder());
            exportButton(window)->click();
            QTRY_VERIFY_WITH_TIMEOUT(idle(window), 30000);
            QVERIFY(full.refusedAWrite());
        }

        QCOMPARE(WindowEnvironment::readFile(pdfPath()), QByteArray("%PDF-earlier"));
        QCOMPARE(printFolderEntries(), QStringList{"DOZU.pdf"});
        QVERIFY(env->desktop.opened().isEmpty());
        QCOMPARE(env->boxes.count(), 2);
        const QString text = env->boxes.last().text;
        QVERIFY2(text.startsWith("Exporting DOZU to PDF failed"), qPrintable(text));
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
        QVERIFY(window.findChild<QAction *>("actionDOZU_Codex")->isVisible());
    }

    // Something left at DOZU.pdf ahead of time (a link to a user's file, a
    // link that points nowhere, a second name of a user's file) is replaced
    // by the document itself: the user's file keeps its content and its
    // permissions, nothing is made where a link points, and DOZU.pdf is a
    // file of its own.
    void whatLiesAtThePdfsNameIsReplacedNotWrittenThrough_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a user's file") << "link";
        QTest::newRow("a link that points nowhere") << "dangling";
        QTest::newRow("a hard link to a user's file") << "hard link";
    }
    void whatLiesAtThePdfsNameIsReplacedNotWrittenThrough()
    {
        QFETCH(QString, planted);
        ChannelTestData::writeLibrary({Fixtures::therapy("A1", "Aurora", {"528"})});
        const QString usersFile = env->home.path() + "/letter.txt";
        QVERIFY(QDir().mkpath(ExportToPDFClass::outputFolder()));
        if (planted != "dangling") {
            WindowEnvironment::writeFile(usersFile, "a user's letter");
            QCOMPARE(::chmod(QFile::encodeName(usersFile).constData(), 0600), 0);
        }
        if (planted == "hard link")
            QCOMPARE(::link(QFile::encodeName(usersFile).constData(),
                            QFile::encodeName(pdfPath()).constData()),
                     0);
        else
            QVERIFY(QFile::link(usersFile, pdfPath()));

        MainWindow window;
        env->boxes.answerNext(QMessageBox::Yes);
        exportButton(window)->click();
        QTRY_VERIFY_WITH_TIMEOUT(idle(window), 30000);

        if (planted == "dangling") {
            QVERIFY(!QFileInfo::exists(usersFile));
        } else {
            QCOMPARE(WindowEnvironment::readFile(usersFile), QByteArray("a user's letter"));
            struct stat user = {};
            QCOMPARE(::stat(QFile::encodeName(usersFile).constData(), &user), 0);
            QCOMPARE(int(user.st_mode & 07777), 0600);
            QCOMPARE(int(user.st_nlink), 1);
        }
        struct stat pdf = {};
        QCOMPARE(::lstat(QFile::encodeName(pdfPath()).constData(), &pdf), 0);
        QVERIFY(S_ISREG(pdf.st_mode));
        QCOMPARE(int(pdf.st_nlink), 1);
        QVERIFY2(pdfText(pdfPath()).contains("Aurora"), qPrintable(pdfText(pdfPath())));
        QCOMPARE(env->desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(pdfPath())});
        QCOMPARE(env->boxes.count(), 1);
        // Nothing is left beside it.
        QCOMPARE(printFolderEntries(), QStringList{"DOZU.pdf"});
    }

    void answeringNoExportsNothing()
    {
        ChannelTestData::writeLibrary({Fixtures::therapy("A1", "Aurora", {"528"})});
        MainWindow window;
        env->boxes.answerNext(QMessageBox::No);
        exportButton(window)->click();
        QVERIFY(idle(window));
        QVERIFY(!window.findChild<QProgressDialog *>());
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(pdfPath()));
        QVERIFY(env->desktop.opened().isEmpty());
    }

    void cancellingTheCollectionLeavesNoPdf()
    {
        ChannelTestData::writeLibrary({Fixtures::therapy("A1", "Aurora", {"528"}),
                                       Fixtures::therapy("A2", "Boreal", {"639"})});
        // Even the file of an earlier export goes.
        WindowEnvironment::writeFile(pdfPath(), "%PDF-earlier");
        MainWindow window;
        env->boxes.answerNext(QMessageBox::Yes);
        // The progress dialog lets events through at its first step.
        QTimer::singleShot(0, &window, [&window] {
            if (auto *progress = window.findChild<QProgressDialog *>())
                progress->cancel();
        });
        exportButton(window)->click();

        QVERIFY(!QFileInfo::exists(pdfPath()));
        QVERIFY(idle(window));
        QVERIFY(!window.findChild<QProgressDialog *>());
        QVERIFY(!child<QTableWidget>(window, "tableWidget_RifeCodes")->isHidden());
        QCoreApplication::processEvents();
        QVERIFY(env->desktop.opened().isEmpty());
        QCOMPARE(env->boxes.count(), 1);
    }

    void closingTheWindowWhilePrintingEndsPromptly()
    {
        SyntheticData::LibrarySpec spec;
        spec.therapies = 1500;
        spec.steps = 15000;
        QDir().mkpath(ProgramFolder::path());
        QVERIFY(SyntheticData::writeLibrary(ProgramFolder::libraryPath(), spec));
        auto window = std::make_unique<MainWindow>();
        env->boxes.answerNext(QMessageBox::Yes);
        exportButton(*window)->click();
        // The print has begun once its file is there; it takes the
        // document's name only when whole.
        QTRY_VERIFY_WITH_TIMEOUT(printStarted(), 60000);
        QVERIFY(!QFileInfo::exists(pdfPath()));
        QVERIFY(!idle(*window));

        QElapsedTimer clock;
        clock.start();
        window->close();
        window.reset(); // waits for the print's task
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(printFolderEntries(), QStringList());
        QVERIFY(env->desktop.opened().isEmpty());
        QCOMPARE(env->boxes.count(), 1);
        QCOMPARE(env->sleep.requests().last(), SleepInhibitor::Normal);
    }

private:
    std::unique_ptr<WindowEnvironment> env;
};

QTEST_MAIN(TestLibraryPdfExport)
#include "test_librarypdfexport.moc"
