#include "ExportLeftovers.h"

#include "Mp3Naming.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ExportLeftovers {

QString temporaryWavPath()
{
    return ProgramFolder::filePath(QStringLiteral("temp.wav"));
}

void removeAll()
{
    const QFileInfo wav(temporaryWavPath());
    if (wav.isFile() && !wav.isSymLink())
        QFile::remove(wav.filePath());

    const QDir exported(ProgramFolder::exportedTherapiesPath());
    const QFileInfoList folders =
        exported.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
        const QFileInfoList files =
            QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &file : files) {
            if (Mp3Naming::isPartialName(file.fileName()))
                QFile::remove(file.filePath());
        }
    }
}

} // namespace ExportLeftovers
