#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>

// The therapy library "iX.zvdb". The program itself never creates these
// tables: the library ships as a file. The statements serve the build step
// that makes the shipped file, the synthetic data generator and tests.
//
// Medical, by position: DOCID, ItemCode, ScientificName, CommonName,
// Description, TotalTime (an hh:mm:ss time text).
// RifeSeq: a key of its own (named by no reader), DOCID, Frequancy (hertz as
// text, "." as separator, kept exactly as typed), RunTime (milliseconds).
// A therapy's steps are its RifeSeq rows in insertion order; the index on
// DOCID keeps them in that order, since it orders equal DOCIDs by row key.
namespace LibraryDatabase {

extern const char *const CreateMedicalSql;
extern const char *const CreateRifeSeqSql;
extern const char *const CreateRifeSeqIndexSql;

// Creates both tables and the index on an open, empty database. Returns
// whether every statement succeeded.
bool createSchema(QSqlDatabase &db);

struct Step
{
    QString Frequancy;  // as typed
    qint64 RunTime = 0; // milliseconds
};

struct Therapy
{
    QString ItemCode;
    QString ScientificName;
    QString CommonName;
    QString Description;
    QVector<Step> steps;

    // The sum of the run times as an hh:mm:ss text.
    QString totalTime() const;
};

// Inserts whole therapies into an open library: the Medical row, then its
// steps in order. The statements are prepared once, so a caller inserting
// thousands inside one transaction pays for them once.
class Writer
{
public:
    explicit Writer(QSqlDatabase &db);

    // Returns the DOCID the database assigned, or -1 (see lastError()).
    qint64 insert(const Therapy &therapy);
    QString lastError() const { return error; }

private:
    QSqlQuery medical;
    QSqlQuery steps;
    QString error;
};

} // namespace LibraryDatabase
