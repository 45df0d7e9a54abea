/*
 * Builds the HTML that the library PDF is printed from, and reads each therapy's details from the
 * library file. therapyBlock turns one LibraryPdfTherapy into a fragment and passes every stored
 * value through typed(), so markup characters and white space print literally; wrap puts the logo
 * and headings around the joined fragments. LibraryDetailReader prepares its two DOCID-bound
 * queries once, on a connection of its own, and read() reuses them for each therapy.
 */
#include "LibraryPdfDocument.h"

#include <QSqlError>

namespace {

// A value as rich text that prints as typed: markup characters escaped, and,
// since rich text folds white space, each line break made a <br> and every
// space after another one (or at a line's start) a no-break space.
QString typed(const QString &value)
{
    QString html;
    html.reserve(value.size() + value.size() / 4);
    // Starting true makes a leading space a no-break space; "a  b" traces to "a &nbsp;b", since
    // the first space follows 'a' and stays plain while the second follows a space.
    bool keepNextSpace = true; // a line's first space would be dropped too
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool space = c == QLatin1Char(' ');
        // A \r\n pair gives one <br>: the skip also leaves keepNextSpace untouched, and the \n
        // then sets it. A lone \r still breaks.
        if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
            continue; // the \n that follows makes the break
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            html += QLatin1String("<br>");
        else if (space)
            html += keepNextSpace ? QLatin1String("&nbsp;") : QLatin1String(" ");
        else if (c == QLatin1Char('<'))
            html += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            html += QLatin1String("&gt;");
        else if (c == QLatin1Char('&'))
            html += QLatin1String("&amp;");
        else if (c == QLatin1Char('"'))
            html += QLatin1String("&quot;");
        else
            html += c;
        // After any break this is true, so the next line's leading space survives.
        keepNextSpace = space || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    }
    return html;
}

} // namespace

QString LibraryPdfDocument::therapyBlock(const LibraryPdfTherapy &t)
{
    QString block;
    block += QStringLiteral("<i><b><font color='#1280e6'>") + typed(t.listed.ItemCode) +
             QStringLiteral("</font></b></i>");
    block += QStringLiteral(" - <b>") + typed(t.listed.ScientificName) + QStringLiteral("</b> [ ") +
             typed(t.listed.TotalTime) + QStringLiteral(" ]");
    block += QStringLiteral("<br><font size = '10px'><b>") + typed(t.listed.CommonName) +
             QStringLiteral("</b></font><br>");
    // A stored description that looks like markup is escaped here and prints as typed.
    block += QStringLiteral("<font size = '10px'>") + typed(t.description) +
             QStringLiteral("</font><br>");
    // Frequencies keep the order read, each followed by one space, all in one run that the page
    // may wrap.
    for (const QString &frequency : t.frequencies)
        block += typed(frequency) + QLatin1Char(' ');
    block += QStringLiteral("<br><br>");
    return block;
}

QString LibraryPdfDocument::wrap(const QString &blocks)
{
    return QStringLiteral("<center><img src='qrc:/assets/Zelvan.png' width='80' "
                          "height='80'></img></center><font face='Segoe UI'><h1 "
                          "align=center>Zelvan DOZU</h1><h3 align=center>Frequency Reference "
                          "List</h3><hr><p align=justify>") +
           blocks + QStringLiteral("<br></p></font>");
}

// The queries come from db.query() so they run on the "LibraryPdfDetails" connection. Any failure
// records error and returns with prepared false, and then read() refuses every therapy.
LibraryDetailReader::LibraryDetailReader(const QString &libraryPath)
    : db(libraryPath, Database::ExistingFile, QStringLiteral("LibraryPdfDetails")),
      description(db.query()), frequencies(db.query())
{
    if (!db.isOpen()) {
        error = db.lastError();
        return;
    }
    if (!description.prepare(QStringLiteral("SELECT Description FROM Medical WHERE DOCID = ?"))) {
        error = description.lastError().text();
        return;
    }
    if (!frequencies.prepare(QStringLiteral("SELECT Frequancy FROM RifeSeq WHERE DOCID = ?"))) {
        error = frequencies.lastError().text();
        return;
    }
    prepared = true;
}

bool LibraryDetailReader::read(LibraryPdfTherapy &t)
{
    t.description.clear();
    t.frequencies.clear();
    if (!prepared)
        return false;

    // A DOCID that is not a number becomes 0 and is looked up as 0.
    const qint64 docId = t.listed.DOCID.toLongLong();
    description.bindValue(0, docId);
    // A failed exec reports the driver's text, and no row reports the DOCID; only the first row's
    // description is taken. finish() frees the statement for the next therapy.
    if (!description.exec() || !description.next()) {
        error = description.lastError().isValid()
                    ? description.lastError().text()
                    : QStringLiteral("No therapy with DOCID %1.").arg(docId);
        description.finish();
        return false;
    }
    const QString text = description.value(0).toString();
    description.finish();

    QStringList steps;
    frequencies.bindValue(0, docId);
    if (!frequencies.exec()) {
        error = frequencies.lastError().text();
        return false;
    }
    while (frequencies.next())
        steps.append(frequencies.value(0).toString());
    frequencies.finish();

    // Set only after both queries succeed, so a failure leaves the fields cleared at the start of
    // read().
    t.description = text;
    t.frequencies = steps;
    return true;
}
