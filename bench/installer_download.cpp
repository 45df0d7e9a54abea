// Measures the installer download dialog on a large installer from a loopback
// HTTP server, side by side with curl fetching the same file from the same
// server in the same run, and a resume after the connection was cut half-way.
//
//   installer_download [--megabytes 256] [--runs 3]
//
// The server runs in a child process (this program with --serve), so the
// memory figure is the dialog's own. Runs in a temporary home folder.
// Goals: within 1.5x of curl's time; memory growth under 32 MB; a resume at
// 50 % transfers about half the file.

#include "BenchHome.h"
#include "DownloadDBUpdate.h"
#include "FakeMessageBoxes.h"
#include "HttpServer.h"
#include "InstalledFake.h"
#include "InstallerVerifier.h"
#include "ProgramFolder.h"
#include "RunTimes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QString Whole = QStringLiteral("/whole/");
const QString Cut = QStringLiteral("/cut/");
const QString FileName = QStringLiteral("Zelvan-Installer.exe");

// The child: serves the installer whole at /whole/, and at /cut/ cut off
// after half of it once, then whole (or its rest) again. Ends when its
// standard input closes.
int serve(qint64 size)
{
    QByteArray body(int(size), Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 i = 0; i + 4 <= size; i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        memcpy(body.data() + i, &x, 4);
    }
    HttpServer server;
    if (!server.listen())
        return 1;
    server.answer(Whole + FileName, body, 200, "application/octet-stream");
    server.dropAfter(Cut + FileName, body, size / 2, 1);
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char c;
        if (::fread(&c, 1, 1, stdin) != 1) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Forgets the peak so far, so the next peak is this run's own.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void writeSettings(const QString &base)
{
    QDir().mkpath(ProgramFolder::path());
    QFile ini(ProgramFolder::settingsPath());
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write("[Settings]\nInstallerBase=" + base.toUtf8() + "\nChangeLogAddress=" + base.toUtf8() +
              "changelog.html\n");
}

// The transfer alone is measured: every installer passes the check, and no
// signature is fetched beside it.
class AnyInstaller : public InstalledFake<InstallerVerifier>
{
public:
    QString signatureSuffix() const override { return QString(); }
    Result verify(const QString &, const QString &, const QString &) const override
    {
        return {true, QString()};
    }
};

struct Run
{
    qint64 ms = 0;
    qint64 growthKiB = 0;
    qint64 lastRequestBytes = 0; // bytes of the last request of the run
    bool complete = false;
};

// One download through the dialog, answering Yes to a resume question.
Run download(const QString &base, qint64 expected)
{
    writeSettings(base);
    FakeMessageBoxes boxes;
    boxes.answerNext(QMessageBox::Yes);
    AnyInstaller verifier;
    Run run;
    DownloadDBUpdate dialog;
    dialog.show();
    qint64 lastReceived = 0;
    auto *transfer = dialog.findChild<InstallerDownload *>();
    QObject::connect(transfer, &InstallerDownload::progress,
                     [&](qint64 received, qint64) { lastReceived = received; });
    auto *status = dialog.findChild<QLabel *>(QStringLiteral("statusLabel"));
    QCoreApplication::processEvents();

    const qint64 before = statusKiB("VmRSS");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    dialog.findChild<QPushButton *>(QStringLiteral("downloadButton"))->click();
    while (status->text() != QLatin1String("Finished downloading ...") &&
           status->text() != QLatin1String("Download canceled") && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    run.ms = clock.elapsed();
    run.growthKiB = statusKiB("VmHWM") - before;
    run.lastRequestBytes = lastReceived;
    run.complete = QFileInfo(DownloadDBUpdate::InstallerPath()).size() == expected;
    QFile::remove(DownloadDBUpdate::InstallerPath());
    return run;
}

qint64 curl(const QString &url, const QString &target)
{
    QElapsedTimer clock;
    clock.start();
    const int code =
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"),
                                                   QStringLiteral("-o"), target, url});
    const qint64 ms = clock.elapsed();
    QFile::remove(target);
    return code == 0 ? ms : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(QByteArray(argv[2]).toLongLong());
    }

    const BenchHome home;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"megabytes", "Size of the installer in MiB.", "n", "256"});
    parser.addOption({"runs", "Downloads of each kind.", "n", "3"});
    parser.process(app);
    const qint64 size = parser.value("megabytes").toLongLong() * 1024 * 1024;
    const int runs = qMax(1, parser.value("runs").toInt());
    QTextStream out(stdout);

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), QString::number(size)});
    if (!server.waitForReadyRead(120000)) {
        out << "the server did not start\n";
        return 1;
    }
    const QString origin =
        QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(server.readLine().trimmed()));

    std::vector<double> dialogMs, curlMs;
    QVector<qint64> growth;
    bool allComplete = true;
    for (int i = 0; i < runs; ++i) {
        const Run run = download(origin + Whole, size);
        allComplete = allComplete && run.complete;
        dialogMs.push_back(run.ms);
        growth << run.growthKiB;
        curlMs.push_back(curl(origin + Whole + FileName, home.path() + "/curl.bin"));
    }
    const qint64 dialog = qint64(RunTimes::of(dialogMs).median);
    const qint64 reference = qint64(RunTimes::of(curlMs).median);
    out << "installer of " << size / (1024 * 1024) << " MiB, " << runs << " runs each (median)\n";
    out << "  download dialog: " << dialog << " ms ("
        << QString::number(double(size) / 1048576.0 / (double(qMax<qint64>(1, dialog)) / 1000), 'f',
                           0)
        << " MiB/s)" << (allComplete ? "" : "  INCOMPLETE") << "\n";
    out << "  curl:            " << reference << " ms\n";
    out << "  ratio dialog/curl: "
        << QString::number(double(dialog) / qMax<qint64>(1, reference), 'f', 2)
        << "  (goal: at most 1.50)\n";
    out << "  memory growth: "
        << QString::number(*std::max_element(growth.begin(), growth.end()) / 1024.0, 'f', 1)
        << " MiB at most  (goal: under 32 MiB)\n";

    const Run resumed = download(origin + Cut, size);
    out << "resume after a cut at 50 %: " << (resumed.complete ? "complete" : "INCOMPLETE")
        << ", the resumed request carried "
        << QString::number(resumed.lastRequestBytes / 1048576.0, 'f', 1) << " MiB of "
        << size / (1024 * 1024) << " MiB ("
        << QString::number(100.0 * double(resumed.lastRequestBytes) / double(size), 'f', 1)
        << " %), " << resumed.ms << " ms in all\n";

    server.closeWriteChannel();
    if (!server.waitForFinished(10000))
        server.kill();
    return allComplete && resumed.complete ? 0 : 1;
}
