/*
 * Drives the installer download dialog and its InstallerDownload against a local HttpServer whose
 * answers each test sets: whole files, slow trickles, cuts, stalls, redirects, error pages, and
 * signatures made with SigningKey. init gives every test a fresh temporary home, a settings file
 * pointing at the server, fake message boxes whose answers are queued in advance, and a fake
 * launcher. cleanup deletes any quit timer left on the application, then ends the members in
 * reverse order. Outcomes are read from the dialog's labels and buttons, the boxes shown, the
 * requests the server logged, and the files in the _Install folder.
 */
#include "DownloadDBUpdate.h"

#include "ChildWidget.h"
#include "FakeMessageBoxes.h"
#include "FakeProcessLauncher.h"
#include "FullFolder.h"
#include "HttpServer.h"
#include "InstallerDownload.h"
#include "ProgramFolder.h"
#include "SigningKey.h"
#include "TempHome.h"
#include "UpdateSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Paths on the test server: the installer under the default base, and a second place that a
// redirect or a source file can send the download to.
const QString InstallerPath = QStringLiteral("/current/Zelvan-Installer.exe");
const QString MirrorPath = QStringLiteral("/mirror/Zelvan-Installer.exe");
// Upper bound, in ms, for every QTRY_* check and signal wait. A passing check returns as soon as
// its condition holds.
constexpr int Wait = 15000;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate replaces any earlier content, as when a test plants an earlier installer under the
    // target name.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails (EFBIG) instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored first: a process that writes past RLIMIT_FSIZE is otherwise ended by
        // that signal. While it is ignored, the write fails with EFBIG.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit changes and the hard limit stays. The destructor restores the old
        // limit and then the old handler, the reverse of this order.
        struct rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit previous = {};
    void (*previousHandler)(int) = nullptr;
};

QByteArray payload(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failure repeats. Varied bytes make any
    // byte out of place show in the comparison with the file on disk.
    QRandomGenerator generator(17);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

} // namespace

// The installer download dialog against a real HTTP server on 127.0.0.1, with
// message boxes answered by the test and installers signed by a key the test
// makes with openssl.
class TestDownloadDialog : public QObject
{
    Q_OBJECT

    SigningKey maker;
    // 307200 bytes: enough to span several 32 KiB trickle pieces and to be cut at 100000, 70000
    // and 50000 bytes.
    const QByteArray installer = payload(300 * 1024);
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FakeProcessLauncher> launcher;
    // init makes each of these afresh for every test; unique_ptr lets cleanup end them in a chosen
    // order.
    std::unique_ptr<HttpServer> server;

    void writeSettings(const QList<QPair<QString, QString>> &extra = {})
    {
        // Starts from the three keys every test needs and applies extra on top: a key already
        // present takes the new value, and any other key is appended. Example:
        // {{"InstallerPublicKey", ""}} leaves that key with an empty value rather than removing
        // it.
        QList<QPair<QString, QString>> keys = {
            {"InstallerBase", server->address("/current/")},
            {"ChangeLogAddress", server->address("/changelog.html")},
            {"InstallerPublicKey", maker.publicKey()},
        };
        for (const auto &change : extra) {
            bool replaced = false;
            for (auto &key : keys)
                if (key.first == change.first) {
                    key.second = change.second;
                    replaced = true;
                }
            if (!replaced)
                keys.append(change);
        }
        // An INI group named Settings holding key=value lines, each written as UTF-8.
        QByteArray content = "[Settings]\n";
        for (const auto &key : keys)
            content += key.first.toUtf8() + '=' + key.second.toUtf8() + '\n';
        writeFile(ProgramFolder::settingsPath(), content);
    }

    // The installer and its signature, served at path.
    void serveInstaller(const QString &path = InstallerPath)
    {
        server->answer(path, installer, 200, "application/octet-stream");
        // The signature lies beside the installer at path + ".sig" and signs exactly the bytes
        // served, so the download verifies.
        server->answer(path + ".sig", maker.signatureOf(installer), 200,
                       "application/octet-stream");
    }

    QList<HttpServer::Request> requestsFor(const QString &path) const
    {
        QList<HttpServer::Request> found;
        // Logged paths are bytes, so they are compared in UTF-8. The list keeps the server's
        // order, so at(1) is the second request for that path.
        for (const auto &r : server->requests())
            if (r.path == path.toUtf8())
                found << r;
        return found;
    }

    static QString status(const DownloadDBUpdate &dialog)
    {
        return child<QLabel>(dialog, "statusLabel")->text();
    }
    static QPushButton *button(const DownloadDBUpdate &dialog, const char *name)
    {
        return child<QPushButton>(dialog, name);
    }
    // Where the dialog puts the finished installer; its signature goes at target() + ".sig".
    static QString target() { return DownloadDBUpdate::InstallerPath(); }

    // Every file in the installer's folder, and the bytes they hold.
    static QFileInfoList installFolder()
    {
        // Hidden and System are included so that dot-named temporary files, and links or FIFOs a
        // test planted, are listed too. A missing folder gives an empty list.
        return QDir(ProgramFolder::filePath("_Install"))
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Partial files under temporary names count too, which is how a test sees a download in
    // progress.
    static qint64 installFolderBytes()
    {
        qint64 bytes = 0;
        for (const QFileInfo &file : installFolder())
            bytes += file.size();
        return bytes;
    }
    static QStringList installFolderNames()
    {
        QStringList names;
        for (const QFileInfo &file : installFolder())
            names << file.fileName();
        return names;
    }

    static QTimer *quitTimer()
    {
        // The quit timer is looked up on the application by its known name, so a test can check
        // and stop it.
        return QCoreApplication::instance()->findChild<QTimer *>(
            QLatin1String(DownloadDBUpdate::QuitTimerName));
    }

private Q_SLOTS:
    // Every test signs with maker, so a key pair that could not be made fails the run here, once.
    void initTestCase() { QVERIFY2(maker.isValid(), "openssl could not make a key pair"); }

    void init()
    {
        home = std::make_unique<TempHome>();
        // Called for its effect: it creates the program folder that the settings file below is
        // written into.
        home->programFolder();
        boxes = std::make_unique<FakeMessageBoxes>();
        launcher = std::make_unique<FakeProcessLauncher>();
        server = std::make_unique<HttpServer>();
        // listen must succeed before writeSettings takes the server's addresses, which carry its
        // port.
        QVERIFY(server->listen());
        server->answer("/changelog.html", "<h1>Changes</h1><p>Fixed the countdown.</p>", 200,
                       "text/html");
        writeSettings();
    }

    void cleanup()
    {
        // Deleting a null pointer does nothing, so tests that never started an installer need no
        // check. Removing the timer keeps one test's quit from reaching the next.
        delete quitTimer();
        // Members end in the reverse of the order init made them.
        server.reset();
        launcher.reset();
        boxes.reset();
        home.reset();
    }

    void opensReadyWithTheChangeLog()
    {
        // No _Install folder exists before the dialog, and one does after: opening the dialog
        // creates it.
        QVERIFY(!QFileInfo::exists(ProgramFolder::filePath("_Install")));
        DownloadDBUpdate dialog;
        QCOMPARE(dialog.windowTitle(), QString("Downloading Zelvan Update"));
        QVERIFY(QFileInfo(ProgramFolder::filePath("_Install")).isDir());
        QCOMPARE(dialog.installerUrl(), server->url(InstallerPath));
        QVERIFY(!button(dialog, "button_Done")->isEnabled());
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        QVERIFY(button(dialog, "pushButton_warning")->isHidden());
        QCOMPARE(status(dialog), QString("Ready to start the upgrade progress"));
        auto *log = child<QTextEdit>(dialog, "textEdit");
        // The change log comes from the server asynchronously, so the check polls for up to Wait.
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains("Fixed the countdown."), Wait);
    }

