/*
 * Builds test fixtures in the program folder: a client database and a library. Each is made fresh
 * by deleting any earlier file and creating the schema with the program's own code, and rows are
 * then added one per call. Every function opens its own Database, local to the call, under the
 * connection name Connection. Calls after the create call that made the file therefore need no
 * shared handle, and each call sees the rows added by earlier calls.
 */
#include "ViewData.h"

#include "ClientDatabase.h"
#include "Database.h"
#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

const QString Connection = QStringLiteral("view-data");

} // namespace

namespace ViewData {

Client named(const QString &firstName, const QString &lastName)
{
    Client c;
    c.FirstName = firstName;
    c.LastName = lastName;
    return c;
}

bool createClientDatabase()
{
    // The folder is made first because CreateFile opens a file inside it. The earlier file is
    // removed so the schema goes into a new database rather than onto old tables.
    QDir().mkpath(ProgramFolder::path());
    QFile::remove(ProgramFolder::clientDatabasePath());
    Database db(ProgramFolder::clientDatabasePath(), Database::CreateFile, Connection);
    return db.isOpen() && ClientDatabase::createSchema(db.handle());
}

bool addClient(int id, const Client &c)
{
    // Opened as ExistingFile, so createClientDatabase is expected to have made the file.
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    // Thirteen placeholders, bound in column order: the id, then the struct's fields in
    // declaration order. An empty avatar binds a null byte-array variant rather than an empty
    // array, so the column holds NULL.
    return db.exec(QStringLiteral("INSERT INTO Clients VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?)"),
                   {id, c.FirstName, c.LastName, c.Gender, c.Birthday, c.BornCity, c.CurrentCity,
                    c.Country, c.ContactNo, c.Information,
                    c.Avatar.isEmpty() ? QVariant(QVariant::ByteArray) : QVariant(c.Avatar),
                    c.Rating, c.ClientTherapyName});
}

bool removeClient(int id)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    return db.exec(QStringLiteral("DELETE FROM Clients WHERE ClientID = ?"), {id});
}

bool createAppointmentsTable()
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    return db.exec(QLatin1String(ClientDatabase::CreateAppointmentsSql));
}

bool addAppointment(int clientId, const QString &day, const QString &month, const QString &year,
                    const QString &start, const QString &stop)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, Connection);
    // TimeStamp comes from SQL's CURRENT_TIMESTAMP, so only six values are bound. The Appointments
    // table must already exist, as createAppointmentsTable makes it.
    return db.exec(QStringLiteral("INSERT INTO Appointments (ClientID, Day, Month, Year, "
                                  "TimeStart, TimeStop, TimeStamp) VALUES (?, ?, ?, ?, ?, ?, "
                                  "CURRENT_TIMESTAMP)"),
                   {clientId, day, month, year, start, stop});
}

QByteArray photo(const QColor &colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved as JPEG at quality 95 into the in-memory buffer; if the save fails, bytes stays empty.
    image.save(&buffer, "JPG", 95);
    return bytes;
}

bool createLibrary(const QVector<LibraryDatabase::Therapy> &therapies)
{
    QDir().mkpath(ProgramFolder::path());
    QFile::remove(ProgramFolder::libraryPath());
    Database db(ProgramFolder::libraryPath(), Database::CreateFile, Connection);
    if (!db.isOpen() || !LibraryDatabase::createSchema(db.handle()))
        return false;
    LibraryDatabase::Writer writer(db.handle());
    for (const LibraryDatabase::Therapy &t : therapies) {
        // A negative result from insert ends the call with false, and the therapies inserted
        // before it stay in the file. DOCIDs follow the order of the vector.
        if (writer.insert(t) < 0)
            return false;
    }
    return true;
}

LibraryDatabase::Therapy therapy(const QString &itemCode, const QString &scientificName,
                                 const QString &commonName, const QString &description,
                                 const QVector<LibraryDatabase::Step> &steps)
{
    LibraryDatabase::Therapy t;
    t.ItemCode = itemCode;
    t.ScientificName = scientificName;
    t.CommonName = commonName;
    t.Description = description;
    t.steps = steps;
    return t;
}

} // namespace ViewData
