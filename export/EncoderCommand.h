#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct ExportSettings;

// The MP3 encoder's command line and what the export dialog reads back from
// the encoder's standard error.
namespace EncoderCommand {

// The options in their fixed order, each option and its value a separate
// argument, then the names the encoder reads the WAV file and writes the MP3
// file by (EncoderProcess gives those of its own standard input and output):
//   --disptime 1  -f|-h  -b <kbps>  -V 0  -k  -q 0  <wav>  <mp3>
// The speed switch is left out when Settings.ini was not found, and -b when
// the bit rate is not a positive whole number: either would otherwise be
// taken for a file name or a rate of 0.
QStringList arguments(const ExportSettings &settings, const QString &wavPath,
                      const QString &mp3Path);

// One chunk of the encoder's progress report. The line after the first line
// break holds "current/max (nn%)| elapsed/ total| ...".
struct Progress
{
    std::optional<QString> current; // frames done, and of how many
    std::optional<QString> maximum;
    std::optional<QString> elapsed; // "0:01"
    std::optional<QString> total;   // "0:05"
};

// Reads a chunk of standard error: decoded as UTF-8 up to the first NUL,
// split at every CR and LF, the second piece split at white space. A piece or
// part that is not there leaves its value unset.
Progress parseProgress(const QByteArray &chunk);

} // namespace EncoderCommand
