#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Small real databases in the temporary program folder, made with the
// program's own table statements, and plain reads of what ended up in them.
// Every call uses a connection of its own and closes it again, so the code
// under test always finds the default connection free.
namespace LibraryFixture {

struct Step
{
    QString frequency;
    qint64 runTime = 0;
};

struct Therapy
{
    QString ItemCode;
    QString ScientificName;
    QString CommonName;
    QString Description;
    QVector<Step> steps;
    QString TotalTime; // empty: the sum of the steps
};

// Writes iX.zvdb with the therapies in order; returns their DOCIDs as text.
QStringList makeLibrary(const QVector<Therapy> &therapies);

struct Client
{
    QString FirstName;
    QString LastName;
    QString ClientTherapyName;
    QStringList queue; // TherapyID texts
};

// Writes clients.zvdb; returns the ClientIDs as text.
QStringList makeClients(const QVector<Client> &clients);

// Runs statements on a database file (for triggers that make a save fail).
bool run(const QString &path, const QStringList &statements);

// A trigger that aborts the nth insert into table (1 = the first) from now on.
QStringList abortNthInsert(const QString &table, int n);

// Every Medical row, each as its six texts by position, ordered by DOCID.
QVector<QStringList> medicalRows();
// The steps of one therapy as "Frequancy:RunTime" texts in stored order.
QStringList steps(const QString &docId);
// Every RifeSeq row as "DOCID/Frequancy:RunTime", in stored order.
QStringList allSteps();
// A client's stored title (null for NULL) and queue in stored order.
QString title(const QString &clientId);
QStringList queue(const QString &clientId);
// Every queue row as "ClientID/TherapyID", in stored order.
QStringList allQueueRows();

// Writes Settings.ini with the given "key=value" lines under [Settings].
void writeSettings(const QStringList &lines);

} // namespace LibraryFixture
