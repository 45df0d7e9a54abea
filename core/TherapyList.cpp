/*
 * Reads the library's Medical and RifeSeq tables with forward-only queries. readAll lists every
 * Medical row, and readDetails fetches one row's description and then that therapy's steps.
 */
#include "TherapyList.h"

#include "Database.h"

#include <QSqlQuery>

namespace TherapyList {

QVector<TherapyListRow> readAll(QSqlDatabase &db)
{
    QVector<TherapyListRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT * FROM Medical ORDER BY ItemCode ASC")))
        return rows;
    // By position: DOCID, ItemCode, ScientificName, CommonName, Description,
    // TotalTime. The description is read only for the selected therapy.
    while (q.next()) {
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(5).toString()});
    }
    return rows;
}

TherapyDetails readDetails(QSqlDatabase &db, const QString &docId)
{
    TherapyDetails details;
    QSqlQuery medical(db);
    medical.setForwardOnly(true);
    // When no Medical row matches, found stays false and every field stays empty.
    if (!Database::exec(medical, QStringLiteral("SELECT * FROM Medical WHERE DOCID = ?"),
                        {docId}) ||
        !medical.next())
        return details;
    details.found = true;
    details.Description = medical.value(4).toString();
    // The stored DOCID of the matched row, not the argument, keys the step query.
    const QString key = medical.value(0).toString();
    // Releases the first query's result before the second statement runs on the same connection.
    medical.finish();

    QSqlQuery steps(db);
    steps.setForwardOnly(true);
    // Steps come back in rowid order.
    if (!Database::exec(steps,
                        QStringLiteral("SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ? "
                                       "ORDER BY rowid ASC"),
                        {key}))
        return details;
    while (steps.next())
        details.steps.append({steps.value(0).toString(), steps.value(1).toLongLong()});
    return details;
}

} // namespace TherapyList
