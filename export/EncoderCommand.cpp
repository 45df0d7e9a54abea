/*
 * Builds the MP3 encoder's argument list from the export settings, and picks frame counts and
 * times out of one chunk of the encoder's standard error. The two functions share no state.
 */
#include "EncoderCommand.h"

#include "ExportSettings.h"

#include <QRegularExpression>

namespace EncoderCommand {

QStringList arguments(const ExportSettings &settings, const QString &wavPath,
                      const QString &mp3Path)
{
    // Progress once a second: the dialog's bar and time labels follow it.
    QStringList args{QStringLiteral("--disptime"), QStringLiteral("1")};
#ifdef Q_OS_WIN
    // Only the Windows build of the encoder knows process priorities.
    args << QStringLiteral("--priority") << QStringLiteral("3");
#endif
    if (settings.found)
        args << settings.encoderSwitch;
    // A bit rate such as "abc" or "192.5" fails toInt, and "0" or "-5" parse but are not positive;
    // in each case -b is left out.
    bool wholeNumber = false;
    const int kbps = settings.encoderKbps.toInt(&wholeNumber, 10);
    if (wholeNumber && kbps > 0)
        args << QStringLiteral("-b") << QString::number(kbps);
    args << QStringLiteral("-V") << QStringLiteral("0") << QStringLiteral("-k")
         << QStringLiteral("-q") << QStringLiteral("0") << wavPath << mp3Path;
    return args;
}

Progress parseProgress(const QByteArray &chunk)
{
    Progress progress;
    // Only the text before the first NUL is decoded, so any bytes after it in the chunk are
    // dropped.
    const int nul = chunk.indexOf('\0');
    const QString text = QString::fromUtf8(nul < 0 ? chunk : chunk.left(nul));
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]"));
    const QStringList pieces = text.split(lineBreaks, Qt::KeepEmptyParts);
    // Piece 0 is the text before the first CR or LF, and piece 1 the line after it. With no line
    // break, or an empty second piece, every value stays unset.
    if (pieces.size() < 2 || pieces.at(1).isEmpty())
        return progress;

    static const QRegularExpression space(QStringLiteral("\\s"));
    const QStringList tokens = pieces.at(1).split(space, Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return progress;

    // For "12/340 (4%)| 0:01/ 0:05| ..." the tokens are "12/340", "(4%)|", "0:01/" and "0:05|",
    // giving current "12", maximum "340", elapsed "0:01" and total "0:05" once the bar is removed.
    const QStringList frames = tokens.at(0).split(QLatin1Char('/'));
    if (frames.size() > 1) {
        progress.current = frames.at(0);
        progress.maximum = frames.at(1);
    }
    if (tokens.size() > 2) {
        const QStringList elapsed = tokens.at(2).split(QLatin1Char('/'));
        if (elapsed.size() > 1) {
            progress.elapsed = elapsed.at(0);
            // The total is read only after the elapsed time was found.
            if (tokens.size() > 3)
                progress.total = QString(tokens.at(3)).remove(QLatin1Char('|'));
        }
    }
    return progress;
}

} // namespace EncoderCommand
