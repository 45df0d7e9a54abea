#include "ChildWidget.h"
#include "MainWindow.h"

#include "ChannelTestData.h"
#include "ExportToPDFClass.h"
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

#include <memory>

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
        // The print has begun once its file is there.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdfPath()).size() > 0, 60000);
        QVERIFY(!idle(*window));

        QElapsedTimer clock;
        clock.start();
        window->close();
        window.reset(); // waits for the print's task
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!QFileInfo::exists(pdfPath()));
        QVERIFY(env->desktop.opened().isEmpty());
        QCOMPARE(env->boxes.count(), 1);
        QCOMPARE(env->sleep.requests().last(), SleepInhibitor::Normal);
    }

private:
    std::unique_ptr<WindowEnvironment> env;
};

QTEST_MAIN(TestLibraryPdfExport)
#include "test_librarypdfexport.moc"
