// Build step: turns the library source into the shipped iX.zvdb.
// Usage: make_library <source.txt> <output.zvdb>

#include "LibrarySource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Exit status 2 means wrong arguments; 1 means the source could not be read or parsed, or the
// library could not be written, each printed to stderr after the file it concerns.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: make_library <source.txt> <output.zvdb>\n";
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << args.at(1) << ": " << source.errorString() << '\n';
        return 1;
    }
    QVector<LibraryDatabase::Therapy> therapies;
    QString error;
    if (!LibrarySource::parse(QString::fromUtf8(source.readAll()), therapies, error)) {
        err << args.at(1) << ": " << error << '\n';
        return 1;
    }
    // Nothing is written unless the whole source parsed.
    if (!LibrarySource::write(therapies, args.at(2), error)) {
        err << args.at(2) << ": " << error << '\n';
        return 1;
    }
    return 0;
}
