#include "ExportLeftovers.h"

#include "Mp3Naming.h"
#include "NewFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ExportLeftovers {

namespace {

const QString TemporaryWavPattern = QStringLiteral("temp.exporting-XXXXXX.wav");
const QString EarlierTemporaryWav = QStringLiteral("temp.wav");

// One lock file for every copy of the program on this home: exports hold it
// shared, a clean-up exclusive.
QString lockPath()
{
    return ProgramFolder::filePath(QStringLiteral(".exports.lock"));
}

void removeFile(const QFileInfo &file)
{
    if (file.isFile() && !file.isSymLink())
        QFile::remove(file.filePath());
}

} // namespace

RunningExport::RunningExport() : lock(lockPath())
{
    // Without the lock file (a link in its place, a folder that cannot be
    // written) no clean-up can take the lock either, so nothing is removed.
    lock.lock(FileLock::Shared);
}

QString newTemporaryWav(QString *error)
{
    QFile file;
    if (!NewFile::createUnique(file, ProgramFolder::filePath(TemporaryWavPattern))) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    file.close();
    return file.fileName();
}

bool isTemporaryWavName(const QString &fileName)
{
    static const QRegularExpression ours(QStringLiteral("^temp\\.exporting-[A-Za-z0-9]{6}\\.wav$"));
    return fileName == EarlierTemporaryWav || ours.match(fileName).hasMatch();
}

bool removeAll()
{
    FileLock noExportRuns(lockPath());
    if (!noExportRuns.tryLock(FileLock::Exclusive))
        return false;

    const QFileInfoList programFiles =
        QDir(ProgramFolder::path())
            .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : programFiles) {
        if (isTemporaryWavName(file.fileName()))
            removeFile(file);
    }

    const QDir exported(ProgramFolder::exportedTherapiesPath());
    const QFileInfoList folders =
        exported.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        const QFileInfoList files =
            QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &file : files) {
            if (Mp3Naming::isPartialName(file.fileName()))
                removeFile(file);
        }
    }
    return true;
}

} // namespace ExportLeftovers
