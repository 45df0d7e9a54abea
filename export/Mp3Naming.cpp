/*
 * Builds the export folder and the MP3 file name from the dialog's texts, and names the hidden
 * partial file the encoder writes before it is renamed. isPartialName() recognises only the shape
 * that newPartialFile() produces, so the two must change together.
 */
#include "Mp3Naming.h"

#include "FileNames.h"
#include "NewFile.h"
#include "ProgramFolder.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace Mp3Naming {

QString folder(WaveExportMode exportMode, const QString &displayName)
{
    // A library therapy always goes to the one shared folder, whatever displayName holds.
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

bool newPartialFile(const QString &mp3Path, QFile &file)
{
    const QFileInfo mp3(mp3Path);
    // completeBaseName keeps inner dots, so "/d/a.b.mp3" gives "/d/.a.b.XXXXXX.mp3.part" before
    // createUnique fills in the six characters.
    return NewFile::createUnique(file, mp3.path() + QStringLiteral("/.") + mp3.completeBaseName() +
                                           QStringLiteral(".XXXXXX") + PartialSuffix);
}

bool isPartialName(const QString &fileName)
{
    // The MP3 file's name without ".mp3" holds only what MP3NameCompiler
    // leaves (ASCII letters, digits, "_", "(", ")", blanks and "-"); the six
    // characters are those NewFile::createUnique puts in.
    static const QRegularExpression ours(
        QStringLiteral("^\\.[A-Za-z0-9_() -]+\\.[A-Za-z0-9]{6}\\.mp3\\.part$"));
    // The pattern is anchored at both ends, so a longer or differently shaped name never matches.
    return ours.match(fileName).hasMatch();
}

} // namespace Mp3Naming
