#pragma once

#include "FileLock.h"

#include <QString>

// The temporary files of exports, and what an export that never ended (the
// program killed or the machine turned off half-way) leaves of them: its WAV
// file in the program folder and its unfinished encoding beside the exports.
// Neither is ever taken for a finished export; both go at the next start and
// at the next export, unless an export is running then.
//
// Every export makes its temporary files under names of its own, so two
// exports at once (in one copy of the program or in two on the same home)
// never write into each other's. An export holds a RunningExport from before
// it makes its first temporary file until its last one is gone; while any
// export holds one, no clean-up removes anything, since a file that looks
// left over may be one a running export is still writing.
namespace ExportLeftovers {

class RunningExport
{
public:
    // Waits while a clean-up is under way (it takes no time to speak of).
    RunningExport();

private:
    FileLock lock;
};

// Makes this export's own temporary WAV file in the program folder, empty
// ("temp.exporting-XXXXXX.wav"), and returns its path; empty, with the
// reason in *error, when it cannot be made.
QString newTemporaryWav(QString *error = nullptr);
// Whether a file name in the program folder is one of those, or the single
// "temp.wav" that exports of earlier versions left.
bool isTemporaryWavName(const QString &fileName);

// Removes the temporary WAV files and every unfinished encoding in the
// export folders directly inside "Exported Therapies": only files of those
// kinds, and never through a link. Only when no export runs, in this copy of
// the program or another; otherwise nothing is removed and false returned.
bool removeAll();

} // namespace ExportLeftovers
