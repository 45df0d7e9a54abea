/*
 * Turns the byte counts and elapsed time of one download into display texts and progress bar
 * values, using the shared KiB and MiB thresholds. rate() computes the speed that rateText() and
 * timeLeftText() then format.
 */
#include "TransferProgress.h"

#include "TimeText.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace TransferProgress {

namespace {

constexpr double KiB = 1024.0;
constexpr double MiB = 1048576.0;

} // namespace

QString TransferSize(qint64 bytes)
{
    // For example, 524288 bytes gives "512.0 KB" and 1048576 gives "1.0 MB".
    if (bytes < qint64(MiB))
        return QString::number(double(bytes) / KiB, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / MiB, 'f', 1) + QStringLiteral(" MB");
}

QString bytesText(qint64 received, qint64 total)
{
    const QString whole = total > 0 ? TransferSize(total)
                                    : QCoreApplication::translate("DownloadDBUpdate", "unknown");
    return TransferSize(received) + QStringLiteral(" / ") + whole;
}

QString percentText(qint64 received, qint64 total)
{
    if (total <= 0)
        return QString();
    // For example, 1234 of 10000 gives "12.34 %".
    return QString::number(double(received) / double(total) * 100.0, 'f', 2) + QStringLiteral(" %");
}

double rate(qint64 received, qint64 elapsedMs)
{
    // This also keeps the division below from dividing by zero.
    if (elapsedMs <= 0 || received <= 0)
        return 0.0;
    return double(received) * 1000.0 / double(elapsedMs);
}

QString rateText(double bytesPerSecond)
{
    double shown = bytesPerSecond;
    const char *unit = "bytes/sec";
    if (bytesPerSecond >= MiB) {
        shown = bytesPerSecond / MiB;
        unit = "MB/s";
    } else if (bytesPerSecond >= KiB) {
        shown = bytesPerSecond / KiB;
        unit = "kb/s";
    }
    return QStringLiteral("%1 %2").arg(shown, 2, 'f', 2).arg(QLatin1String(unit));
}

QString timeLeftText(qint64 received, qint64 total, double bytesPerSecond)
{
    if (total <= 0 || !(bytesPerSecond > 0.0))
        return QStringLiteral("--:--:--");
    const qint64 rest = qMax<qint64>(0, total - received);
    const double ms = std::floor(double(rest) * 1000.0 / bytesPerSecond);
    // A very small rate can give more milliseconds than a qint64 holds, so the value is capped
    // before the conversion.
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    return msToTime(ms < limit ? qint64(ms) : qint64(limit));
}

Bar bar(qint64 received, qint64 total)
{
    if (total <= 0)
        return Bar();
    qint64 maximum = total;
    qint64 value = qBound<qint64>(0, received, total);
    // Halving both keeps their ratio: a 3221225472-byte total is halved once, to 1610612736, and
    // then fits.
    while (maximum > std::numeric_limits<int>::max()) {
        maximum >>= 1;
        value >>= 1;
    }
    return Bar{int(maximum), int(value)};
}

} // namespace TransferProgress
