#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Reading exported audio back, and running the export with an encoder of the
// test's choosing.
namespace ExportFixture {

// A WAV file as it lies on disk: the header's fields and both channels.
struct Wav
{
    bool read = false;
    qint64 fileSize = 0;
    QByteArray riff, wave, fmt, data; // the four-letter identifiers
    quint32 riffSize = 0;
    quint32 formatSize = 0;
    quint16 audioFormat = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint32 dataSize = 0;
    QVector<qint16> left;
    QVector<qint16> right;
};
Wav readWav(const QString &path);

// What soxi says about a file for one option ("-r", "-c", "-b", "-s", "-e",
// "-t"), trimmed; empty when soxi fails.
QString soxi(const QString &option, const QString &path);

// Decodes an MP3 with lame into a WAV next to it and reads that.
Wav decodeMp3(const QString &mp3Path);

// The average pitch of a channel, from its rising zero crossings.
double pitch(const QVector<qint16> &samples, int sampleRate);

// Makes dir/lame, an executable shell script with this body.
bool writeEncoderScript(const QString &dir, const QByteArray &body);

// While it lives: the working directory and the search path are the test's.
class ProgramSurroundings
{
public:
    ProgramSurroundings(const QString &workingDirectory, const QString &searchPath);
    ~ProgramSurroundings();

private:
    QString previousDirectory;
    QByteArray previousPath;
};

} // namespace ExportFixture
