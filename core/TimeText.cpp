/*
 * Converts between millisecond counts and "hh:mm:ss" text with 64-bit arithmetic that saturates
 * instead of wrapping. timeTextToMs scans up to three colon-separated numbers, then scales and
 * sums them through saturatingMultiply and saturatingAdd. TimeToMS applies that result to a
 * running total, msToTime formats by truncating division, and clampToInt narrows a count for
 * holders of an int.
 */
#include "TimeText.h"

#include <limits>

namespace {

constexpr qint64 MsPerHour = 3600000;
constexpr qint64 MsPerMinute = 60000;
constexpr qint64 MsPerSecond = 1000;
constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

QString twoDigits(qint64 part)
{
    // rightJustified pads but never truncates, so 123 hours stays "123" and -1 stays "-1".
    return QString::number(part).rightJustified(2, QLatin1Char('0'));
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 result;
    // On overflow the true product is negative exactly when the signs differ, so it pins to that
    // limit; 2^62 · 3600000 gives Max.
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? Min : Max;
    return result;
}

// One "%d" of a scan: skips white space, takes an optional sign and at least
// one digit. Returns false (pos unchanged) when no number stands at pos.
bool scanNumber(const QString &text, int &pos, qint64 &value)
{
    int i = pos;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const int firstDigit = i;
    qint64 magnitude = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        const int digit = text.at(i).unicode() - '0';
        // A magnitude above (Max − digit) / 10 cannot take another digit without overflow, so it
        // clamps at Max; a minus sign then gives −Max, not Min.
        magnitude = magnitude > (Max - digit) / 10 ? Max : magnitude * 10 + digit;
        ++i;
    }
    if (i == firstDigit)
        return false;
    value = negative ? -magnitude : magnitude;
    pos = i;
    return true;
}

} // namespace

QString msToTime(qint64 msecs)
{
    const qint64 hours = msecs / MsPerHour;
    const qint64 minutes = (msecs % MsPerHour) / MsPerMinute;
    const qint64 seconds = ((msecs % MsPerHour) % MsPerMinute) / MsPerSecond;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(seconds);
}

qint64 timeTextToMs(const QString &text)
{
    qint64 parts[3] = {0, 0, 0};
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            // A missing colon ends the scan, so "1:30" is 1 h 30 min and 0 s, which is 5,400,000.
            if (pos >= text.size() || text.at(pos) != QLatin1Char(':'))
                break;
            ++pos;
        }
        // A part that fails keeps its 0, and the parts already read still count.
        if (!scanNumber(text, pos, parts[i]))
            break;
    }
    qint64 total = saturatingMultiply(parts[0], MsPerHour);
    total = saturatingAdd(total, saturatingMultiply(parts[1], MsPerMinute));
    return saturatingAdd(total, saturatingMultiply(parts[2], MsPerSecond));
}

qint64 TimeToMS(qint64 total, const QString &timeText, const QString &operation)
{
    const qint64 ms = timeTextToMs(timeText);
    if (operation == QLatin1String("subtract")) {
        // -Min does not exist; total - Min is total + Max + 1.
        return ms == Min ? saturatingAdd(saturatingAdd(total, Max), 1) : saturatingAdd(total, -ms);
    }
    return saturatingAdd(total, ms);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? Max : Min;
    return result;
}

// Values beyond the int range pin to its limits; 3,000,000,000 gives 2,147,483,647.
int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}
