#pragma once

#include <QString>
#include <QtGlobal>

// The texts and the bar of the installer download's progress, from the byte
// counts of the current request and the time it has run. All counts are
// 64-bit; a total of 0 or less means the server announced none.
namespace TransferProgress {

// A byte count with one decimal: "512.0 KB" below one MiB, "3.5 MB" from
// there on (also beyond a GiB).
QString TransferSize(qint64 bytes);

// "received / total" in TransferSize texts; "unknown" for the total when
// none was announced.
QString bytesText(qint64 received, qint64 total);

// "12.34 %"; empty when no total was announced.
QString percentText(qint64 received, qint64 total);

// Bytes per second so far; 0 before a millisecond has passed.
double rate(qint64 received, qint64 elapsedMs);

// The rate with two decimals, at least two characters wide, and its unit:
// below 1024 as "bytes/sec", below 1048576 in "kb/s", above in "MB/s".
QString rateText(double bytesPerSecond);

// The time the rest takes at this rate, as "hh:mm:ss"; "--:--:--" while the
// rate or the total is not known.
QString timeLeftText(qint64 received, qint64 total, double bytesPerSecond);

// The progress bar's maximum and value. Both are scaled down together until
// they fit an int (installers of 2 GiB and more); a total that is not known
// gives 0 and 0, the busy bar.
struct Bar
{
    int maximum = 0;
    int value = 0;
};
Bar bar(qint64 received, qint64 total);

} // namespace TransferProgress
