// Build step: prints the user guide (rich text) to Documentation.pdf.
// Usage: print_guide <guide.html> <output.pdf>   (run with QT_QPA_PLATFORM=offscreen)

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

#include <memory>

int main(int argc, char *argv[])
{
    // Where XDG_RUNTIME_DIR is unset (root after su -, a fresh machine) Qt
    // warns and makes a runtime-<user> folder in the temporary folder that
    // outlives the build: give it one of its own next to the output instead,
    // removed when printing ends.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && argc == 3) {
        runtime =
            std::make_unique<QTemporaryDir>(QFileInfo(QFile::decodeName(argv[2])).absolutePath() +
                                            QStringLiteral("/print_guide-runtime-XXXXXX"));
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: print_guide <guide.html> <output.pdf>\n";
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        err << args.at(1) << ": " << source.errorString() << '\n';
        return 1;
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(source.readAll()));

    // Print next to the target and move into place, so a failed run never
    // leaves a truncated guide where the program would open it.
    const QString part = args.at(2) + QStringLiteral(".part");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(part);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
    printer.setDocName(QStringLiteral("Zelvan Resonance Desk — User Guide"));
    printer.setCreator(QStringLiteral("Zelvan Resonance Desk"));
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error || QFileInfo(part).size() == 0) {
        err << args.at(2) << ": printing failed\n";
        QFile::remove(part);
        return 1;
    }
    QFile::remove(args.at(2));
    if (!QFile::rename(part, args.at(2))) {
        err << args.at(2) << ": cannot move the printed guide into place\n";
        return 1;
    }
    return 0;
}
