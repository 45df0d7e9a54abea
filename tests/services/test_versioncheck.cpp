/*
 * Tests VersionCheck, which fetches update.txt from a base taken from UpdateSource's file or from
 * the UpdateServer setting, parses the body into a version and judges it against the running
 * version 2.0. judgesBodies calls parseVersion and judge directly, with no network; the other
 * tests run whole checks against a local HttpServer whose answer for each path is set up first.
 * check connects to the three signals, starts the check, waits for checkFinished and disconnects,
 * giving back what was reported in order. The tests then compare status texts, tray balloons,
 * click handlers and the address that was fetched.
 */
#include "FakeTrayIcon.h"
#include "HttpServer.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "UpdateSource.h"
#include "VersionCheck.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Expected status texts; Offline comes through serverOffline, the others as the final statusText.
const QString Offline = QStringLiteral("Zelvan Servers Offline");
const QString Unable = QStringLiteral("Unable to check for updates at this time");
const QString UpToDate = QStringLiteral("Zelvan is currently up to date");
const QString DevBuild = QStringLiteral("Development Test Build");
// The version is given as the outcome shows it, for example "2.1", while "Your Version" is always
// 2.0.
QString available(const QString &version)
{
    return QStringLiteral("An update is available - New Version: %1 Your Version: 2.0")
        .arg(version);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

// Drives the check against a real HTTP server on 127.0.0.1 and records what
// the welcome page and the tray would show.
class TestVersionCheck : public QObject
{
    Q_OBJECT

    TempHome home;
    FakeTrayIcon tray;
    HttpServer server;

    // Everything one check reported, in order.
    struct Run
    {
        // Texts are appended in the order the signals arrive.
        QStringList texts; // serverOffline texts, then the final status text
        VersionCheck::Outcome outcome;
        int started = 0;
        int finished = 0;
    };

    // The lambdas capture run by reference, so the disconnect at the end is needed: a later signal
    // would otherwise write into a local that no longer exists.
    Run check(VersionCheck &vc, int waitMs = 10000)
    {
        Run run;
        connect(&vc, &VersionCheck::checkStarted, this, [&run] { ++run.started; });
        connect(&vc, &VersionCheck::serverOffline, this,
                [&run](const QString &text) { run.texts << text; });
        connect(&vc, &VersionCheck::checkFinished, this, [&run](const VersionCheck::Outcome &o) {
            run.texts << o.statusText;
            run.outcome = o;
            ++run.finished;
        });
        QSignalSpy done(&vc, &VersionCheck::checkFinished);
        vc.start();
        // A check that finished during start has already fired, and waiting for it again would
        // block for the full waitMs.
        if (done.isEmpty())
            done.wait(waitMs);
        disconnect(&vc, nullptr, this, nullptr);
        return run;
    }

    void pointUpdateSourceAt(const QString &base)
    {
        // Line 2 is the installer's base; it must not change the check.
        writeFile(UpdateSource::filePath(), base.toUtf8() + "\nhttp://127.0.0.1:1/installer/\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        home.programFolder();
        QVERIFY(server.listen());
        // The tray is shown once for all tests, so overHttp counts balloons relative to the number
        // before each check.
        tray.show(QStringLiteral(":/assets/Zelvan.png"), QStringLiteral("Zelvan"));
    }

    void init()
    {
        // Both sources of the base are removed, so each test picks its own.
        QFile::remove(UpdateSource::filePath());
        QFile::remove(ProgramFolder::settingsPath());
    }

    void judgesBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("result");
        using R = VersionCheck::Result;
        // The shown column is newVersion: "2.10" shows as "2.1" and "2.0" as "2", so the body is
        // read as a number and printed back.
        QTest::newRow("2.1") << QByteArray("2.1") << "2.1" << int(R::UpdateAvailable);
        QTest::newRow("2.10") << QByteArray("2.10") << "2.1" << int(R::UpdateAvailable);
        QTest::newRow("3") << QByteArray("3") << "3" << int(R::UpdateAvailable);
        QTest::newRow("20") << QByteArray("20") << "20" << int(R::UpdateAvailable);
        QTest::newRow("2") << QByteArray("2") << "2" << int(R::UpToDate);
        QTest::newRow("2.0") << QByteArray("2.0") << "2" << int(R::UpToDate);
        QTest::newRow("2.000001") << QByteArray("2.000001") << "2" << int(R::UpToDate);
        QTest::newRow("blanks") << QByteArray(" \r\n2.0\n\t") << "2" << int(R::UpToDate);
        QTest::newRow("1.9") << QByteArray("1.9") << "1.9" << int(R::DevelopmentBuild);
        QTest::newRow("10") << QByteArray("10") << "10" << int(R::DevelopmentBuild);
        QTest::newRow("-1") << QByteArray("-1") << "-1" << int(R::DevelopmentBuild);
        // Large values print in exponent form: 1000000 shows as "1e+06" and 9999999 as "1e+07".
        QTest::newRow("1000000") << QByteArray("1000000") << "1e+06" << int(R::DevelopmentBuild);
        // The explicit length 8 keeps the NUL and the bytes after it; only "2.1" before the NUL
        // counts.
        QTest::newRow("NUL ends the body")
            << QByteArray("2.1\0junk", 8) << "2.1" << int(R::UpdateAvailable);
        // Zero, an empty body and text that is no number all give Unavailable, with "0" shown.
        QTest::newRow("0") << QByteArray("0") << "0" << int(R::Unavailable);
        QTest::newRow("empty") << QByteArray() << "0" << int(R::Unavailable);
        QTest::newRow("words") << QByteArray("version two") << "0" << int(R::Unavailable);
        QTest::newRow("comma") << QByteArray("2,1") << "0" << int(R::Unavailable);
        QTest::newRow("infinity") << QByteArray("inf") << "0" << int(R::Unavailable);
        // A version is a number of sane size; junk that happens to parse is none.
        QTest::newRow("a hundred nines") << QByteArray(100, '9') << "0" << int(R::Unavailable);
        QTest::newRow("-1e308") << QByteArray("-1e308") << "0" << int(R::Unavailable);
        QTest::newRow("1e300") << QByteArray("1e300") << "0" << int(R::Unavailable);
        // Eight digits is already out of range while seven is accepted, so the size limit lies
        // between them.
        QTest::newRow("eight digits") << QByteArray("10000000") << "0" << int(R::Unavailable);
        QTest::newRow("seven digits")
            << QByteArray("9999999") << "1e+07" << int(R::DevelopmentBuild);
        QTest::newRow("-1000000") << QByteArray("-1000000") << "-1e+06" << int(R::DevelopmentBuild);
        QTest::newRow("html") << QByteArray("<html><body>2.1</body></html>") << "0"
                              << int(R::Unavailable);
    }

    void judgesBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(int, result);
        const VersionCheck::Outcome o = VersionCheck::judge(VersionCheck::parseVersion(body));
        QCOMPARE(o.newVersion, shown);
        QCOMPARE(int(o.result), result);
        // updateAvailable() is true exactly for the UpdateAvailable result.
        QCOMPARE(o.updateAvailable(), result == int(VersionCheck::Result::UpdateAvailable));
    }

    void overHttp_data()
    {
        QTest::addColumn<QString>("serve"); // how /srv/update.txt answers
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("balloon");

        const QByteArray html = "<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>";
        QTest::newRow("newer") << "answer" << QByteArray("2.1\n") << QStringList{available("2.1")}
                               << true;
        QTest::newRow("same") << "answer" << QByteArray("2.0") << QStringList{UpToDate} << false;
        QTest::newRow("older") << "answer" << QByteArray("1.9") << QStringList{DevBuild} << false;
        QTest::newRow("not a number")
            << "answer" << QByteArray("soon") << QStringList{Unable} << false;
        QTest::newRow("HTML page") << "answer" << html << QStringList{Unable} << false;
        QTest::newRow("a number of no sane size")
            << "answer" << QByteArray(100, '9') << QStringList{Unable} << false;
        // A 404 is treated as offline even though its body is a valid newer number, so the status
        // code is checked before the body.
        QTest::newRow("404 with a number")
            << "404" << QByteArray("3") << QStringList{Offline, Unable} << false;
        QTest::newRow("500 HTML error page")
            << "500" << QByteArray() << QStringList{Offline, Unable} << false;
        QTest::newRow("dropped") << "drop" << QByteArray() << QStringList{Offline, Unable} << false;
        QTest::newRow("cut short")
            << "truncate" << QByteArray("2.100000000000") << QStringList{Offline, Unable} << false;
        QTest::newRow("never answers")
            << "stall" << QByteArray() << QStringList{Offline, Unable} << false;
        // The redirect is followed, and the moved file's answer is judged.
        QTest::newRow("redirected")
            << "redirect" << QByteArray("3") << QStringList{available("3")} << true;
        // Only a small prefix is read: a body that never ends is not waited for.
        QTest::newRow("endless body")
            << "stall in body" << QByteArray("3") + QByteArray(1 << 20, ' ')
            << QStringList{available("3")} << true;
    }

    void overHttp()
    {
        QFETCH(QString, serve);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, texts);
        QFETCH(bool, balloon);

        const QString path = QStringLiteral("/srv/update.txt");
        if (serve == "answer")
            server.answer(path, body);
        else if (serve == "404")
            server.answer(path, body, 404);
        else if (serve == "500")
            server.answerHtmlError(path, 500);
        else if (serve == "drop")
            server.drop(path);
        else if (serve == "truncate")
            server.truncate(path, body);
        else if (serve == "stall")
            server.stall(path);
        else if (serve == "stall in body")
            server.stallInBody(path, body);
        else if (serve == "redirect") {
            server.redirect(path, server.address("/moved/update.txt"));
            server.answer("/moved/update.txt", body);
        }
        // The base is /srv/, so the fetched address is that base with update.txt appended.
        pointUpdateSourceAt(server.address("/srv/"));

        const int balloonsBefore = tray.balloons().size();
        // Cleared first, so hasClickHandler reflects only this check's balloon.
        tray.clearClickHandler();
        VersionCheck vc;
        // 500 ms bounds the stalling cases, well inside check's 10 s wait.
        vc.setTimeout(500);
        const Run run = check(vc);

        QCOMPARE(run.started, 1);
        QCOMPARE(run.finished, 1);
        QCOMPARE(run.texts, texts);
        QVERIFY(!vc.isRunning());
        QCOMPARE(vc.address(), server.url(path));
        QVERIFY(server.requestedPaths().contains(path));
        QCOMPARE(run.outcome.updateAvailable(), balloon);
        QCOMPARE(tray.balloons().size(), balloonsBefore + (balloon ? 1 : 0));
        QCOMPARE(tray.hasClickHandler(), balloon);
        if (balloon) {
            const FakeTrayIcon::Balloon b = tray.lastBalloon();
            QCOMPARE(b.title, QString("Update Zelvan"));
            QCOMPARE(b.message, "An update is available\n\nNew Version: " + run.outcome.newVersion);
            QCOMPARE(b.icon, QSystemTrayIcon::Information);
            // The balloon stays for 100000 ms.
            QCOMPARE(b.milliseconds, 100000);
        }
    }

    void balloonClickOffersTheDownload()
    {
        server.answer("/click/update.txt", "2.5");
        pointUpdateSourceAt(server.address("/click/"));
        VersionCheck vc;
        QSignalSpy offered(&vc, &VersionCheck::updateOfferClicked);
        // Clicking the balloon of an available update emits updateOfferClicked once.
        QVERIFY(check(vc).outcome.updateAvailable());
        QVERIFY(tray.clickBalloon());
        QCOMPARE(offered.count(), 1);
    }

    void noUpdateSourceUsesTheConfiguredServer()
    {
        server.answer("/Software/Zelvan/update.txt", "2.0");
        {
            // The scope ends before VersionCheck is made, so QSettings is destroyed and the value
            // is written to disk first.
            QSettings ini(ProgramFolder::settingsPath(), QSettings::IniFormat);
            ini.setValue("Settings/UpdateServer", server.address("/"));
        }
        VersionCheck vc;
        const Run run = check(vc);
        // Without an UpdateSource file, the fixed path is appended to the configured server.
        QCOMPARE(vc.address(), server.url("/Software/Zelvan/update.txt"));
        QCOMPARE(run.texts, QStringList{UpToDate});
    }

    void defaultServerIsAPlaceholder()
    {
        QCOMPARE(UpdateSource::versionFileUrl(),
                 QUrl("https://updates.example.invalid/Software/Zelvan/update.txt"));
    }

    void updateSourceLinesAndLineEndings()
    {
        // Windows line endings; line 1 names the base, "update.txt" is appended.
        server.answer("/crlf/update.txt", "2.0");
        writeFile(UpdateSource::filePath(),
                  server.address("/crlf/").toUtf8() + "\r\nhttp://127.0.0.1:1/x/\r\n");
        VersionCheck vc;
        QCOMPARE(check(vc).texts, QStringList{UpToDate});
        QCOMPARE(vc.address(), server.url("/crlf/update.txt"));
    }

    void emptyUpdateSourceCannotBeFetched()
    {
        writeFile(UpdateSource::filePath(), QByteArray());
        VersionCheck vc;
        vc.setTimeout(2000);
        const Run run = check(vc);
        // An empty file leaves the base empty, so the address is the bare relative "update.txt",
        // which cannot be fetched.
        QCOMPARE(vc.address(), QUrl("update.txt"));
        QCOMPARE(run.texts.last(), Unable);
    }

    void aNewCheckReplacesARunningOne()
    {
        server.stall("/slow/update.txt");
        server.answer("/fast/update.txt", "2.0");
        pointUpdateSourceAt(server.address("/slow/"));
        VersionCheck vc;
        // A long timeout keeps the slow check from ending by timeout while the test runs.
        vc.setTimeout(60000);
        QSignalSpy finished(&vc, &VersionCheck::checkFinished);
        QSignalSpy offline(&vc, &VersionCheck::serverOffline);
        vc.start();
        // Waits until the slow request has reached the server, so the first check is really in
        // flight.
        QTRY_VERIFY(server.requestedPaths().contains("/slow/update.txt"));
        // start reads the source file again, so the second check goes to /fast/.
        pointUpdateSourceAt(server.address("/fast/"));
        vc.start();
        QVERIFY(finished.wait(10000));
        // Only the second check finishes; the replaced one emits neither checkFinished nor
        // serverOffline.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<VersionCheck::Outcome>().statusText, UpToDate);
        QCOMPARE(offline.count(), 0); // the dropped check says nothing
    }

    void destroyingARunningCheckIsQuiet()
    {
        server.stall("/gone/update.txt");
        pointUpdateSourceAt(server.address("/gone/"));
        auto *vc = new VersionCheck;
        QSignalSpy finished(vc, &VersionCheck::checkFinished);
        vc->start();
        // Deleting only once the request is in flight tests that a check mid-fetch emits nothing
        // on destruction.
        QTRY_VERIFY(server.requestedPaths().contains("/gone/update.txt"));
        delete vc;
        QCOMPARE(finished.count(), 0);
    }
};

QTEST_MAIN(TestVersionCheck)
#include "test_versioncheck.moc"
