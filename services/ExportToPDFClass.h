#pragma once

#include <QFuture>
#include <QObject>
#include <QPrinter>
#include <QString>

#include <atomic>

// Prints the library's HTML (see LibraryPdfDocument) to a PDF file in
// "Exported Documents" as a task on the application's global thread pool, so
// the window stays usable while it prints.
//
// The main window holds one exporter (pdfExporter) and:
//   ExportToPDF(Info, FileName):  connect Finished -> finishedPrinting and its
//       StopPrinting -> StopWork, then pdfExporter.start(Info, "DOZU.pdf")
//   finishedPrinting(bool printed): remove both connections; when printed,
//       open outputPath("DOZU.pdf") through the platform DesktopOpener,
//       otherwise tell the user the export failed; restore the page
//   closeEvent: emit StopPrinting
//   destructor: emit StopPrinting, then StopWork and waitForFinished before
//       the exporter goes (its own destructor does the same); a running
//       print ends within a page
//
// The document is laid out and printed one page at a time; StopWork raises a
// flag that is checked between pages, and a print that stops or fails leaves
// no file behind (a half-written PDF would open as a broken document). The
// document is printed under a temporary name beside FileName and takes its
// name only when whole: a link or a hard link left at FileName is replaced
// itself, never written through.
class ExportToPDFClass : public QObject
{
    Q_OBJECT
public:
    explicit ExportToPDFClass(QObject *parent = nullptr);
    ~ExportToPDFClass() override;

    static QString outputFolder(); // <program folder>/Exported Documents
    static QString outputPath(const QString &fileName);

    // GUI thread: runs DoWork(Info, FileName) on the global thread pool.
    // False (and nothing started) while an earlier export still runs.
    bool start(const QString &Info, const QString &FileName);
    bool isRunning() const;
    // Blocks until the running export's task has ended.
    void waitForFinished();

public slots:
    // Prints Info into outputFolder()/FileName, creating the folder when
    // missing, then emits Finished, also when stopped or failed. Runs on the
    // calling thread; start() runs it on the pool.
    void DoWork(QString Info, QString FileName);
    // Any thread: asks a running print to stop after the page it is on. Also
    // stops a print that start() queued but that has not begun yet.
    void StopWork();

signals:
    // After each printed page, from the printing thread.
    void WorkProgress(int pagesPrinted, int pageCount);
    // printed: the whole document is in the file. False when stopped or when
    // the file could not be written; the file is then gone.
    void Finished(bool printed);

private:
    bool print(const QString &info, const QString &path);
    bool stopping() const { return stopRequested.load(std::memory_order_acquire); }

    QPrinter printer; // screen resolution, reused by every export
    std::atomic<bool> stopRequested{false};
    QFuture<void> task;
};
