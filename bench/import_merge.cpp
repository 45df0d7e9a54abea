// Measures the client database import: read another clients.zvdb with
// photos and queues, then merge it into (and, for comparison, replace) the
// program's register, each in one transaction.
//
//   import_merge [--clients 2000] [--queue-rows 20000] [--photo-size 160]
//
// Runs in a temporary home folder; prints its figures to standard output.
// Goal: the merge of 2,000 clients with photos and 20,000 queue rows, reading
// included, in under 2 s.

#include "BenchHome.h"
#include "ClientImport.h"
#include "ProgramFolder.h"
#include "SyntheticData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // The generator draws photos with QImage/QPainter, which needs a GUI app.
    const BenchHome home;
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({"clients", "Clients in the imported file.", "n", "2000"});
    parser.addOption({"queue-rows", "Queue rows in the imported file (about).", "n", "20000"});
    parser.addOption({"photo-size", "Side of each client's photo in pixels.", "px", "160"});
    parser.process(app);
    const int clients = parser.value("clients").toInt();
    const int queueRows = parser.value("queue-rows").toInt();

    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    const QString own = ProgramFolder::clientDatabasePath();
    const QString external = home.path() + "/import/clients.zvdb";
    QDir().mkpath(home.path() + "/import");

    SyntheticData::ClientSpec spec;
    spec.clients = clients;
    // Queue lengths are drawn from 0..maxQueue: an average a little above queueRows / clients.
    spec.maxQueue = qMax(1, 2 * queueRows / qMax(1, clients) + 1);
    spec.photoSize = parser.value("photo-size").toInt();
    spec.seed = 7;
    SyntheticData::Counts ext;
    QString error;
    if (!SyntheticData::writeClients(external, spec, &ext, &error)) {
        out << "cannot write the imported file: " << error << "\n";
        return 1;
    }

    auto freshRegister = [&] {
        QFile::remove(own);
        SyntheticData::ClientSpec mine;
        mine.clients = clients / 2; // half the ids overlap, half are new
        mine.seed = 3;
        return SyntheticData::writeClients(own, mine, nullptr, &error);
    };

    out << "imported file: " << ext.clients << " clients, " << ext.photos << " photos, "
        << ext.queueRows << " queue rows, " << QFileInfo(external).size() / 1024 << " KiB\n";

    for (ClientImport::Mode mode : {ClientImport::Mode::Merge, ClientImport::Mode::Replace}) {
        if (!freshRegister()) {
            out << "cannot write the register: " << error << "\n";
            return 1;
        }
        QElapsedTimer clock;
        clock.start();
        ClientImport::Rows rows;
        if (!ClientImport::readExternal(external, &rows, &error)) {
            out << "read failed: " << error << "\n";
            return 1;
        }
        const qint64 readMs = clock.elapsed();
        if (!ClientImport::write(mode, rows, own, &error)) {
            out << "write failed: " << error << "\n";
            return 1;
        }
        const qint64 totalMs = clock.elapsed();
        out << (mode == ClientImport::Mode::Merge ? "merge  " : "replace") << ": read " << readMs
            << " ms, write " << totalMs - readMs << " ms, total " << totalMs
            << " ms (goal < 2000 ms for the merge)\n";
    }
    return 0;
}
