#include "LibraryPdfDocument.h"

#include <QSqlError>

QString LibraryPdfDocument::therapyBlock(const LibraryPdfTherapy &t)
{
    QString block;
    block += QStringLiteral("<i><b><font color='#1280e6'>") + t.listed.ItemCode.toHtmlEscaped() +
             QStringLiteral("</font></b></i>");
    block += QStringLiteral(" - <b>") + t.listed.ScientificName.toHtmlEscaped() +
             QStringLiteral("</b> [ ") + t.listed.TotalTime.toHtmlEscaped() + QStringLiteral(" ]");
    block += QStringLiteral("<br><font size = '10px'><b>") + t.listed.CommonName.toHtmlEscaped() +
             QStringLiteral("</b></font><br>");
    block += QStringLiteral("<font size = '10px'>") + t.description.toHtmlEscaped() +
             QStringLiteral("</font><br>");
    for (const QString &frequency : t.frequencies)
        block += frequency.toHtmlEscaped() + QLatin1Char(' ');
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

    const qint64 docId = t.listed.DOCID.toLongLong();
    description.bindValue(0, docId);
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

    t.description = text;
    t.frequencies = steps;
    return true;
}
