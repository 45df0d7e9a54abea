// Writes large made-up data files for benchmarks and manual tests.
//
//   zelvan_synthetic_data --library big-iX.zvdb --therapies 5000 --steps 60000
//   zelvan_synthetic_data --clients big-clients.zvdb --count 3000 --library-size 5000
//
// Both files may be made in one run. Existing files are never overwritten.

#include "SyntheticData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// Leaves value untouched when the option is absent, so the spec's own default stays; returns false
// only when the given text is not a whole int (for example "2k", "1.5" or a number beyond the int
// range).
bool readInt(const QCommandLineParser &parser, const QString &name, int &value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // On a bad text value becomes 0, but the caller stops on the false result before using it.
    value = parser.value(name).toInt(&ok);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes large synthetic data files."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("library"), QStringLiteral("Library file to write."),
         QStringLiteral("file")},
        {QStringLiteral("therapies"), QStringLiteral("Therapies (default 2000)."),
         QStringLiteral("n")},
        {QStringLiteral("steps"), QStringLiteral("Steps in all (default 20000)."),
         QStringLiteral("n")},
        {QStringLiteral("clients"), QStringLiteral("Client database to write."),
         QStringLiteral("file")},
        {QStringLiteral("count"), QStringLiteral("Clients (default 2000)."), QStringLiteral("n")},
        {QStringLiteral("max-queue"), QStringLiteral("Queue rows per client, at most (default 8)."),
         QStringLiteral("n")},
        {QStringLiteral("library-size"),
         QStringLiteral("Therapies the queues pick from (default: --therapies)."),
         QStringLiteral("n")},
        {QStringLiteral("no-photos"), QStringLiteral("Clients without photos.")},
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("n")},
    });
    parser.process(app);

    SyntheticData::LibrarySpec library;
    SyntheticData::ClientSpec clients;
    int seed = 1;
    // The && chain stops at the first bad option, leaving later fields at their defaults, but the
    // run then exits with code 2 anyway.
    bool ok = readInt(parser, QStringLiteral("therapies"), library.therapies) &&
              readInt(parser, QStringLiteral("steps"), library.steps) &&
              readInt(parser, QStringLiteral("count"), clients.clients) &&
              readInt(parser, QStringLiteral("max-queue"), clients.maxQueue) &&
              readInt(parser, QStringLiteral("seed"), seed);
    // Set after --therapies is read and before --library-size, so queues pick from the library's
    // own size unless that option is given; e.g. --therapies 5000 alone gives 5000 here.
    clients.libraryTherapies = library.therapies;
    ok = ok && readInt(parser, QStringLiteral("library-size"), clients.libraryTherapies);
    if (!ok) {
        err << "Counts and the seed are whole numbers.\n";
        return 2;
    }
    // One seed feeds both files, so the same seed gives the same pair; the cast wraps a negative
    // seed, e.g. -1 becomes 4294967295.
    library.seed = clients.seed = quint32(seed);
    clients.photos = !parser.isSet(QStringLiteral("no-photos"));
    // showHelp prints the help and ends the process with exit code 2, so the writes below run only
    // when at least one file was asked for.
    if (!parser.isSet(QStringLiteral("library")) && !parser.isSet(QStringLiteral("clients")))
        parser.showHelp(2);

    QString error;
    SyntheticData::Counts counts;
    // One timer serves both writes; start() restarts it, so each printed time covers only its own
    // file.
    QElapsedTimer timer;
    if (parser.isSet(QStringLiteral("library"))) {
        timer.start();
        // The library is written first, and its failure ends the run with code 1 before the
        // clients file is tried.
        if (!SyntheticData::writeLibrary(parser.value(QStringLiteral("library")), library, &counts,
                                         &error)) {
            err << error << '\n';
            return 1;
        }
        out << "library: " << counts.therapies << " therapies, " << counts.steps << " steps in "
            << timer.elapsed() << " ms\n";
    }
    if (parser.isSet(QStringLiteral("clients"))) {
        timer.start();
        if (!SyntheticData::writeClients(parser.value(QStringLiteral("clients")), clients, &counts,
                                         &error)) {
            err << error << '\n';
            return 1;
        }
        // counts is shared by both writes; each report prints only the fields that belong to its
        // own write.
        out << "clients: " << counts.clients << " clients, " << counts.photos << " photos, "
            << counts.queueRows << " queue rows in " << timer.elapsed() << " ms\n";
    }
    return 0;
}
