/*
 * Creates the library tables and writes therapies into them. A Writer prepares one insert per
 * table once and reuses both for each therapy. It first inserts the Medical row, then one RifeSeq
 * row per step under the DOCID that insert produced. Failures show up as createSchema's false
 * result, or as -1 from insert with the text in error.
 */
#include "LibraryDatabase.h"

#include "TimeText.h"

#include <QSqlError>
#include <QVariant>

namespace LibraryDatabase {

// AUTOINCREMENT: keys rise with every insert and are never reused, so a
// deleted therapy's DOCID can never come back in a client's queue.
const char *const CreateMedicalSql =
    "CREATE TABLE Medical (DOCID INTEGER PRIMARY KEY AUTOINCREMENT, ItemCode TEXT, "
    "ScientificName TEXT, CommonName TEXT, Description TEXT, TotalTime TEXT)";
// Frequancy is TEXT so "432.10" keeps its trailing zero.
const char *const CreateRifeSeqSql =
    "CREATE TABLE RifeSeq (SeqID INTEGER PRIMARY KEY AUTOINCREMENT, DOCID INTEGER, "
    "Frequancy TEXT, RunTime INTEGER)";
// The index serves lookups of a therapy's steps by DOCID. It must be created after RifeSeq exists,
// which the loop's order ensures.
const char *const CreateRifeSeqIndexSql = "CREATE INDEX RifeSeqByDOCID ON RifeSeq (DOCID)";

bool createSchema(QSqlDatabase &db)
{
    bool ok = true;
    for (const char *sql : {CreateMedicalSql, CreateRifeSeqSql, CreateRifeSeqIndexSql}) {
        QSqlQuery q(db);
        // exec runs before the &&, so every statement is tried even after one fails. The result is
        // false if any failed, for example when Medical already exists.
        ok = q.exec(QString::fromLatin1(sql)) && ok;
    }
    return ok;
}

QString Therapy::totalTime() const
{
    qint64 total = 0;
    // Example: steps of 60000 and 30000 sum to 90000, which is handed to msToTime. The resulting
    // text is stored as the Medical row's TotalTime.
    for (const Step &step : steps)
        total += step.RunTime;
    return msToTime(total);
}

Writer::Writer(QSqlDatabase &db) : medical(db), steps(db)
{
    medical.prepare(QStringLiteral(
        "INSERT INTO Medical (ItemCode, ScientificName, CommonName, Description, TotalTime) "
        "VALUES (:ItemCode, :ScientificName, :CommonName, :Description, :TotalTime)"));
    steps.prepare(QStringLiteral(
        "INSERT INTO RifeSeq (DOCID, Frequancy, RunTime) VALUES (:DOCID, :Frequancy, :RunTime)"));
}

qint64 Writer::insert(const Therapy &therapy)
{
    medical.bindValue(QStringLiteral(":ItemCode"), therapy.ItemCode);
    medical.bindValue(QStringLiteral(":ScientificName"), therapy.ScientificName);
    medical.bindValue(QStringLiteral(":CommonName"), therapy.CommonName);
    medical.bindValue(QStringLiteral(":Description"), therapy.Description);
    medical.bindValue(QStringLiteral(":TotalTime"), therapy.totalTime());
    if (!medical.exec()) {
        error = medical.lastError().text();
        return -1;
    }
    // The new row's DOCID links every step row written below. A failed step returns -1 with error
    // set, and the later steps are not written.
    const qint64 docId = medical.lastInsertId().toLongLong();
    for (const Step &step : therapy.steps) {
        steps.bindValue(QStringLiteral(":DOCID"), docId);
        steps.bindValue(QStringLiteral(":Frequancy"), step.Frequancy);
        steps.bindValue(QStringLiteral(":RunTime"), step.RunTime);
        if (!steps.exec()) {
            error = steps.lastError().text();
            return -1;
        }
    }
    return docId;
}

} // namespace LibraryDatabase
