#include "WavPcmFile.h"

#include "NewFile.h"

#include <QDebug>
#include <QtEndian>

namespace {

void putLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

bool writeLe32At(QFile &file, qint64 offset, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return file.seek(offset) && file.write(bytes, 4) == 4;
}

} // namespace

WavPcmFile::WavPcmFile(const QString &name, int channels, int sampleRate, int bitsPerSample,
                       QObject *parent)
    : QFile(name, parent), channelCount(channels), rate(sampleRate), bits(bitsPerSample)
{
}

// A file still open here gets its sizes, so it never claims samples it
// lacks.
WavPcmFile::~WavPcmFile()
{
    if (isOpen())
        finish();
}

QByteArray WavPcmFile::header(int channels, int sampleRate, int bitsPerSample, quint32 dataSize)
{
    // A rate below 0 cannot be stored; it stands for no samples at all.
    const quint32 storedRate = quint32(qMax(0, sampleRate));
    const quint32 blockAlign = quint32(channels * bitsPerSample / 8);
    QByteArray out;
    out.reserve(HeaderSize);
    out.append("RIFF", 4);
    putLe32(out, dataSize + 36u);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, quint16(channels));
    putLe32(out, storedRate);
    putLe32(out, quint32(quint64(storedRate) * blockAlign));
    putLe16(out, quint16(blockAlign));
    putLe16(out, quint16(bitsPerSample));
    out.append("data", 4);
    putLe32(out, dataSize);
    return out;
}

bool WavPcmFile::open()
{
    qDebug() << "We Have WAV Support... Continue On";
    // A new file, never one reached through a link left at its name; an
    // earlier file of that name is unlinked rather than emptied.
    // Unbuffered: the samples come in large blocks that need no second copy.
    if (!NewFile::replace(*this, QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    return writeHeader();
}

bool WavPcmFile::writeHeader()
{
    qDebug() << "Writing WAVE File Header";
    // Both sizes 0 until the file is closed: a file left unfinished says it
    // holds nothing rather than something it does not hold.
    QByteArray bytes = header(channelCount, rate, bits, 0);
    bytes.replace(4, 4, QByteArray(4, '\0'));
    const bool written = write(bytes) == bytes.size();
    qDebug() << "Done Writing Header";
    return written;
}

bool WavPcmFile::writeSizes()
{
    if (!isOpen())
        return false;
    const qint64 length = size();
    bool written = length >= HeaderSize && length <= MaxFileSize;
    if (written) {
        written = writeLe32At(*this, 4, quint32(length - 8)) &&
                  writeLe32At(*this, 40, quint32(length - HeaderSize));
    }
    return flush() && written;
}

bool WavPcmFile::finish()
{
    if (!isOpen())
        return false;
    qDebug() << "Closing WAVE File";
    const bool written = writeSizes();
    QFile::close();
    qDebug() << "Done Closing File";
    return written;
}

void WavPcmFile::close()
{
    finish();
}
