#pragma once

#include <QString>

// File names of the outside programs the program runs from its working
// directory. Windows names carry ".exe"; other systems use the bare names
// (Debian's lame, for one).
namespace HelperPrograms {

// The sound helper started detached at launch when present.
QString soundHelper();
// The MP3 encoder run as a child process by the export.
QString mp3Encoder();

// The encoder to run, as an absolute path: the one in the working directory
// when there is one, else the one the search path finds (Debian's lame in
// /usr/bin). Empty when neither exists.
QString locateMp3Encoder();

// Whether the sound helper exists in the working directory.
bool HelperExecutableExists();

} // namespace HelperPrograms
