/*
 * Builds an sfnt font file in memory from a face's tables, with a newly written name table in
 * place of the face's own. fontFile gathers the tables that are present and writes the 12-byte
 * header and one 16-byte directory entry per table. It then appends each table padded to four
 * bytes and finally patches head's checksum adjustment over the finished file.
 */
#include "RenamedFace.h"

#include <QRawFont>
#include <QVector>
#include <QtEndian>

#include <iterator>

namespace {

// The tables a face needs to be drawn, hinted and shaped as the original.
const char *const TableTags[] = {"CFF ", "GDEF", "GPOS", "GSUB", "OS/2", "cmap", "cvt ",
                                 "fpgm", "gasp", "glyf", "head", "hhea", "hmtx", "kern",
                                 "loca", "maxp", "name", "post", "prep", "vhea", "vmtx"};

// Font files store every number big-endian, whatever the machine's own byte order.
void append16(QByteArray &bytes, quint16 value)
{
    char big[2];
    qToBigEndian(value, big);
    bytes.append(big, 2);
}

void append32(QByteArray &bytes, quint32 value)
{
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
}

void padToFour(QByteArray &bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
}

// Takes the bytes by value so that padding leaves the caller's table alone; big-endian 32-bit
// words are summed, wrapping on overflow (5 bytes are padded to 8 and summed as two words).
quint32 checksum(QByteArray bytes)
{
    padToFour(bytes);
    quint32 sum = 0;
    for (int i = 0; i < bytes.size(); i += 4)
        sum += qFromBigEndian<quint32>(bytes.constData() + i);
    return sum;
}

// A name table (format 0) of Windows English names: family, style, full name
// and PostScript name.
QByteArray nameTable(const QString &family, const QString &style)
{
    const QString full = family + QLatin1Char(' ') + style;
    QString postScript = family + QLatin1Char('-') + style;
    // Spaces go: family "My Sans" with style "Bold" gives "MySans-Bold".
    postScript.remove(QLatin1Char(' '));
    const struct
    {
        quint16 id;
        QString text;
    } names[] = {{1, family}, {2, style}, {4, full}, {6, postScript}};
    const quint16 count = std::size(names);

    QByteArray records;
    QByteArray strings;
    for (const auto &name : names) {
        QByteArray utf16;
        for (const QChar c : name.text)
            append16(utf16, c.unicode());
        append16(records, 3);     // Windows
        append16(records, 1);     // Unicode BMP
        append16(records, 0x409); // English
        append16(records, name.id);
        append16(records, quint16(utf16.size()));
        append16(records, quint16(strings.size()));
        strings += utf16;
    }
    QByteArray table;
    append16(table, 0);
    append16(table, count);
    // The header is 6 bytes (format, count, string offset) and each record 12, so with the 4 names
    // the strings start at byte 54.
    append16(table, quint16(6 + 12 * count));
    return table + records + strings;
}

} // namespace

namespace RenamedFace {

QByteArray fontFile(const QRawFont &face, const QString &family)
{
    struct Table
    {
        QByteArray tag;
        QByteArray data;
    };
    QVector<Table> tables;
    bool cff = false;
    for (const char *tag : TableTags) {
        QByteArray data = face.fontTable(tag);
        if (data.isEmpty())
            continue;
        if (qstrcmp(tag, "name") == 0)
            data = nameTable(family, face.styleName());
        cff = cff || qstrcmp(tag, "CFF ") == 0;
        tables.append({QByteArray(tag, 4), data});
    }
    if (tables.isEmpty())
        return QByteArray();

    // The table directory, its entries sorted by tag as TableTags are.
    const quint16 count = quint16(tables.size());
    quint16 log2 = 0;
    // log2 ends as the exponent of the largest power of two not above count: 21 tables give 4, a
    // search range of 256 and a range shift of 21*16-256 = 80.
    while ((2u << log2) <= count)
        ++log2;
    const quint16 searchRange = quint16(16u << log2);
    QByteArray file;
    append32(file, cff ? 0x4F54544F /* OTTO */ : 0x00010000);
    append16(file, count);
    append16(file, searchRange);
    append16(file, log2);
    append16(file, quint16(count * 16 - searchRange));

    QByteArray body;
    // Tables start after the 12-byte header and 16 directory bytes per table.
    quint32 offset = 12 + 16 * count;
    int adjustmentAt = -1;
    for (Table &table : tables) {
        if (table.tag == "head" && table.data.size() >= 12) {
            // The whole file's checksum goes here once the file is complete.
            qToBigEndian<quint32>(0, table.data.data() + 8);
            // The field's place in the finished file: the table's own offset plus 8.
            adjustmentAt = int(offset) + 8;
        }
        file += table.tag;
        append32(file, checksum(table.data));
        append32(file, offset);
        append32(file, quint32(table.data.size()));
        body += table.data;
        padToFour(body);
        offset = quint32(12 + 16 * count + body.size());
    }
    file += body;
    if (adjustmentAt >= 0)
        qToBigEndian<quint32>(0xB1B0AFBA - checksum(file), file.data() + adjustmentAt);
    return file;
}

} // namespace RenamedFace
