#include "ClientImport.h"

#include "Database.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "ReadOnlyDatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const char *const TextColumns[9] = {"FirstName", "LastName",  "Gender",
                                    "Birthday",  "BornCity",  "CurrentCity",
                                    "Country",   "ContactNo", "Information"};

const char *const InsertClientSql =
    "INSERT INTO Clients (ClientID, FirstName, LastName, Gender, Birthday, BornCity, "
    "CurrentCity, Country, ContactNo, Information, Avatar, Rating, ClientTherapyName) VALUES "
    "(:ClientID, :FirstName, :LastName, :Gender, :Birthday, :BornCity, :CurrentCity, :Country, "
    ":ContactNo, :Information, :Avatar, :Rating, :TherapyName)";
const char *const InsertQueueSql = "INSERT INTO ClientsTherapyQueList (HiveID, ClientID, "
                                   "TherapyID) VALUES (:HiveID, :ClientID, :TherapyID)";
const char *const UpdateClientSql =
    "UPDATE Clients SET FirstName = :FirstName, LastName = :LastName, Gender = :Gender, "
    "Birthday = :Birthday, BornCity = :BornCity, CurrentCity = :CurrentCity, Country = "
    ":Country, ContactNo = :ContactNo, Information = :Information, Avatar = :Avatar, Rating = "
    ":Rating, ClientTherapyName = :TherapyName WHERE ClientID = :ClientID";
const char *const UpdateQueueSql = "UPDATE ClientsTherapyQueList SET ClientID = :ClientID, "
                                   "TherapyID = :TherapyID WHERE HiveID = :HiveID";

void bindClient(QSqlQuery &q, const ClientImport::Client &c)
{
    q.bindValue(QStringLiteral(":ClientID"), c.id);
    for (int i = 0; i < 9; ++i)
        q.bindValue(QLatin1Char(':') + QLatin1String(TextColumns[i]), c.text[i]);
    q.bindValue(QStringLiteral(":Avatar"), c.avatar);
    q.bindValue(QStringLiteral(":Rating"), c.rating);
    q.bindValue(QStringLiteral(":TherapyName"), c.therapyName);
}

void bindQueueRow(QSqlQuery &q, const ClientImport::QueueRow &r)
{
    q.bindValue(QStringLiteral(":HiveID"), r.hiveId);
    q.bindValue(QStringLiteral(":ClientID"), r.clientId);
    q.bindValue(QStringLiteral(":TherapyID"), r.therapyId);
}

// Runs the prepared statements for every row in turn; false at the first
// failure, with its reason.
template <class Row, class Bind>
bool execEach(const QVector<Row> &rows, QVector<QSqlQuery *> statements, Bind bind, QString *error)
{
    for (const Row &row : rows) {
        for (QSqlQuery *q : statements) {
            bind(*q, row);
            if (!q->exec()) {
                *error = q->lastError().text().trimmed();
                return false;
            }
        }
    }
    return true;
}

bool prepare(QSqlQuery &q, const char *sql, QString *error)
{
    if (q.prepare(QString::fromLatin1(sql)))
        return true;
    *error = q.lastError().text().trimmed();
    return false;
}

bool writeRows(Database &db, ClientImport::Mode mode, const ClientImport::Rows &rows,
               QString *error)
{
    if (mode == ClientImport::Mode::Replace) {
        const char *const emptying[] = {
            "DELETE FROM ClientsTherapyQueList", "DELETE FROM Clients",
            "UPDATE SQLITE_SEQUENCE SET seq = '0' WHERE name = 'ClientsTherapyQueList'",
            "UPDATE SQLITE_SEQUENCE SET seq = '0' WHERE name = 'Clients'"};
        for (const char *sql : emptying) {
            if (!db.exec(QString::fromLatin1(sql))) {
                *error = db.lastError();
                return false;
            }
        }
        QSqlQuery client = db.query();
        QSqlQuery queue = db.query();
        return prepare(client, InsertClientSql, error) && prepare(queue, InsertQueueSql, error) &&
               execEach(rows.clients, {&client}, bindClient, error) &&
               execEach(rows.queue, {&queue}, bindQueueRow, error);
    }

    // Merge: add a row whose id is free, then make the row with that id equal
    // the external one, so clients the other file does not name stay as they are.
    QSqlQuery addClient = db.query();
    QSqlQuery setClient = db.query();
    QSqlQuery addRow = db.query();
    QSqlQuery setRow = db.query();
    QString insertOrIgnoreClient = QString::fromLatin1(InsertClientSql);
    insertOrIgnoreClient.replace(QLatin1String("INSERT INTO"),
                                 QLatin1String("INSERT OR IGNORE INTO"));
    QString insertOrIgnoreRow = QString::fromLatin1(InsertQueueSql);
    insertOrIgnoreRow.replace(QLatin1String("INSERT INTO"), QLatin1String("INSERT OR IGNORE INTO"));
    if (!addClient.prepare(insertOrIgnoreClient) || !addRow.prepare(insertOrIgnoreRow)) {
        *error = addClient.lastError().text() + addRow.lastError().text();
        return false;
    }
    return prepare(setClient, UpdateClientSql, error) && prepare(setRow, UpdateQueueSql, error) &&
           execEach(rows.clients, {&addClient, &setClient}, bindClient, error) &&
           execEach(rows.queue, {&addRow, &setRow}, bindQueueRow, error);
}

} // namespace

