#pragma once

#include <QString>

// What an export that never ended (the program killed or the machine turned
// off half-way) leaves behind: the temporary WAV file in the program folder
// and unfinished encodings beside the exports. Neither is ever taken for a
// finished export; both go at the next start and at the next export.
namespace ExportLeftovers {

// The WAV file every export renders into before it is encoded.
QString temporaryWavPath();

// Removes the temporary WAV file and every unfinished encoding in the
// export folders directly inside "Exported Therapies". Only files of those
// two kinds, and never through a link.
void removeAll();

} // namespace ExportLeftovers
