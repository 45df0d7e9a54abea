#pragma once

#include "LibraryDatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One row of the library view's therapy list: the Medical columns it shows.
struct TherapyListRow
{
    QString DOCID;
    QString ItemCode;
    QString ScientificName;
    QString CommonName;
    QString TotalTime;
};

// What the library view shows for the selected therapy.
struct TherapyDetails
{
    bool found = false; // whether a Medical row has the id
    QString Description;
    QVector<LibraryDatabase::Step> steps; // in playing order
};

// Reading the library for the main window's library view. Each call runs on a
// library the caller has opened and leaves it open; a failed statement gives
// no rows.
namespace TherapyList {

// Every therapy in item-code order, as the database orders the text.
QVector<TherapyListRow> readAll(QSqlDatabase &db);

// The description and the steps of the therapy whose DOCID is docId.
TherapyDetails readDetails(QSqlDatabase &db, const QString &docId);

} // namespace TherapyList