    void aMissingChangeLogIsSaidSo()
    {
        // A 404 page in place of the change log; the dialog shows its own fixed text instead of
        // the page.
        server->answerHtmlError("/changelog.html", 404);
        DownloadDBUpdate dialog;
        QTRY_COMPARE_WITH_TIMEOUT(child<QTextEdit>(dialog, "textEdit")->toPlainText(),
                                  QString("changelog unavailable at this time..."), Wait);
    }

    // The change log is the server's page: it may show the program's own
    // pictures, but nothing it names of this computer is ever read.
    void theChangeLogReadsNothingOfThisComputer_data()
    {
        QTest::addColumn<QString>("source"); // "%1": a picture file on this computer
        QTest::addColumn<bool>("loaded");
        // Three ways of naming a file on this computer, each expected to stay unloaded, and two
        // spellings of a picture bundled in the program's resources, expected to load.
        QTest::newRow("file address") << "file://%1" << false;
        QTest::newRow("plain path") << "%1" << false;
        QTest::newRow("file address with a host") << "file://localhost%1" << false;
        QTest::newRow("bundled picture") << ":/assets/update.png" << true;
        QTest::newRow("bundled picture as qrc") << "qrc:/assets/update.png" << true;
    }
    void theChangeLogReadsNothingOfThisComputer()
    {
        QFETCH(QString, source);
        QFETCH(bool, loaded);
        const QString local = home->path() + "/private.png";
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(local));
        const QString address = source.contains("%1") ? source.arg(local) : source;
        server->answer("/changelog.html",
                       "<p>Fixed the countdown.</p><img src=\"" + address.toUtf8() + "\">", 200,
                       "text/html");
        DownloadDBUpdate dialog;
        auto *log = child<QTextEdit>(dialog, "textEdit");
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains("Fixed the countdown."), Wait);
        // Shown so that grab() draws the text edit as it appears on screen. Every pixel is then
        // checked for the local picture's pure red, and a single such pixel fails the row.
        dialog.show();
        // Drawn with its picture: the red one from this computer never shows.
        const QImage shown = log->grab().toImage();
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                red += shown.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        QCOMPARE(red, 0);
        if (loaded) {
            // For the bundled rows, the document must hold the resource under that same address.
            // It may be kept as raw bytes or as an image, so either form is made into a QImage
            // before the sizes are compared.
            const QVariant resource =
                log->document()->resource(QTextDocument::ImageResource, QUrl(address));
            const QImage bundled = resource.userType() == QMetaType::QByteArray
                                       ? QImage::fromData(resource.toByteArray())
                                       : qvariant_cast<QImage>(resource);
            QCOMPARE(bundled.size(), QImage(":/assets/update.png").size());
        }
    }

    void theUpdateSourceFileRedirectsTheInstaller_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown"); // the base as the warning box shows it
        // The source file's second line is the base, used as written: it is put in front of the
        // installer's name with no slash added. A file of one line gives an empty base, and so a
        // bare file name. The warning box shows the base in bold with its markup escaped.
        QTest::newRow("two lines") << QByteArray("http://a.example/\nhttp://b.example/dl/\n")
                                   << "http://b.example/dl/Zelvan-Installer.exe"
                                   << "<b>http://b.example/dl/</b>";
        QTest::newRow("no final slash")
            << QByteArray("x\nhttp://b.example/dl") << "http://b.example/dlZelvan-Installer.exe"
            << "<b>http://b.example/dl</b>";
        QTest::newRow("one line") << QByteArray("http://a.example/") << "Zelvan-Installer.exe"
                                  << "<b></b>";
        QTest::newRow("markup in the address is shown as text")
            << QByteArray("x\nhttp://b.example/<i>x</i>/")
            << "http://b.example/<i>x</i>/Zelvan-Installer.exe"
            << "<b>http://b.example/&lt;i&gt;x&lt;/i&gt;/</b>";
    }
    void theUpdateSourceFileRedirectsTheInstaller()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, url);
        QFETCH(QString, shown);
        writeFile(UpdateSource::filePath(), file);
        {
            DownloadDBUpdate dialog;
            QCOMPARE(dialog.installerUrl(), QUrl(url));
            QVERIFY(!button(dialog, "pushButton_warning")->isHidden());
            // The warning button shows a box through the fake boxes, so its title and text can be
            // read back.
            button(dialog, "pushButton_warning")->click();
            QCOMPARE(boxes->last().title, QString("Upgrade Source Warning"));
            QVERIFY2(boxes->last().text.contains(shown), qPrintable(boxes->last().text));
        }
        // Removed before the next opening: the built-in address again.
        QVERIFY(QFile::remove(UpdateSource::filePath()));
        DownloadDBUpdate again;
        QCOMPARE(again.installerUrl(), server->url(InstallerPath));
        QVERIFY(button(again, "pushButton_warning")->isHidden());
    }

    void downloadsWithProgress()
    {
        // Sent in 32 KiB pieces 5 ms apart, so progress is reported more than once; the signature
        // comes whole.
        server->trickle(InstallerPath, installer, 32 * 1024, 5);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));
        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        // The status changes on the click itself, before any byte arrives, so it is checked
        // without waiting.
        QCOMPARE(status(dialog), QString("Downloading Zelvan-Installer.exe..."));
        QVERIFY(!button(dialog, "downloadButton")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);

        QCOMPARE(readAll(target()), installer);
        QCOMPARE(readAll(target() + ".sig"), maker.signatureOf(installer));
        QVERIFY(button(dialog, "button_Done")->isEnabled());
        QVERIFY(!button(dialog, "button_Cancel")->isEnabled());
        QVERIFY(!button(dialog, "downloadButton")->isEnabled());
        // 300 KiB shows as 300.0 KB; the percentage, byte count and time left reach their final
        // values once the transfer completes.
        QCOMPARE(child<QLabel>(dialog, "Label_Percentage")->text(), QString("100.00 %"));
        QCOMPARE(child<QLabel>(dialog, "statusLabel_Bytes")->text(),
                 QString("300.0 KB / 300.0 KB"));
        // Only the form of the speed is checked, two decimals and one of three units, since its
        // value depends on timing.
        QVERIFY(QRegularExpression("^\\d+\\.\\d\\d (bytes/sec|kb/s|MB/s)$")
                    .match(child<QLabel>(dialog, "statusLabel_Speed")->text())
                    .hasMatch());
        QCOMPARE(child<QLabel>(dialog, "statusLabel_TimeLeft")->text(), QString("00:00:00"));
        const auto asked = requestsFor(InstallerPath);
        QCOMPARE(asked.size(), 1);
        // A single request without Range: a fresh download never asks for a part.
        QVERIFY(!asked.first().headers.contains("range"));
        QCOMPARE(boxes->count(), 0);
    }

    void resumesAfterAnInterruption_data()
    {
        QTest::addColumn<bool>("honourRange");
        QTest::newRow("server sends the rest") << true;
        QTest::newRow("server ignores Range") << false;
    }
    void resumesAfterAnInterruption()
    {
        QFETCH(bool, honourRange);
        const qint64 cut = 100000;
        // The first answer is cut at 100000 bytes, and the queued Yes resumes with Range
        // bytes=100000-. When honourRange is false, the server sends the whole file again, and the
        // result must still equal the installer.
        server->setHonourRange(honourRange);
        server->dropAfter(InstallerPath, installer, cut);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));
        DownloadDBUpdate dialog;
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);

        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Download Interrupted"));
        QCOMPARE(boxes->last().defaultButton, QMessageBox::Yes);
        QVERIFY(boxes->last().text.contains("resume the download"));
        const auto asked = requestsFor(InstallerPath);
        // Two requests: the one that was cut and the resume.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).headers.value("range"), QByteArray("bytes=100000-"));
        QCOMPARE(readAll(target()), installer);
    }

    // A server that falls silent half-way never leaves the dialog waiting:
    // the transfer is interrupted with that reason, and the resume asks for
    // exactly the part that had not arrived.
    void aSilentServerInterruptsTheTransfer()
    {
        // The first answer stops sending part-way through the body; the signature is served whole.
        server->stallInBody(InstallerPath, installer);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));
        // Once the first answer has fallen silent, the server answers again,
        // slowly, as a busy machine may: with pauses longer than the short
        // limit the first answer was given up at.
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (path != InstallerPath.toUtf8())
                return;
            // The change is queued rather than made inside the handler, so it takes effect only
            // after the request that triggered it has been dealt with. Later requests get 100 KiB
            // pieces a second apart.
            QTimer::singleShot(0, server.get(), [&] {
                server->trickle(InstallerPath, installer, 100 * 1024, 1000);
            });
        });
        DownloadDBUpdate dialog;
        auto *download = dialog.findChild<InstallerDownload *>();
        // A 500 ms limit for the first answer. The box reports the limit in whole seconds, as
        // checked below.
        download->setStallTimeout(500);
        // The short limit is for the first answer alone. While the question
        // is up, it has been given up on: the resumed request waits as long
        // as usual, and asks for what the file holds by then.
        qint64 partialBytes = -1;
        // The callback runs while the Download Interrupted box is up. It restores the default
        // limit and records the bytes the folder holds, which the resumed request must start from.
        boxes->runEventsWhileShown([&] {
            download->setStallTimeout(InstallerDownload::DefaultStallTimeoutMs);
            partialBytes = installFolderBytes();
            return true;
        });
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);

        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Download Interrupted"));
        QVERIFY2(boxes->last().text.contains("The server sent nothing for 1 seconds"),
                 qPrintable(boxes->last().text));
        const auto asked = requestsFor(InstallerPath);
        QCOMPARE(asked.size(), 2);
        // The stall left at most half the installer on disk.
        QVERIFY(partialBytes >= 0 && partialBytes <= installer.size() / 2);
        // Range starts at exactly the bytes on disk; for example, 153600 on disk gives
        // bytes=153600-.
        QCOMPARE(asked.at(1).headers.value("range"),
                 "bytes=" + QByteArray::number(partialBytes) + "-");
        QCOMPARE(readAll(target()), installer);
    }

    void declinedResumeDeletesThePartialFile()
    {
        server->dropAfter(InstallerPath, installer, 50000);
        DownloadDBUpdate dialog;
        boxes->answerNext(QMessageBox::No);
        button(dialog, "downloadButton")->click();
        // Declining the resume gives "Download canceled" with a lower-case c, unlike the "Download
        // Canceled" that the Cancel button gives.
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Download canceled"), Wait);
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        QVERIFY(button(dialog, "button_Done")->isEnabled());
    }

