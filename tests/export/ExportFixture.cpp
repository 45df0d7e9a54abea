/*
 * Helpers for export tests that read exported audio back and control which encoder the export
 * runs. readWav pulls the header fields of a 44-byte canonical WAV header from fixed offsets, then
 * splits the samples into left and right channels; decodeMp3 runs lame to turn an MP3 into a
 * temporary WAV and hands it to readWav. writeEncoderScript puts an executable script named lame
 * in a folder, and ProgramSurroundings, while it lives, makes a folder the working directory and a
 * given search path the PATH, so that a program started as "lame" can resolve to that script.
 */
#include "ExportFixture.h"

#include "ToneAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

namespace ExportFixture {

// Wav.read stays false on any early return, so callers can tell a file that could not be read from
// an empty one; fileSize is set even when the file is too short.
Wav readWav(const QString &path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    wav.fileSize = bytes.size();
    if (bytes.size() < 44)
        return wav;
    const char *h = bytes.constData();
    // Offsets follow the canonical layout: "RIFF" at 0, "WAVE" at 8, "fmt " at 12, format fields
    // from 20 to 35, "data" and its size at 36 and 40.
    wav.riff = bytes.mid(0, 4);
    wav.riffSize = qFromLittleEndian<quint32>(h + 4);
    wav.wave = bytes.mid(8, 4);
    wav.fmt = bytes.mid(12, 4);
    wav.formatSize = qFromLittleEndian<quint32>(h + 16);
    wav.audioFormat = qFromLittleEndian<quint16>(h + 20);
    wav.channels = qFromLittleEndian<quint16>(h + 22);
    wav.sampleRate = qFromLittleEndian<quint32>(h + 24);
    wav.byteRate = qFromLittleEndian<quint32>(h + 28);
    wav.blockAlign = qFromLittleEndian<quint16>(h + 32);
    wav.bitsPerSample = qFromLittleEndian<quint16>(h + 34);
    wav.data = bytes.mid(36, 4);
    wav.dataSize = qFromLittleEndian<quint32>(h + 40);
    // A decoder's file may carry other chunks first: take the samples after
    // the last "data" identifier's size field.
    const int dataAt = bytes.lastIndexOf("data");
    // With no extra chunks, "data" is found at 36 and the samples start at 44; frames of 4 bytes
    // each assume 16-bit stereo, and a trailing partial frame is dropped (52 bytes give 2 frames).
    const qint64 first = dataAt >= 0 ? dataAt + 8 : 44;
    const qint64 frames = (bytes.size() - first) / 4;
    wav.left.resize(int(frames));
    wav.right.resize(int(frames));
    for (qint64 i = 0; i < frames; ++i) {
        wav.left[int(i)] = qFromLittleEndian<qint16>(h + first + 4 * i);
        wav.right[int(i)] = qFromLittleEndian<qint16>(h + first + 4 * i + 2);
    }
    wav.read = true;
    return wav;
}

// Returns empty both on a non-zero exit and when soxi has not finished within 30 seconds.
QString soxi(const QString &option, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("soxi"), {option, path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

Wav decodeMp3(const QString &mp3Path)
{
    const QString decoded = mp3Path + QStringLiteral(".decoded.wav");
    QProcess process;
    process.start(QStringLiteral("lame"),
                  {QStringLiteral("--quiet"), QStringLiteral("--decode"), mp3Path, decoded});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return Wav();
    const Wav wav = readWav(decoded);
    // The decoded WAV is removed only after it has been read in full.
    QFile::remove(decoded);
    return wav;
}

double pitch(const QVector<qint16> &samples, int sampleRate)
{
    return ToneAnalysis::pitch(samples, sampleRate, 0, samples.size());
}

bool writeEncoderScript(const QString &dir, const QByteArray &body)
{
    QFile script(dir + QStringLiteral("/lame"));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The body is placed after a shell line and closed with a newline.
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// The old directory and PATH are taken in the initializer list, before the body changes them, so
// the destructor can put them back.
ProgramSurroundings::ProgramSurroundings(const QString &workingDirectory, const QString &searchPath)
    : previousDirectory(QDir::currentPath()), previousPath(qgetenv("PATH"))
{
    // mkpath creates the working directory first, because setCurrent fails on a folder that does
    // not exist.
    QDir().mkpath(workingDirectory);
    QDir::setCurrent(workingDirectory);
    qputenv("PATH", QFile::encodeName(searchPath));
}

ProgramSurroundings::~ProgramSurroundings()
{
    QDir::setCurrent(previousDirectory);
    qputenv("PATH", previousPath);
}

} // namespace ExportFixture
