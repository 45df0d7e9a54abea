#pragma once

#include "ExportMode.h"

#include <QString>

class QFile;

// Where an export's MP3 file goes and what it is called.
namespace Mp3Naming {

// The export folder inside "Exported Therapies": "Therapy Export/" for a
// library therapy, else the client's display name made safe as one
// folder name (accented letters stay). Ends with "/".
QString folder(WaveExportMode exportMode, const QString &displayName);

// The file name before cleaning, from the texts the dialog shows: a library
// therapy "(code)-name-run time", else "name-(queue title)-run time".
QString dirtyName(WaveExportMode exportMode, const QString &code, const QString &shownName,
                  const QString &shownTherapy, const QString &runTime);

// Every character but ASCII letters, digits, "_", "(", ")" and white space
// becomes "-", control characters included, and ".mp3" is appended:
// "Jane Doe-(Detox Plan)-01:23:45" gives "Jane Doe-(Detox Plan)-01-23-45.mp3".
QString MP3NameCompiler(const QString &DirtyName);

// Makes the file the encoder writes into, empty, and leaves it open in
// `file`: a hidden name beside the MP3 file, of this export alone (six random
// letters and digits in it), that does not end in ".mp3", so that nothing
// lists an unfinished file as an export:
// ".Jane Doe-(Detox Plan)-01-23-45.k3Qx9a.mp3.part". The file takes the
// MP3 file's name only once the encoder has succeeded. False, with the
// reason in file.errorString(), when it cannot be made.
bool newPartialFile(const QString &mp3Path, QFile &file);
// Whether a file name is that of an encoding that never finished: exactly
// the shape newPartialFile() gives, so that a hidden file of someone else's
// that merely ends in ".mp3.part" (".notes.mp3.part") is never taken for one.
bool isPartialName(const QString &fileName);

} // namespace Mp3Naming
