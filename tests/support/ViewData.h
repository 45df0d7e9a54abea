#pragma once

#include "LibraryDatabase.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

// Client databases and libraries for tests, written with the program's own
// table statements into the program folder of the temporary home. Each
// helper opens its own connection and closes it again, so a running main
// window's default connection is never disturbed.
namespace ViewData {

struct Client
{
    QString FirstName;
    QString LastName;
    QString Gender;
    QString Birthday;
    QString BornCity;
    QString CurrentCity;
    QString Country;
    QString ContactNo;
    QString Information;
    QByteArray Avatar;
    QString Rating = QStringLiteral("0");
    QString ClientTherapyName;
};

// A client with these names and every other column empty.
Client named(const QString &firstName, const QString &lastName = QString());

// A new clients.zvdb with the program's schema (replacing any earlier file).
bool createClientDatabase();
// Inserts the client with the given id; returns whether it worked.
bool addClient(int id, const Client &client);
bool removeClient(int id);
bool createAppointmentsTable();
bool addAppointment(int clientId, const QString &day, const QString &month, const QString &year,
                    const QString &start, const QString &stop);

// A JPEG of one colour.
QByteArray photo(const QColor &colour, int width = 64, int height = 48);

// A new iX.zvdb holding these therapies in this order (DOCIDs from 1).
bool createLibrary(const QVector<LibraryDatabase::Therapy> &therapies);
LibraryDatabase::Therapy therapy(const QString &itemCode, const QString &scientificName,
                                 const QString &commonName, const QString &description,
                                 const QVector<LibraryDatabase::Step> &steps);

} // namespace ViewData
