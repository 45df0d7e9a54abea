#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>

// Prints the library's HTML (see LibraryPdfDocument) to a PDF file in
// "Exported Documents" as a task on the application's global thread pool, so
// the window stays usable while it prints.
//
// The main window holds one exporter (pdfExporter) and:
//   ExportToPDF(Info, FileName):  connect Finished -> finishedPrinting and its
//       StopPrinting -> StopWork, then pdfExporter.start(Info, "DOZU.pdf")
//   finishedPrinting(bool printed, QString reason): remove both
//       connections; when printed, open outputPath("DOZU.pdf") through the
//       platform DesktopOpener, otherwise tell the user the export failed
//       and why; restore the page
//   closeEvent: emit StopPrinting
//   destructor: emit StopPrinting, then StopWork and waitForFinished before
//       the exporter goes (its own destructor does the same); a running
//       print ends within a page
//
// The document is laid out and printed one page at a time; StopWork raises a
// flag that is checked between pages. The document is printed into a new
// file held open under a temporary name beside FileName, never opened by
// that name, every write checked, and takes FileName only when whole and on
// the disk: a link or a hard link left at FileName is replaced itself, never
// written through. A print that fails (a full disk, a file that cannot be
// made) leaves the earlier document as it was; one that is stopped leaves
// none (a stop comes when the collection is cancelled, which removes it).
// Either way nothing half-written is left.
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
    // the file could not be written, with the reason for the user in reason
    // (empty when stopped).
    void Finished(bool printed, const QString &reason);

private:
    bool print(const QString &info, QIODevice &out);
    bool stopping() const { return stopRequested.load(std::memory_order_acquire); }

    const int resolution; // the screen's, as a printer in screen-resolution mode
    std::atomic<bool> stopRequested{false};
    QFuture<void> task;
};