bool ClientImport::readExternal(const QString &path, Rows *rows, QString *error)
{
    rows->clients.clear();
    rows->queue.clear();
    {
        ReadOnlyDatabase db(path, path);
        if (!db.isOpen()) {
            *error = db.lastError();
            return false;
        }
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        if (!db.exec(q, QStringLiteral("SELECT * FROM Clients"))) {
            *error = db.lastError();
            return false;
        }
        // Columns by position; a file from before queues lacks the last one
        // and gives empty queue titles.
        const int columns = q.record().count();
        while (q.next()) {
            Client c;
            c.id = q.value(0).toLongLong();
            for (int i = 0; i < 9; ++i)
                c.text[i] = q.value(i + 1).toString();
            c.avatar = q.value(10).toByteArray();
            c.rating = q.value(11).toString();
            c.therapyName = columns > 12 ? q.value(12).toString() : QStringLiteral("");
            rows->clients.append(c);
        }
        if (q.lastError().isValid()) {
            // Stopped half-way (a damaged file): what came so far is not the register.
            *error = q.lastError().text().trimmed();
            rows->clients.clear();
            return false;
        }

        QSqlQuery queue = db.query();
        queue.setForwardOnly(true);
        if (db.exec(queue, QStringLiteral("SELECT * FROM ClientsTherapyQueList"))) {
            while (queue.next())
                rows->queue.append({queue.value(0).toLongLong(), queue.value(1).toLongLong(),
                                    queue.value(2).toLongLong()});
            if (queue.lastError().isValid()) {
                *error = queue.lastError().text().trimmed();
                rows->clients.clear();
                rows->queue.clear();
                return false;
            }
        }
    }
    return true;
}

bool ClientImport::write(Mode mode, const Rows &rows, const QString &clientDatabasePath,
                         QString *error)
{
    Database db(clientDatabasePath);
    if (!db.isOpen()) {
        *error = db.lastError();
        return false;
    }
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    if (!writeRows(db, mode, rows, error)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError();
        db.rollback();
        return false;
    }
    return true;
}

bool ClientImport::isSameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

ClientImport::Outcome ClientImport::run(Mode mode)
{
    const QString path =
        FileDialogs::instance().openFile(parent, tr("Select Client database"), QString(),
                                         tr("Zelvan Client Database (clients.zvdb)"));
    if (path.isEmpty()) {
        showError();
        return Outcome::Cancelled;
    }

    MessageBoxes::Box confirm;
    confirm.title = tr("Confirm Client Database Import");
    confirm.picture = QStringLiteral(":/assets/Warning.png");
    confirm.pictureSize = 64;
    confirm.textFormat = Qt::RichText;
    confirm.text =
        mode == Mode::Replace
            ? tr("<b>Warning</b><br><br>You are about to <b>override</b> your existing client "
                 "database and import the externally selected one<br><br>You will loose all "
                 "current client records in your existing database<br><br><b>Are you sure you "
                 "want to import the external database ?</b><br>")
            : tr("<b>Warning</b><br><br>You are about to <b>merge</b> the external selected "
                 "database with your existing client database<br><br>Both existing and imported "
                 "entries will be available afterwards<br><br><b>Are you sure you want to import "
                 "and merge the client databases ?</b><br>");
    if (!MessageBoxes::instance().question(confirm, QMessageBox::No))
        return Outcome::Declined;

    const QString own = ProgramFolder::clientDatabasePath();
    if (isSameFile(path, own)) {
        // Importing the register into itself would only renumber the key counters.
        showDone();
        return Outcome::Unchanged;
    }

    Rows rows;
    QString error;
    if (!readExternal(path, &rows, &error) || !write(mode, rows, own, &error)) {
        qWarning("Client import failed: %s", qPrintable(error));
        showError();
        return Outcome::Failed;
    }
    showDone();
    return Outcome::Imported;
}

void ClientImport::showError()
{
    MessageBoxes::Box box;
    box.title = tr("Importing Error");
    box.text = tr("Invalid client batabase file ...<br>");
    box.picture = MessageBoxes::logo();
    box.pictureSize = 50;
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().warning(box);
}

void ClientImport::showDone()
{
    MessageBoxes::Box box;
    box.title = tr("Client Import Done");
    box.text = tr("<b>External client database was imported</b><br><br>Please consolidate your "
                  "client entries,<br>you can always restore from a backup if something went "
                  "wrong...<br>");
    box.picture = MessageBoxes::logo();
    box.pictureSize = 64;
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().information(box);
}
