// Measures what a start now does before it trusts its files: the check of the
// client register (SQLite's quick integrity check, the Clients table and its
// columns), the check of the therapy library, and the reading of Settings.ini
// (with the write-back of a key that was missing). For comparison, the daily
// snapshot made by SQLite beside a plain file copy of the same register.
//
//   startup_checks [--clients 50000] [--photo-size 240] [--grain 24]
//                  [--therapies 5000] [--steps 50000] [--runs 7]
//
// Runs in a temporary home folder; prints medians and the slowest run, with
// the first run (the files just written, so mostly in the page cache) apart.
// Goal: the start-up checks on a 50,000-client register with photographs in
// under 300 ms.

#include "BenchHome.h"
#include "DatabaseCheck.h"
#include "ProgramFolder.h"
#include "RunTimes.h"
#include "SettingsFile.h"
#include "Snapshot.h"
#include "SyntheticData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Runs work `runs` times; false as soon as one run fails.
bool measure(int runs, const std::function<bool()> &work, RunTimes *times)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!work())
            return false;
        ms.push_back(msSince(clock));
    }
    *times = RunTimes::of(ms);
    return true;
}

QString line(const QString &what, const RunTimes &times)
{
    return QStringLiteral("%1 %2, first %3 ms\n")
        .arg(what, -34)
        .arg(times.text(1))
        .arg(times.first, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    // The generator draws photos with QImage, which needs a GUI application.
    const BenchHome home;
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({"clients", "Clients in the register.", "n", "50000"});
    parser.addOption({"photo-size", "Side of each square photograph in pixels.", "px", "240"});
    parser.addOption({"grain", "Grain of the photographs (0-255).", "n", "24"});
    parser.addOption({"therapies", "Therapies in the library.", "n", "5000"});
    parser.addOption({"steps", "Steps in the library.", "n", "50000"});
    parser.addOption({"runs", "Timed runs of each check.", "n", "7"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    const QString clients = ProgramFolder::clientDatabasePath();
    const QString library = ProgramFolder::libraryPath();

    SyntheticData::ClientSpec clientSpec;
    clientSpec.clients = parser.value("clients").toInt();
    clientSpec.photoSize = parser.value("photo-size").toInt();
    clientSpec.photoGrain = parser.value("grain").toInt();
    clientSpec.libraryTherapies = parser.value("therapies").toInt();
    SyntheticData::LibrarySpec librarySpec;
    librarySpec.therapies = clientSpec.libraryTherapies;
    librarySpec.steps = parser.value("steps").toInt();
    SyntheticData::Counts counts;
    QString error;
    QElapsedTimer made;
    made.start();
    if (!SyntheticData::writeClients(clients, clientSpec, &counts, &error) ||
        !SyntheticData::writeLibrary(library, librarySpec, &counts, &error)) {
        out << "cannot write the data: " << error << "\n";
        return 1;
    }
    const double megabytes = QFileInfo(clients).size() / 1048576.0;
    out << "register: " << counts.clients << " clients, " << counts.photos << " photographs of "
        << clientSpec.photoSize << " px, " << counts.queueRows << " queue rows; "
        << QString::number(megabytes, 'f', 1) << " MB (about "
        << QString::number(QFileInfo(clients).size() / 1024.0 / qMax(1, counts.clients), 'f', 1)
        << " KB a client)\n";
    out << "library: " << counts.therapies << " therapies, " << counts.steps << " steps; "
        << QString::number(QFileInfo(library).size() / 1048576.0, 'f', 1) << " MB\n";
    out << "(written in " << made.elapsed() / 1000 << " s)\n\n";

    RunTimes registerCheck, libraryCheck, settingsRead, settingsRepair;
    const auto registerUsable = [&] {
        return DatabaseCheck::clientRegister(clients, DatabaseCheck::Access::ReadWrite).usable();
    };
    const auto libraryUsable = [&] {
        return DatabaseCheck::library(library, DatabaseCheck::Access::ReadWrite).usable();
    };
    SettingsFile::writeDefaultsIfMissing();
    AppSettings settings;
    const auto readSettings = [&] { return SettingsFile::load(settings); };
    // A file that lost a key: read, corrected and written back.
    const auto repairSettings = [&] {
        QSettings ini(SettingsFile::path(), QSettings::IniFormat);
        ini.remove(QStringLiteral("Settings/Amplitude"));
        ini.sync();
        return SettingsFile::load(settings) && settings.Amplitude == 100;
    };
    if (!measure(runs, registerUsable, &registerCheck) ||
        !measure(runs, libraryUsable, &libraryCheck) ||
        !measure(runs, readSettings, &settingsRead) ||
        !measure(runs, repairSettings, &settingsRepair)) {
        out << "a check failed on sound files\n";
        return 1;
    }
    out << line(QStringLiteral("client register check:"), registerCheck);
    out << line(QStringLiteral("library check:"), libraryCheck);
    out << line(QStringLiteral("Settings.ini read:"), settingsRead);
    out << line(QStringLiteral("Settings.ini key lost, then repaired:"), settingsRepair);
    const double total = registerCheck.median + libraryCheck.median + settingsRead.median;
    out << QStringLiteral("start-up checks in all (medians):   %1 ms (goal 300 ms)\n\n")
               .arg(total, 0, 'f', 1);

    // The snapshot runs once a day; made by SQLite so that it is always whole.
    RunTimes snapshot, plainCopy;
    const QString target = home.path() + QStringLiteral("/snapshot.zvdb");
    const int copies = std::min(runs, 3);
    const auto sqliteCopy = [&] {
        QFile::remove(target);
        return Snapshot::copyDatabase(clients, target);
    };
    const auto fileCopy = [&] {
        QFile::remove(target);
        return QFile::copy(clients, target);
    };
    if (!measure(copies, sqliteCopy, &snapshot) || !measure(copies, fileCopy, &plainCopy)) {
        out << "a copy failed\n";
        return 1;
    }
    QFile::remove(target);
    out << line(QStringLiteral("daily snapshot (VACUUM INTO):"), snapshot);
    out << line(QStringLiteral("plain file copy, for comparison:"), plainCopy);
    return 0;
}
