#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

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

    // A record of the id and the names only, as lists that pick a client and
    // the export folders go by.
    static ClientRecord named(const QString &id, const QString &first, const QString &last)
    {
        ClientRecord c;
        c.ClientID = id;
        c.FirstName = first;
        c.LastName = last;
        return c;
    }

    // "FirstName LastName", as lists, dialogs and the side bar name a client.
    QString displayName() const { return FirstName + QLatin1Char(' ') + LastName; }
};

// The client register's statements: reading it for the main window's client
// table and side bar, and the client dialog's and client actions' writes.
// Each call runs on a database the caller has opened and leaves it open; a
// write that fails reports the database's reason in *error.
namespace ClientRegister {

// Every client in first-name order, as the database orders the text (a name
// that begins with a small letter comes after every capital). A failed
// statement gives no rows.
QVector<ClientRecord> readAll(QSqlDatabase &db);

// The client whose ClientID is clientId; a record of empty values when there
// is none (deleted elsewhere) or the statement fails.
ClientRecord read(QSqlDatabase &db, const QString &clientId);

// Every client in ClientID order as records of the id and names only (no
// photographs read), for lists that pick a client. *ok, when given, says
// whether the statement worked (no rows then).
QVector<ClientRecord> readNames(QSqlDatabase &db, bool *ok = nullptr);

// The client whose ClientID is clientId; nothing when there is no such row or
// the statement fails (*error says which).
std::optional<ClientRecord> find(QSqlDatabase &db, const QString &clientId,
                                 QString *error = nullptr);

// Adds a client from the record's eleven columns FirstName to Rating (its
// ClientID and ClientTherapyName are ignored: the database gives the id and
// the new client has no queue title). Returns the new ClientID, or an empty
// text when the statement failed.
QString add(QSqlDatabase &db, const ClientRecord &client, QString *error = nullptr);

// Writes the same eleven columns into the row of clientId. A row that is no
// longer there counts as a failure.
bool update(QSqlDatabase &db, const QString &clientId, const ClientRecord &client,
            QString *error = nullptr);

// Deletes the client's queue rows, its appointments (when the scheduler has
// made that table) and its Clients row, all or nothing.
bool remove(QSqlDatabase &db, const QString &clientId, QString *error = nullptr);

// Sets the client's queue title to "None" and deletes its queue rows, all or
// nothing.
bool clearQueue(QSqlDatabase &db, const QString &clientId, QString *error = nullptr);

// Empties the register: every queue row, every appointment and every client,
// and sets the three tables' counters back to 0 so that the next client is
// number 1. One transaction: either all of it happens or nothing does. A
// register that has no Appointments table yet is emptied all the same.
// Returns false with the database's reason in `error` on failure.
bool reset(QSqlDatabase &db, QString *error);

} // namespace ClientRegister
