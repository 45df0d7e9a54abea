#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// One row of the Clients table, read by column position (the column order is
// part of the file format). Every value is text except the photograph (JPEG
// bytes) and the colour group.
struct ClientRecord
{
    QString ClientID;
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
    int Rating = 0; // colour group; a text that is not a number reads as 0
    QString ClientTherapyName;
};

// Reading the client register for the main window's client table and side
// bar. Each call runs on a database the caller has opened and leaves it open.
namespace ClientRegister {

// Every client in first-name order, as the database orders the text (a name
// that begins with a small letter comes after every capital). A failed
// statement gives no rows.
QVector<ClientRecord> readAll(QSqlDatabase &db);

// The client whose ClientID is clientId; a record of empty values when there
// is none (deleted elsewhere) or the statement fails.
ClientRecord read(QSqlDatabase &db, const QString &clientId);

// The id and names of every client in ClientID order (no photographs read),
// for lists that pick a client.
struct ClientName
{
    QString ClientID;
    QString FirstName;
    QString LastName;
};
QVector<ClientName> readNames(QSqlDatabase &db);

} // namespace ClientRegister
