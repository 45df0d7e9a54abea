#include "Mp3Naming.h"

#include "FileNames.h"
#include "NewFile.h"
#include "ProgramFolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace Mp3Naming {

QString folder(WaveExportMode exportMode, const QString &displayName)
{
    const QString name = exportMode == WaveExportMode::LibraryTherapy
                             ? ProgramFolder::therapyExportFolderName()
                             : FileNames::component(displayName);
    return ProgramFolder::exportedTherapiesPath() + QLatin1Char('/') + name + QLatin1Char('/');
}

QString dirtyName(WaveExportMode exportMode, const QString &code, const QString &shownName,
                  const QString &shownTherapy, const QString &runTime)
{
    if (exportMode == WaveExportMode::LibraryTherapy)
        return QLatin1Char('(') + code + QStringLiteral(")-") + shownName + QLatin1Char('-') +
               runTime;
    return shownName + QStringLiteral("-(") + shownTherapy + QStringLiteral(")-") + runTime;
}

QString MP3NameCompiler(const QString &DirtyName)
{
    const QString name = FileNames::exportText(DirtyName) + QStringLiteral(".mp3");
    qDebug() << name;
    return name;
}

namespace {
const QString PartialSuffix = QStringLiteral(".mp3.part");
}

QString newPartialFile(const QString &mp3Path, QString *error)
{
    const QFileInfo mp3(mp3Path);
    QFile file;
    if (!NewFile::createUnique(file, mp3.path() + QStringLiteral("/.") + mp3.completeBaseName() +
                                         QStringLiteral(".XXXXXX") + PartialSuffix)) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    file.close();
    return file.fileName();
}

bool isPartialName(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(PartialSuffix) &&
           fileName.size() > PartialSuffix.size() + 1;
}

} // namespace Mp3Naming