private:
    // Starts a slow download and cancels it once part of the file is there.
    void startAndCancel(DownloadDBUpdate &dialog)
    {
        // 4 KiB every 20 ms takes about 1.5 s for the 307200 bytes: long enough to click Cancel
        // while the file is still partial.
        server->trickle(InstallerPath, installer, 4096, 20);
        dialog.show();
        button(dialog, "downloadButton")->click();
        // The wait is on bytes on disk, not on progress, so Cancel comes while a partial file
        // exists.
        QTRY_VERIFY_WITH_TIMEOUT(installFolderBytes() > 0, Wait);
        button(dialog, "button_Cancel")->click();
    }

private Q_SLOTS:
    void cancelDeletesThePartialFileAndStartsAfresh()
    {
        DownloadDBUpdate dialog;
        startAndCancel(dialog);

        QCOMPARE(status(dialog), QString("Download Canceled"));
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        QVERIFY(button(dialog, "button_Done")->isEnabled());
        QVERIFY(dialog.isVisible());

        // The slow answer from startAndCancel is replaced by a whole one. The second attempt must
        // start from byte 0, without Range.
        serveInstaller();
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        const auto asked = requestsFor(InstallerPath);
        QCOMPARE(asked.size(), 2);
        QVERIFY(!asked.at(1).headers.contains("range"));
        QCOMPARE(readAll(target()), installer);
    }

    void cancelWhileStoppedClosesTheDialog()
    {
        DownloadDBUpdate dialog;
        dialog.show();
        button(dialog, "button_Cancel")->click();
        // With no transfer running, Cancel closes the dialog at once; with one running, as in the
        // test above, it only stops the transfer and the dialog stays.
        QVERIFY(!dialog.isVisible());
    }

    void redirectAccepted()
    {
        // The redirect points to MirrorPath on the same server. The HTTP box asks before following
        // it, and the queued Yes follows it.
        server->redirect(InstallerPath, server->address(MirrorPath));
        serveInstaller(MirrorPath);
        DownloadDBUpdate dialog;
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        QCOMPARE(boxes->last().title, QString("HTTP"));
        QCOMPARE(boxes->last().text, "Redirect to " + server->address(MirrorPath) + " ?");
        // The redirect's own page never reached the file; the signature comes
        // from beside the installer it is the signature of.
        QCOMPARE(readAll(target()), installer);
        // The signature is asked for at the address reached after the redirect, plus .sig, not
        // beside the path first requested.
        QCOMPARE(requestsFor(MirrorPath + ".sig").size(), 1);
    }

    void redirectDeclined()
    {
        server->redirect(InstallerPath, server->address(MirrorPath));
        serveInstaller(MirrorPath);
        DownloadDBUpdate dialog;
        dialog.show();
        boxes->answerNext(QMessageBox::No);
        button(dialog, "downloadButton")->click();
        // After the decline the transfer neither runs nor ends, so Download and Finish stay
        // disabled until Cancel closes the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, Wait);
        QVERIFY(!button(dialog, "downloadButton")->isEnabled());
        QVERIFY(!button(dialog, "button_Done")->isEnabled());
        QVERIFY(requestsFor(MirrorPath).isEmpty());
        QCOMPARE(readAll(target()), QByteArray());
        button(dialog, "button_Cancel")->click();
        QVERIFY(!dialog.isVisible());
    }

    void redirectsWeNeverFollow_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("yes");         // redirects answered Yes before the refusal
        QTest::addColumn<QString>("because"); // part of the reason shown
        // An ftp location is refused without asking. A redirect to itself is asked about 5 times,
        // each answered Yes, and the next one is refused: 6 boxes in all.
        QTest::newRow("another scheme")
            << "ftp://127.0.0.1/Zelvan-Installer.exe" << 0 << "only http and https";
        QTest::newRow("an endless loop") << InstallerPath << 5 << "more than 5 times";
    }
    void redirectsWeNeverFollow()
    {
        QFETCH(QString, location);
        QFETCH(int, yes);
        QFETCH(QString, because);
        server->redirect(InstallerPath, location);
        DownloadDBUpdate dialog;
        for (int i = 0; i < yes; ++i)
            boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Download canceled"), Wait);
        QCOMPARE(boxes->count(), yes + 1);
        QCOMPARE(boxes->last().title, QString("Download Interrupted"));
        QVERIFY2(boxes->last().text.contains(because), qPrintable(boxes->last().text));
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
    }

    // A server that refuses the file (an error page in its place) is said to
    // have refused it, as soon as its status arrives: nothing of the page is
    // read (one that never ends included), nothing reaches the file or
    // shows as completed (what a resumed transfer had shown goes), and no
    // resume is offered, since asking again for the rest would only be
    // refused again. A server error (5xx) is told as one: the server could
    // not serve the file now, try again later, at the time it gave, if any.
    void aRefusedFileIsSaidSoAndNothingCompletes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("answer"); // "page", "endless" or "resumed"
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("tryAgain"); // the box's last sentence; empty: refused
        // For codes below 500, tryAgain is empty because those rows expect the refusal wording.
        // For server errors it is the box's last sentence: a past Retry-After date gives the plain
        // sentence, and a future one is given in local time, to the minute.
        QTest::newRow("400") << 400 << "Bad Request"
                             << "page" << QByteArray() << "";
        QTest::newRow("403") << 403 << "Forbidden"
                             << "page" << QByteArray() << "";
        QTest::newRow("404") << 404 << "Not Found"
                             << "page" << QByteArray() << "";
        QTest::newRow("404 that never ends") << 404 << "Not Found"
                                             << "endless" << QByteArray() << "";
        QTest::newRow("404 to a resumed request") << 404 << "Not Found"
                                                  << "resumed" << QByteArray() << "";
        QTest::newRow("503") << 503 << "Service Unavailable"
                             << "page" << QByteArray() << "Please try again later.";
        QTest::newRow("503 to a resumed request")
            << 503 << "Service Unavailable"
            << "resumed" << QByteArray() << "Please try again later.";
        QTest::newRow("503 that never ends, Retry-After in seconds")
            << 503 << "Service Unavailable"
            << "endless" << QByteArray("7200") << "in 7200 s";
        // The expected sentence is built in local time from the same instant the header names, so
        // the row passes in any time zone.
        const QDateTime date(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC);
        QTest::newRow("500, Retry-After as a date")
            << 500 << "Internal Server Error"
            << "page" << QByteArray("Wed, 21 Oct 2037 07:28:00 GMT")
            << "Please try again after " + date.toLocalTime().toString("yyyy-MM-dd HH:mm") + ".";
        QTest::newRow("502, Retry-After already past")
            << 502 << "Bad Gateway"
            << "page" << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << "Please try again later.";
    }
    void aRefusedFileIsSaidSoAndNothingCompletes()
    {
        QFETCH(int, code);
        QFETCH(QString, phrase);
        QFETCH(QString, answer);
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, tryAgain);
        // Codes from 500 up expect the server-error wording and a warning box; lower codes expect
        // the refusal wording.
        const bool serverError = code >= 500;
        // About 0.3 KB, as an error page is.
        const QByteArray page = "<html><body>" + QByteArray(280, 'x') + "</body></html>";
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!retryAfter.isEmpty())
            headers.append({"Retry-After", retryAfter});
        DownloadDBUpdate dialog;
        QString progressShown;
        HttpServer::Response refusal;
        refusal.status = code;
        refusal.body = page;
        refusal.contentType = "text/html";
        refusal.headers = headers;
        if (answer == "endless") {
            // The endless answer never finishes its body, so the row passes only if the status is
            // acted on without waiting for the body to end.
            server->answerEndlessly(InstallerPath, code, page, 1024, 20, headers);
        } else if (answer == "page") {
            server->setResponse(InstallerPath, refusal);
        } else {
            // Cut part-way first, slowly enough that its progress shows;
            // the resumed request is refused.
            HttpServer::Response cut;
            // 25000-byte chunks 200 ms apart, cut once after 100000 bytes: four chunks show as
            // progress before the interruption box.
            cut.body = installer;
            cut.contentType = "application/octet-stream";
            cut.dropAfterBytes = 100000;
            cut.dropCount = 1;
            cut.chunkBytes = 25000;
            cut.chunkDelayMs = 200;
            server->setResponse(InstallerPath, cut);
            int seen = 0;
            // seen counts installer requests only; the second one, the resume, gets the refusal.
            connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
                if (path == InstallerPath.toUtf8() && ++seen == 2)
                    server->setResponse(InstallerPath, refusal);
            });
            // The transfer had shown what arrived before the cut.
            boxes->runEventsWhileShown([&] {
                if (progressShown.isEmpty())
                    progressShown = child<QLabel>(dialog, "Label_Percentage")->text();
                return true;
            });
            boxes->answerNext(QMessageBox::Yes);
        }
        const QDateTime started = QDateTime::currentDateTime();
        button(dialog, "downloadButton")->click();
        const QString said = serverError
                                 ? "The server could not serve the file Zelvan-Installer.exe now"
                                 : "The server refused the file Zelvan-Installer.exe";
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), said, Wait);
        const bool resumed = answer == "resumed";
        QCOMPARE(boxes->count(), resumed ? 2 : 1);
        if (resumed) {
            QCOMPARE(boxes->shown().first().title, QString("Download Interrupted"));
            // Progress must have shown before the cut, neither empty nor 0%, for the reset to 0%
            // checked below to mean anything.
            QVERIFY2(progressShown != "0%" && !progressShown.isEmpty(), qPrintable(progressShown));
        }
        const MessageBoxes::Box box = boxes->last();
        const QString reason =
            QString("<br><br><b>REASON:</b> the server answered with status %1 (%2).")
                .arg(code)
                .arg(phrase);
        if (!serverError) {
            QCOMPARE(box.title, QString("Download Refused"));
            QCOMPARE(box.text, "The server refused the file Zelvan-Installer.exe." + reason);
        } else {
            QCOMPARE(box.title, QString("Server Unavailable"));
            QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
            QCOMPARE(box.picture, MessageBoxes::warningPicture());
            QCOMPARE(box.windowIcon, MessageBoxes::warningPicture());
            const QString head = "The server could not serve the file Zelvan-Installer.exe now." +
                                 reason + "<br><br>";
            QVERIFY2(box.text.startsWith(head), qPrintable(box.text));
            const QString sentence = box.text.mid(head.size());
            // With Retry-After 7200, the box names a clock time, with the date only when it is not
            // today. That time may be no earlier than started + 7200 s and must fall less than two
            // minutes after it, allowing for rounding up to the minute and the delay between
            // started and the click.
            if (tryAgain.startsWith("in ")) {
                // The time given, to the minute, rounded up.
                const QRegularExpressionMatch shown =
                    QRegularExpression("^Please try again after (\\d{4}-\\d\\d-\\d\\d )?"
                                       "(\\d\\d:\\d\\d)\\.$")
                        .match(sentence);
                QVERIFY2(shown.hasMatch(), qPrintable(sentence));
                const QDateTime earliest = started.addSecs(retryAfter.toInt());
                const QDate day = shown.captured(1).isEmpty()
                                      ? QDate::currentDate()
                                      : QDate::fromString(shown.captured(1).trimmed(), Qt::ISODate);
                const QDateTime at(day, QTime::fromString(shown.captured(2), "HH:mm"));
                QVERIFY2(at.secsTo(earliest) <= 0 && earliest.secsTo(at) < 120,
                         qPrintable(sentence));
            } else {
                QCOMPARE(sentence, tryAgain);
            }
        }
        // Whatever the resumed transfer had shown is cleared: percentage, byte count and bar are
        // all back at zero.
        QCOMPARE(child<QLabel>(dialog, "Label_Percentage")->text(), QString("0%"));
        QCOMPARE(child<QLabel>(dialog, "statusLabel_Bytes")->text(), QString("0"));
        QCOMPARE(child<QProgressBar>(dialog, "progressBar_Downloaded")->value(), 0);
        QCOMPARE(requestsFor(InstallerPath).size(), resumed ? 2 : 1);
        QCOMPARE(installFolderNames(), QStringList());
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        // Finish only closes: there is nothing to install.
        button(dialog, "button_Done")->click();
        // No further box: after a refusal, Finish offers nothing to install.
        QCOMPARE(boxes->count(), resumed ? 2 : 1);
        QVERIFY(launcher->launched().isEmpty());
    }

    void aPartThatDoesNotContinueTheFileStartsAgain()
    {
        const qint64 cut = 70000;
        server->dropAfter(InstallerPath, installer, cut);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));
        server->setHonourRange(false);
        int seen = 0;
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (path != InstallerPath.toUtf8())
                return;
            ++seen;
            // The resume asks for bytes=70000- but gets a 206 that claims bytes from 0 and carries
            // the whole file. That part does not continue the file on disk, so the third request
            // starts again without Range and gets a plain 200.
            if (seen == 2) {
                // A broken server: the whole file, announced as a part from 0.
                HttpServer::Response wrong;
                wrong.status = 206;
                wrong.body = installer;
                // For the 307200-byte installer this reads bytes 0-307199/307200.
                wrong.headers.append(
                    {"Content-Range", "bytes 0-" + QByteArray::number(installer.size() - 1) + '/' +
                                          QByteArray::number(installer.size())});
                server->setResponse(InstallerPath, wrong);
            } else if (seen == 3) {
                server->answer(InstallerPath, installer, 200, "application/octet-stream");
            }
        });
        DownloadDBUpdate dialog;
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        const auto asked = requestsFor(InstallerPath);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(1).headers.value("range"), QByteArray("bytes=70000-"));
        QVERIFY(!asked.at(2).headers.contains("range"));
        QCOMPARE(readAll(target()), installer);
    }

    // A resumed answer whose part ends before the size it announces is not
    // the whole installer: the transfer is interrupted again, and the next
    // resume asks for exactly what is still missing.
    void aPartEndingBeforeTheAnnouncedSizeIsNotTheInstaller()
    {
        const qint64 cut = 70000;
        const qint64 part = 50000;
        server->dropAfter(InstallerPath, installer, cut);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));
        int seen = 0;
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (path != InstallerPath.toUtf8())
                return;
            ++seen;
            // The resume gets bytes 70000-119999 of 307200: 50000 bytes, ending well short of the
            // announced total.
            if (seen == 2) {
                HttpServer::Response shortPart;
                shortPart.status = 206;
                shortPart.body = installer.mid(int(cut), int(part));
                shortPart.headers.append(
                    {"Content-Range", "bytes " + QByteArray::number(cut) + '-' +
                                          QByteArray::number(cut + part - 1) + '/' +
                                          QByteArray::number(installer.size())});
                server->setResponse(InstallerPath, shortPart);
            } else if (seen == 3) {
                server->answer(InstallerPath, installer, 200, "application/octet-stream");
            }
        });
        DownloadDBUpdate dialog;
        boxes->answerNext(QMessageBox::Yes);
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);

        QCOMPARE(boxes->count(), 2);
        QCOMPARE(boxes->last().title, QString("Download Interrupted"));
        QVERIFY2(boxes->last().text.contains("before the whole installer arrived"),
                 qPrintable(boxes->last().text));
        const auto asked = requestsFor(InstallerPath);
        QCOMPARE(asked.size(), 3);
        // The third request asks from 120000: the 70000 bytes of the first answer plus the 50000
        // of the short part.
        QCOMPARE(asked.at(2).headers.value("range"),
                 "bytes=" + QByteArray::number(cut + part) + "-");
        QCOMPARE(readAll(target()), installer);
    }

    // A download that ends part-way, however it ends, leaves nothing under
    // the installer's name or its signature's: not its own bytes, and not
    // the installer and signature of a download before it. While it runs,
    // its bytes lie under another name.
    void anUnfinishedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("the program quits during a stalled transfer") << "quit";
        QTest::newRow("the transfer is cancelled") << "cancel";
        QTest::newRow("the resume after a cut is declined") << "decline";
    }
    void anUnfinishedDownloadLeavesNothing()
    {
        QFETCH(QString, ending);
        // An earlier installer and its valid signature sit under the target names first. No ending
        // may leave them, or anything else, in the folder.
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        writeFile(target(), "an installer downloaded earlier");
        writeFile(target() + ".sig", maker.signatureOf("an installer downloaded earlier"));
        // quit stalls the body, so the dialog is destroyed mid-transfer. cancel trickles slowly,
        // so Cancel comes mid-transfer. decline cuts at 50000 bytes so that the queued No refuses
        // the resume.
        if (ending == "quit")
            server->stallInBody(InstallerPath, installer);
        else if (ending == "cancel")
            server->trickle(InstallerPath, installer, 4096, 20);
        else
            server->dropAfter(InstallerPath, installer, 50000);
        server->answer(InstallerPath + ".sig", maker.signatureOf(installer));

        auto dialog = std::make_unique<DownloadDBUpdate>();
        dialog->show();
        // The queued No is for the Download Interrupted box of the decline ending.
        boxes->answerNext(QMessageBox::No);
        button(*dialog, "downloadButton")->click();
        if (ending == "decline") {
            QTRY_COMPARE_WITH_TIMEOUT(status(*dialog), QString("Download canceled"), Wait);
            QCOMPARE(boxes->last().title, QString("Download Interrupted"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(installFolderBytes() > 0, Wait);
            // While bytes arrive, the earlier installer and signature are already gone from their
            // names, and the new bytes lie under another name in the folder.
            QVERIFY(!QFileInfo::exists(target()));
            QVERIFY(!QFileInfo::exists(target() + ".sig"));
            // Destroying the dialog stands for the program quitting.
            if (ending == "quit")
                dialog.reset();
            else
                button(*dialog, "button_Cancel")->click();
        }
        QCOMPARE(installFolderNames(), QStringList());
    }

    // The signature is fetched after the installer: one that does not
    // arrive whole, or cannot be written whole, leaves nothing: no part of
    // it, no signature or installer from an earlier download, and no
    // installer that was never verified.
    void aSignatureNotFetchedWholeLeavesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("because"); // part of the reason
        // The ending column holds int, so each value of InstallerDownload::Ending is converted for
        // the table.
        const int notVerified = int(InstallerDownload::Ending::NotVerified);
        QTest::newRow("cut short") << "cut" << notVerified << "signature could not be read";
        QTest::newRow("missing on the server (404)") << "missing" << notVerified << "Not Found";
        QTest::newRow("larger than any signature")
            << "large" << notVerified << "larger than any signature";
        // The disk rows expect SaveFailed with the system's own text for ENOSPC or EISDIR, as
        // strerror gives it, in the local encoding.
        QTest::newRow("the disk fills up before the signature is written")
            << "full" << int(InstallerDownload::Ending::SaveFailed)
            << QString::fromLocal8Bit(std::strerror(ENOSPC));
        // The signature is put in place first; it goes again with the installer.
        QTest::newRow("the installer cannot take its name (a folder lies there)")
            << "folder" << int(InstallerDownload::Ending::SaveFailed)
            << QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    void aSignatureNotFetchedWholeLeavesNothing()
    {
        QFETCH(QString, answer);
        QFETCH(int, ending);
        QFETCH(QString, because);
        const QByteArray signature = maker.signatureOf(installer);
        server->answer(InstallerPath, installer, 200, "application/octet-stream");
        // Per row, the signature is cut halfway, left unserved (404), made one byte over
        // MaxSignatureBytes, or served whole for the rows whose failure comes from the disk.
        if (answer == "cut")
            server->dropAfter(InstallerPath + ".sig", signature, signature.size() / 2);
        else if (answer == "large")
            server->answer(InstallerPath + ".sig",
                           QByteArray(InstallerDownload::MaxSignatureBytes + 1, 'x'));
        else if (answer == "full" || answer == "folder")
            server->answer(InstallerPath + ".sig", signature);
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        // For folder, a directory holds the installer's name so that putting the finished
        // installer there fails; the other rows plant an earlier installer instead.
        if (answer == "folder")
            QVERIFY(QDir().mkpath(target()));
        else
            writeFile(target(), "an installer downloaded earlier");
        writeFile(target() + ".sig", maker.signatureOf("an installer downloaded earlier"));
        // The installer is all on disk once its signature is asked for.
        std::unique_ptr<FullFolder> full;
        // Only the full row fills the folder, and only once the signature is requested, so the
        // installer's own write is never the one refused.
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (answer == "full" && path == (InstallerPath + ".sig").toUtf8())
                full = std::make_unique<FullFolder>(ProgramFolder::filePath("_Install"));
        });

        // InstallerDownload is run directly, without the dialog and its boxes, so the End it
        // signals can be checked: its ending, its reason and the file it names.
        InstallerDownload download(target());
        download.setSignatureSuffix(".sig");
        QSignalSpy ended(&download, &InstallerDownload::ended);
        QString error;
        QVERIFY2(download.start(server->url(InstallerPath), &error), qPrintable(error));
        QVERIFY(ended.wait(Wait));
        const auto end = ended.first().first().value<InstallerDownload::End>();
        QCOMPARE(int(end.ending), ending);
        QVERIFY2(end.reason.contains(because), qPrintable(end.reason));
        if (full) {
            QVERIFY(full->refusedAWrite());
            QCOMPARE(end.file, QString("Zelvan-Installer.exe.sig"));
        }
        if (answer == "folder")
            QCOMPARE(end.file, QString("Zelvan-Installer.exe"));
        full.reset();
        // Exactly one signature request: a signature that failed is not asked for again.
        QCOMPARE(requestsFor(InstallerPath + ".sig").size(), 1);
        QCOMPARE(installFolderNames(), QStringList());
    }

    // Until its signature has arrived and verifies, the whole installer lies
    // only under a temporary name: whatever ends the download meanwhile
    // (Escape, the program closing or killed, a signature that never comes)
    // leaves no unverified installer under the name it is started from.
    void anInstallerWaitingForItsSignatureIsNotInPlace_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the program quits") << "quit";
        QTest::newRow("the signature stalls") << "stall";
    }
    void anInstallerWaitingForItsSignatureIsNotInPlace()
    {
        QFETCH(QString, ending);
        server->answer(InstallerPath, installer, 200, "application/octet-stream");
        // The signature request never gets an answer, so the whole installer arrives and then
        // waits.
        server->stall(InstallerPath + ".sig");
        bool signatureAsked = false;
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (path == (InstallerPath + ".sig").toUtf8())
                signatureAsked = true;
        });
        auto dialog = std::make_unique<DownloadDBUpdate>();
        auto *download = dialog->findChild<InstallerDownload *>();
        if (ending == "stall") {
            // The short limit for the signature alone, set once the whole
            // installer has arrived: the installer may take as long as a
            // busy machine needs.
            connect(download, &InstallerDownload::progress, this,
                    [this, download](qint64 received, qint64 total) {
                        // Progress with received and total both equal to the installer's size
                        // marks the whole installer in; only then is the 500 ms limit set.
                        if (received == installer.size() && total == installer.size())
                            download->setStallTimeout(500);
                    });
        }
        dialog->show();
        button(*dialog, "downloadButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(signatureAsked, Wait);
        // All of the installer's bytes are in the folder, yet neither target name exists: the
        // bytes lie under a temporary name.
        QCOMPARE(installFolderBytes(), qint64(installer.size()));
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(!QFileInfo::exists(target() + ".sig"));

        if (ending == "escape") {
            // Escape both closes the dialog and stops the transfer.
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
            QVERIFY(!download->isRunning());
        } else if (ending == "quit") {
            dialog.reset();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(status(*dialog),
                                      QString("The installer could not be verified"), Wait);
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().title, QString("Installer Not Verified"));
            // The stalled signature ends as a verification failure whose text names the silence.
            QVERIFY2(boxes->last().text.contains("sent nothing"), qPrintable(boxes->last().text));
            QVERIFY(button(*dialog, "downloadButton")->isEnabled());
        }
        QCOMPARE(installFolderNames(), QStringList());
        if (dialog) {
            // Finish has nothing to offer.
            button(*dialog, "button_Done")->click();
            QVERIFY(launcher->launched().isEmpty());
        }
    }

    // Every download starts as a new file without permission to run, even
    // where an earlier installer was started from the same place.
    void aNewDownloadCannotRun()
    {
        serveInstaller();
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        writeFile(target(), "an installer started earlier");
        // The earlier file is made executable for everyone, so a download that reused it would
        // keep those bits.
        QVERIFY(QFile::setPermissions(target(), QFile::permissions(target()) |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                    QFileDevice::ExeGroup | QFileDevice::ExeOther));
        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        // Checked right after the click, before the transfer can finish: the file being written
        // already exists, and no file in the folder may run.
        QVERIFY(!installFolder().isEmpty());
        for (const QFileInfo &file : installFolder())
            QVERIFY2(!file.isExecutable(), qPrintable(file.fileName()));
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        QCOMPARE(readAll(target()), installer);
        // Even once completed, the installer carries no execute bit; finish shows it gaining one
        // just before the launch.
        QCOMPARE(QFile::permissions(target()) & (QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                 QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // The download is a new file: a link left at the installer's name, or an
    // earlier installer that has a second name elsewhere, is never written
    // into; what it leads to keeps its content and its permission to run.
    void neverWritesThroughALink_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("a link to another program") << true;
        QTest::newRow("an earlier installer with a second name") << false;
    }
    void neverWritesThroughALink()
    {
        QFETCH(bool, symbolic);
        serveInstaller();
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        const QString other = home->path() + "/kept.exe";
        writeFile(other, "a program of its own");
        const QFileDevice::Permissions runnable =
            QFile::permissions(other) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
        QVERIFY(QFile::setPermissions(other, runnable));
        // symbolic plants a symbolic link at the target. Otherwise link(2) gives the other program
        // a second, hard name there, since QFile::link makes only symbolic links.
        if (symbolic)
            QVERIFY(QFile::link(other, target()));
        else
            QVERIFY(::link(QFile::encodeName(other).constData(),
                           QFile::encodeName(target()).constData()) == 0);

        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        // The other file keeps its bytes and its execute bits, and the target ends as a file of
        // its own holding the installer.
        QCOMPARE(readAll(other), QByteArray("a program of its own"));
        QCOMPARE(QFile::permissions(other), runnable);
        QVERIFY(!QFileInfo(target()).isSymLink());
        QCOMPARE(readAll(target()), installer);
    }

    // The signature is made anew too: a link put at its name while the
    // download runs (here by a watcher that puts it back the moment it is
    // gone) is never written through, and what it leads to stays as it was.
    void neverWritesTheSignatureThroughALink()
    {
        serveInstaller();
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        const QString notes = home->path() + "/notes.txt";
        writeFile(notes, "someone's notes");
        const QByteArray from = QFile::encodeName(notes);
        const QByteArray at = QFile::encodeName(target() + ".sig");
        std::atomic_bool stop{false};
        // The watcher calls symlink in a tight loop. The call fails while anything holds the
        // signature's name and succeeds in the short moment the name is free, planting a link to
        // the notes.
        std::thread watcher([&] {
            while (!stop)
                ::symlink(from.constData(), at.constData());
        });
        // Many downloads: each gives the watcher its moment again (it comes
        // in a few microseconds, and not every time).
        for (int round = 0; round < 50; ++round) {
            InstallerDownload download(target());
            download.setSignatureSuffix(".sig");
            QSignalSpy ended(&download, &InstallerDownload::ended);
            QString error;
            QVERIFY2(download.start(server->url(InstallerPath), &error), qPrintable(error));
            QVERIFY(ended.wait(Wait));
            QCOMPARE(ended.first().first().value<InstallerDownload::End>().ending,
                     InstallerDownload::Ending::Completed);
            // The loop stops as soon as the notes change, so a failure shows from the first round
            // that wrote through the link.
            if (readAll(notes) != "someone's notes")
                break;
        }
        // stop is atomic so the watcher sees it without a data race. The join comes before the
        // checks so that no link appears after them.
        stop = true;
        watcher.join();
        QCOMPARE(readAll(notes), QByteArray("someone's notes"));
        QVERIFY(!QFileInfo(notes).isSymLink());
        QCOMPARE(readAll(target()), installer);
    }

    // A file of the download cannot be saved: the box names that file and
    // gives the system's reason, the transfer ends, and nothing is left, a
    // signature put in place ahead of its installer included.
    void aFileThatCannotBeSavedIsNamed_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code"); // the system's error
        // no byte sets the file-size limit to 0, so the installer's first write fails with EFBIG.
        // full fills the folder at the signature request. folder puts a directory at the
        // installer's name.
        QTest::newRow("the installer cannot take a byte") << "no byte"
                                                          << "Zelvan-Installer.exe" << EFBIG;
        QTest::newRow("the disk fills up before the signature is written")
            << "full"
            << "Zelvan-Installer.exe.sig" << ENOSPC;
        QTest::newRow("a folder lies at the installer's name") << "folder"
                                                               << "Zelvan-Installer.exe" << EISDIR;
    }
    void aFileThatCannotBeSavedIsNamed()
    {
        QFETCH(QString, failure);
        QFETCH(QString, file);
        QFETCH(int, code);
        serveInstaller();
        QDir().mkpath(ProgramFolder::filePath("_Install"));
        if (failure == "folder")
            QVERIFY(QDir().mkpath(target()));
        // The installer is all on disk once its signature is asked for.
        std::unique_ptr<FullFolder> full;
        connect(server.get(), &HttpServer::requestReceived, this, [&](const QByteArray &path) {
            if (failure == "full" && path == (InstallerPath + ".sig").toUtf8())
                full = std::make_unique<FullFolder>(ProgramFolder::filePath("_Install"));
        });
        DownloadDBUpdate dialog;
        {
            // The limit lasts only for this scope, which covers the whole transfer. The other rows
            // pass RLIM_INFINITY, so the same code runs unlimited for them.
            const FileSizeLimit limit(failure == "no byte" ? 0 : RLIM_INFINITY);
            button(dialog, "downloadButton")->click();
            QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Download canceled"), Wait);
        }
        if (full)
            QVERIFY(full->refusedAWrite());
        full.reset();
        QCOMPARE(boxes->count(), 1);
        const QString text = boxes->last().text;
        QVERIFY2(text.startsWith("Unable to save the file " + file + "\n\nREASON: "),
                 qPrintable(text));
        // The reason ends with the system's text for code, followed by a full stop.
        QVERIFY2(text.endsWith(QString::fromLocal8Bit(std::strerror(code)) + "."),
                 qPrintable(text));
        QCOMPARE(installFolderNames(), QStringList());
        QVERIFY(!QFileInfo::exists(target() + ".sig"));
        // The planted folder stays where it was; in the other rows the target does not exist at
        // all.
        QCOMPARE(QFileInfo(target()).isDir(), failure == "folder");
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
    }

    void aFileThatCannotBeOpenedSendsNothing()
    {
        // A file where the _Install folder belongs.
        writeFile(ProgramFolder::filePath("_Install"), "in the way");
        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        // The box shows during the click itself: a plain file at the _Install path keeps the first
        // file from being opened, so no transfer starts.
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith("Unable to save the file Zelvan-Installer.exe\n\n"
                                              "REASON: "));
        QCOMPARE(boxes->last().windowIcon, QString(":/assets/update.png"));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        // 100 ms of events give any request that was sent time to reach the server, and none for
        // the installer may arrive.
        QTest::qWait(100);
        QVERIFY(requestsFor(InstallerPath).isEmpty());
    }

    // The end of the download says ready only for an installer that verifies
    // as the maker's; any other is refused at once, with the reason, and
    // deleted: Finish then only closes, and the ready box never shows.
    void onlyAVerifiedInstallerIsReady_data()
    {
        QTest::addColumn<QString>("key");              // "maker", "none"
        QTest::addColumn<QByteArray>("signedContent"); // what the signature signs; empty: no .sig
        QTest::addColumn<QString>("because");          // part of the refusal's text

        QTest::newRow("signature of other content")
            << "maker" << QByteArray("something else") << "does not match";
        QTest::newRow("no signature on the server (404)")
            << "maker" << QByteArray() << "signature could not be read";
        // The public key setting is written empty, and the refusal names that setting.
        QTest::newRow("no key configured") << "none" << installer << "InstallerPublicKey";
    }
    void onlyAVerifiedInstallerIsReady()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, signedContent);
        QFETCH(QString, because);

        if (key == "none")
            writeSettings({{"InstallerPublicKey", ""}});
        server->answer(InstallerPath, installer, 200, "application/octet-stream");
        if (!signedContent.isEmpty())
            server->answer(InstallerPath + ".sig", maker.signatureOf(signedContent));

        DownloadDBUpdate dialog;
        dialog.show();
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, Wait);
        QCOMPARE(boxes->last().title, QString("Installer Not Verified"));
        QCOMPARE(boxes->last().kind, MessageBoxes::Kind::Warning);
        QVERIFY2(boxes->last().text.contains(because), qPrintable(boxes->last().text));
        QCOMPARE(status(dialog), QString("The installer could not be verified"));
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(!QFileInfo::exists(target() + ".sig"));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());

        // A Yes is queued for a box that must not appear. Finish only closes, so the count stays
        // 1, nothing is launched and no quit timer exists.
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "button_Done")->click();
        QCOMPARE(boxes->count(), 1);
        QVERIFY(launcher->launched().isEmpty());
        QVERIFY(!quitTimer());
        QVERIFY(!dialog.isVisible());
    }

    // A verified installer is offered; Yes checks it once more and starts it.
    void finish_data()
    {
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<bool>("replacedMeanwhile"); // the file changes after the download
        QTest::addColumn<QString>("box");            // title of the box after Yes; empty: none
        QTest::addColumn<QString>("because");        // part of its text
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("fileStays");

        // Each row gives: whether the start fails, whether the file is replaced, the second box
        // and its reason, whether the installer started, and whether the file stays.
        QTest::newRow("verified and started") << false << false << ""
                                              << "" << true << true;
        QTest::newRow("verified, but the start fails") << true << false << "Installer Not Started"
                                                       << "could not be started" << false << true;
        // The bytes change between the end of the download and Finish, so the second check fails;
        // the installer and its signature are then deleted.
        QTest::newRow("replaced after the download") << false << true << "Installer Not Verified"
                                                     << "does not match" << false << false;
    }
    void finish()
    {
        QFETCH(bool, startFails);
        QFETCH(bool, replacedMeanwhile);
        QFETCH(QString, box);
        QFETCH(QString, because);
        QFETCH(bool, started);
        QFETCH(bool, fileStays);

        serveInstaller();
        launcher->failStarts(startFails);

        DownloadDBUpdate dialog;
        dialog.show();
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        QCOMPARE(boxes->count(), 0);
        if (replacedMeanwhile)
            writeFile(target(), "something else");
        boxes->answerNext(QMessageBox::Yes);
        button(dialog, "button_Done")->click();

        // In every row the confirmation comes first, with No as its default and the success
        // picture.
        QCOMPARE(boxes->shown().first().title, QString("Confirm Upgrade Action"));
        QCOMPARE(boxes->shown().first().defaultButton, QMessageBox::No);
        QCOMPARE(boxes->shown().first().picture, QString(":/assets/success.png"));
        if (box.isEmpty()) {
            QCOMPARE(boxes->count(), 1);
        } else {
            QCOMPARE(boxes->count(), 2);
            QCOMPARE(boxes->last().title, box);
            QVERIFY2(boxes->last().text.contains(because), qPrintable(boxes->last().text));
        }
        // A start that succeeds and one that fails both reach the launcher; only the replaced row
        // never does.
        QCOMPARE(launcher->launched().size(), startFails || started ? 1 : 0);
        if (!launcher->launched().isEmpty()) {
            QCOMPARE(launcher->launched().first().program, target());
            QVERIFY(launcher->launched().first().arguments.isEmpty());
            // The execute permission is given before the launch.
            QVERIFY(QFileInfo(target()).isExecutable());
        }
        QTimer *quit = quitTimer();
        // A 1000 ms quit timer exists only after a successful start. It is stopped here so the
        // test process keeps running.
        QCOMPARE(quit != nullptr, started);
        if (quit) {
            QVERIFY(quit->isActive());
            QCOMPARE(quit->interval(), 1000);
            quit->stop();
        }
        QCOMPARE(QFileInfo::exists(target()), fileStays);
        if (!fileStays)
            QVERIFY(!QFileInfo::exists(target() + ".sig"));
        QVERIFY(!dialog.isVisible());
    }

    void anUnknownHostIsSaidSo()
    {
        // A .invalid name never resolves, so the lookup fails without network access.
        writeSettings({{"InstallerBase", "http://no-such-host.invalid/current/"}});
        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Update sever unreachable"), Wait);
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Host Not Found"));
        QVERIFY(
            boxes->last().text.startsWith("Update server can't be reached<br><br><b>REASON:</b> "));
        QVERIFY(child<QLabel>(dialog, "Label_Percentage")->text().isEmpty());
        QCOMPARE(child<QLabel>(dialog, "statusLabel_TimeLeft")->text(), QString("0"));
        // The bar stops with the failure: no busy animation goes on.
        QVERIFY(child<QProgressBar>(dialog, "progressBar_Downloaded")->maximum() > 0);
        QVERIFY(!QFileInfo::exists(target()));
        QVERIFY(button(dialog, "downloadButton")->isEnabled());
        QVERIFY(button(dialog, "button_Done")->isEnabled());
    }

    void anotherUpdateSourceIsCheckedTheSameWay()
    {
        // An installer from the override server, signed by someone else.
        SigningKey stranger;
        // stranger is a second key pair. Its signature is valid but not by the configured key, so
        // the mirror's installer must be refused just as one from the default base would be.
        server->answer(MirrorPath, installer, 200, "application/octet-stream");
        server->answer(MirrorPath + ".sig", stranger.signatureOf(installer));
        // The source file's second line points the base at /mirror/ on the test server.
        writeFile(UpdateSource::filePath(), "x\n" + server->address("/mirror/").toUtf8() + "\n");
        DownloadDBUpdate dialog;
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, Wait);
        QCOMPARE(boxes->last().title, QString("Installer Not Verified"));
        QCOMPARE(status(dialog), QString("The installer could not be verified"));
        QVERIFY(!QFileInfo::exists(target()));
        button(dialog, "button_Done")->click();
        QCOMPARE(boxes->count(), 1);
        QVERIFY(launcher->launched().isEmpty());
    }

    void finishAnsweredNoKeepsTheInstaller()
    {
        serveInstaller();
        DownloadDBUpdate dialog;
        dialog.show();
        button(dialog, "downloadButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(dialog), QString("Finished downloading ..."), Wait);
        button(dialog, "button_Done")->click(); // the question's default is No
        QVERIFY(launcher->launched().isEmpty());
        // Answering No leaves the verified installer in place.
        QCOMPARE(readAll(target()), installer);
        QVERIFY(!dialog.isVisible());
    }

    void finishBeforeTheEndDoesNotAsk()
    {
        DownloadDBUpdate dialog;
        startAndCancel(dialog);
        // After a cancel no installer is finished, so Finish asks nothing and only closes.
        button(dialog, "button_Done")->click();
        QCOMPARE(boxes->count(), 0);
        QVERIFY(launcher->launched().isEmpty());
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestDownloadDialog)
#include "test_downloaddialog.moc"
