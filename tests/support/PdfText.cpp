/*
 * These functions run pdftotext as a child process and return its output as text. of() takes the
 * plain text. laidOut() asks for word boxes, gathers the words of each page and groups them into
 * lines with linesOf(). It then rebuilds each line's spacing by dividing every gap by that line's
 * narrowest gap.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace PdfText {

namespace {

// Returns empty if the process does not finish within 60 s, crashes or exits with a nonzero code.
QByteArray pdftotext(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

struct Word
{
    double left;
    double right;
    double top;
    double bottom;
    QString text;
};

// A page's words grouped into lines, top to bottom and left to right: words
// whose middles lie within the line's height share it.
QVector<QVector<Word>> linesOf(QVector<Word> words)
{
    const auto middle = [](const Word &w) { return (w.top + w.bottom) / 2; };
    std::sort(words.begin(), words.end(),
              [&](const Word &a, const Word &b) { return middle(a) < middle(b); });
    QVector<QVector<Word>> lines;
    for (const Word &w : words) {
        // A word starts a new line when its middle lies below the bottom of the line's first word,
        // the one with the smallest middle. For example, with a first word spanning 10–20, a
        // middle of 18 joins the line and a middle of 21 starts a new one.
        if (lines.isEmpty() || middle(w) > lines.last().first().bottom)
            lines.append(QVector<Word>());
        lines.last().append(w);
    }
    for (QVector<Word> &line : lines)
        std::sort(line.begin(), line.end(),
                  [](const Word &a, const Word &b) { return a.left < b.left; });
    return lines;
}

} // namespace

QString of(const QString &path)
{
    // With "-" as the output file, the text comes on standard output.
    return QString::fromUtf8(pdftotext({path, QStringLiteral("-")}));
}

QString laidOut(const QString &path)
{
    // Its own grouping into lines would split a line at a wide gap.
    QVector<QVector<Word>> lines;
    QVector<Word> page;
    QXmlStreamReader xml(pdftotext({QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("page")) {
            lines += linesOf(page);
            page.clear();
        } else if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes place = xml.attributes();
            const auto at = [&place](const char *name) {
                return place.value(QLatin1String(name)).toDouble();
            };
            page.append(
                Word{at("xMin"), at("xMax"), at("yMin"), at("yMax"), xml.readElementText()});
        }
    }
    // A parse error discards everything, even pages already read.
    if (xml.hasError())
        return QString();

    // This is the leftmost start over all lines of all pages, so every line is indented from the
    // same edge.
    double pageLeft = std::numeric_limits<double>::max();
    for (const QVector<Word> &line : lines)
        if (!line.isEmpty())
            pageLeft = std::min(pageLeft, line.first().left);

    QStringList text;
    for (const QVector<Word> &line : lines) {
        double space = std::numeric_limits<double>::max();
        for (int i = 1; i < line.size(); ++i)
            space = std::min(space, line.at(i).left - line.at(i - 1).right);
        // A one-word line, or one whose words touch or overlap (space ≤ 0), gets no indent and
        // single spaces. For example, gaps of 5 and 15 give space 5, so the second gap becomes 3
        // spaces, and a line starting 20 right of pageLeft gets 4 leading spaces.
        const bool measured = line.size() > 1 && space > 0;
        QString laid;
        if (measured)
            laid += QString(qRound((line.first().left - pageLeft) / space), QLatin1Char(' '));
        for (int i = 0; i < line.size(); ++i) {
            if (i > 0) {
                const double gap = line.at(i).left - line.at(i - 1).right;
                laid += QString(measured ? std::max(1, qRound(gap / space)) : 1, QLatin1Char(' '));
            }
            laid += line.at(i).text;
        }
        text << laid;
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace PdfText
