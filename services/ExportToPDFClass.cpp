#include "ExportToPDFClass.h"

#include "ProgramFolder.h"
#include "RichTextPdf.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

ExportToPDFClass::ExportToPDFClass(QObject *parent)
    : QObject(parent), printer(QPrinter::ScreenResolution)
{
}

ExportToPDFClass::~ExportToPDFClass()
{
    // The task prints into this object's printer: it must end first.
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
    const bool printed = print(Info, path);
    if (!printed)
        QFile::remove(path);
    emit Finished(printed);
}

bool ExportToPDFClass::print(const QString &info, const QString &path)
{
    if (stopping())
        return false;
    RichTextPdf::Observer observer;
    observer.stopRequested = [this] { return stopping(); };
    observer.pagePrinted = [this](int printed, int pages) { emit WorkProgress(printed, pages); };
    return RichTextPdf::print(printer, info, path, observer);
}
