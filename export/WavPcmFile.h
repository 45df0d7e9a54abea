#pragma once

#include <QByteArray>
#include <QFile>

// A PCM WAV file being written: the 44-byte RIFF/WAVE header goes in when the
// file is opened (both sizes 0), the samples are appended, and closing writes
// the RIFF and data sizes from the file's length.
//
//     WavPcmFile wav(path, 2, 44100, 16);
//     if (!wav.open()) ...
//     wav.write(frames);
//     if (!wav.finish()) ...   // sizes written and the file closed
class WavPcmFile : public QFile
{
public:
    static constexpr int HeaderSize = 44;
    // The largest file whose RIFF size (length - 8) still fits the header's
    // 32-bit field; a longer file would be mislabelled.
    static constexpr qint64 MaxFileSize = qint64(0xFFFFFFFFu) + 8;

    WavPcmFile(const QString &name, int channels, int sampleRate, int bitsPerSample,
               QObject *parent = nullptr);
    ~WavPcmFile() override;

    // Opens the file for reading and writing as a new file in place of
    // whatever lay at its name (NewFile::replace) and writes the header.
    // False (nothing written) when the file cannot be made.
    bool open();

    // Writes both sizes and closes the file. False when the file was not open
    // or a size could not be written.
    bool finish();
    // Writes both sizes and leaves the file open, for reading it back
    // through the same descriptor. False as for finish().
    bool writeSizes();
    void close() override;

    // The 44 header bytes for the given sizes (RIFF size = data size + 36).
    static QByteArray header(int channels, int sampleRate, int bitsPerSample, quint32 dataSize);

private:
    bool writeHeader();

    int channelCount;
    int rate;
    int bits;
};
