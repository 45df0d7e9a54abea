#pragma once

// What an export to audio files compiles and where its MP3 file goes.
enum class WaveExportMode
{
    ClientQueue,    // the selected client's queue, into the client's folder
    LibraryTherapy, // one library therapy, into "Therapy Export"
    BatchClient     // one client of an export of every client: starts and closes by itself
};

// Which exported files the flash-drive copy offers.
enum class FlashDriveMode
{
    ClientFiles,     // the selected client's files
    LibraryTherapies // the exported library therapies ("Therapy Export")
};
