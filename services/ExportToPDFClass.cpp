#include "ExportToPDFClass.h"

#include "NewFile.h"
#include "ProgramFolder.h"
#include "RichTextPdf.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

ExportToPDFClass::ExportToPDFClass(QObject *parent)
    : QObject(parent), resolution(RichTextPdf::screenResolution())
{
}

ExportToPDFClass::~ExportToPDFClass()
{
    // The task reports to this object: it must end first.
    StopWork();
    waitForFinished();
}

QString ExportToPDFClass::outputFolder()
{
    return ProgramFolder::filePath(QStringLiteral("Exported Documents"));
}

QString ExportToPDFClass::outputPath(const QString &fileName)
{
    return outputFolder() + QLatin1Char('/') + fileName;
}

bool ExportToPDFClass::start(const QString &Info, const QString &FileName)
{
    if (isRunning())
        return false;
    stopRequested.store(false, std::memory_order_release);
    task = QtConcurrent::run(QThreadPool::globalInstance(),
                             [this, Info, FileName] { DoWork(Info, FileName); });
    return true;
}

bool ExportToPDFClass::isRunning() const
{
    return task.isRunning();
}

void ExportToPDFClass::waitForFinished()
{
    task.waitForFinished();
}

void ExportToPDFClass::StopWork()
{
    stopRequested.store(true, std::memory_order_release);
}

void ExportToPDFClass::DoWork(QString Info, QString FileName)
{
    QDir().mkpath(outputFolder());
    const QString path = outputPath(FileName);
    // Printed into a new file of its own, which then takes the document's
    // name: whatever lay there (an earlier document, a link, a file linked
    // from elsewhere) is replaced itself, never written through, and only by
    // a whole document.
    QString reason;
    const bool printed =
        !stopping() &&
        NewFile::writeThrough(
            path, [this, &Info](QIODevice &out) { return print(Info, out); }, &reason);
    if (!printed) {
        if (stopping()) {
            reason.clear();
            QFile::remove(path);
        } else {
            qWarning().noquote() << "The library PDF could not be written:" << reason;
        }
    }
    emit Finished(printed, reason);
}

bool ExportToPDFClass::print(const QString &info, QIODevice &out)
{
    if (stopping())
        return false;
    RichTextPdf::Observer observer;
    observer.stopRequested = [this] { return stopping(); };
    observer.pagePrinted = [this](int printed, int pages) { emit WorkProgress(printed, pages); };
    return RichTextPdf::print(out, resolution, info, observer);
}
