/*
 * Builds test data on disk and finds widgets for the tests. Therapies are assembled from
 * "frequency:milliseconds" strings and written to a freshly emptied library file. Clients, with
 * optional JPEG photos and queues of therapy ids, go into a freshly created client database. Both
 * writers stop the whole test run with qFatal on any failure, so no test runs against a
 * half-written file. The ids come back in input order; the library's ids are what a Client's queue
 * holds.
 */
#include "ChannelTestData.h"

#include "ClientDatabase.h"
#include "Database.h"
#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace ChannelTestData {

LibraryDatabase::Therapy therapy(const QString &name, const QStringList &steps)
{
    LibraryDatabase::Therapy t;
    t.ItemCode = QStringLiteral("T-") + name;
    t.ScientificName = name;
    t.CommonName = name;
    // Each step is split at its colons: "440:3000" gives "440" and 3000, and a step without a
    // colon gets an empty second part, which toLongLong turns into 0.
    for (const QString &step : steps)
        t.steps.append({step.section(QLatin1Char(':'), 0, 0),
                        step.section(QLatin1Char(':'), 1, 1).toLongLong()});
    return t;
}

QVector<qint64> writeLibrary(const QVector<LibraryDatabase::Therapy> &therapies)
{
    QDir().mkpath(ProgramFolder::path());
    // Removing the old file first makes each call start from an empty library, so the returned ids
    // depend only on these therapies.
    QFile::remove(ProgramFolder::libraryPath());
    QVector<qint64> ids;
    Database db(ProgramFolder::libraryPath(), Database::CreateFile);
    if (!db.isOpen() || !LibraryDatabase::createSchema(db.handle()))
        qFatal("cannot create the test library");
    LibraryDatabase::Writer writer(db.handle());
    for (const LibraryDatabase::Therapy &t : therapies) {
        const qint64 id = writer.insert(t);
        // A negative id is the writer's sign of failure; its last error is printed before the run
        // aborts.
        if (id < 0)
            qFatal("cannot write a test therapy: %s", qPrintable(writer.lastError()));
        ids.append(id);
    }
    return ids;
}

QVector<qint64> writeClients(const QVector<Client> &clients)
{
    QDir().mkpath(ProgramFolder::path());
    QFile::remove(ProgramFolder::clientDatabasePath());
    if (!ClientDatabase::create(ProgramFolder::clientDatabasePath()))
        qFatal("cannot create the test client database");
    QVector<qint64> ids;
    Database db(ProgramFolder::clientDatabasePath());
    for (const Client &client : clients) {
        QByteArray jpeg;
        // A null photo leaves the byte array empty, and the row then stores a null value rather
        // than empty bytes; any other photo is encoded as JPEG at quality 95.
        if (!client.photo.isNull()) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            client.photo.save(&buffer, "JPG", 95);
        }
        QSqlQuery q = db.query();
        // The statement runs on q itself so that q's lastInsertId gives the new client's id
        // afterwards.
        if (!Database::exec(q,
                            QStringLiteral("INSERT INTO Clients (FirstName, LastName, Avatar, "
                                           "ClientTherapyName) VALUES (?, ?, ?, ?)"),
                            {client.firstName, client.lastName,
                             jpeg.isEmpty() ? QVariant() : QVariant(jpeg), client.queueTitle}))
            qFatal("cannot write a test client");
        const qint64 id = q.lastInsertId().toLongLong();
        ids.append(id);
        // Queue rows are inserted in the queue's order, each pairing the new client id with a
        // therapy id as given.
        for (qint64 therapyId : client.queue) {
            if (!db.exec(
                    QStringLiteral(
                        "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)"),
                    {id, therapyId}))
                qFatal("cannot write a test queue");
        }
    }
    return ids;
}

QImage photo(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QPushButton *loadButton(QTableWidget *table, qint64 clientId, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *id = table->item(row, 0);
        if (!id || id->text() != QString::number(clientId))
            continue;
        // Buttons are searched among all of the table's descendants and matched by their text and
        // their "row" property, so that property must equal the row whose first cell holds the id;
        // the first match is returned.
        for (QPushButton *button : table->findChildren<QPushButton *>()) {
            if (button->text() == text && button->property("row").toInt() == row)
                return button;
        }
    }
    return nullptr;
}

} // namespace ChannelTestData
