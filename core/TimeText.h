#pragma once

#include <QString>
#include <QtGlobal>

// Time texts "hh:mm:ss" of millisecond counts, the one conversion the whole
// program shows. Counts are 64-bit: a queue of long steps or a library text
// with a huge hour count must neither wrap nor overflow.

// Hours = ms / 3600000 (not capped), minutes and seconds below them, each
// zero-filled to at least two digits, joined by ":" ("00:00:00" for 0);
// milliseconds below a second are dropped. Division truncates toward zero, so
// a negative count shows parts with their own minus sign (-1500 gives
// "00:00:-1").
QString msToTime(qint64 msecs);

// Reads "h:m:s" the way a "%d:%d:%d" scan does: white space before a number, a
// sign and leading zeros are accepted, reading stops at the first character
// that does not fit, and the parts not read count as 0 ("12" is 12 hours).
// Each part and the result saturate at the 64-bit limits.
qint64 timeTextToMs(const QString &text);

// The queue dialog's running total: adds the milliseconds of timeText, or
// subtracts them when operation is exactly "subtract". Saturates.
qint64 TimeToMS(qint64 total, const QString &timeText, const QString &operation);

// Sums that must not wrap.
qint64 saturatingAdd(qint64 a, qint64 b);

// For the places that hold an int (progress bar ranges, signed 32-bit totals).
int clampToInt(qint64 value);
