/*
 * Brings the clients and therapy queue of another client database into the program's register,
 * either replacing the register's contents or merging into them. run() drives the whole import: it
 * asks for a file and a confirmation, stops early when the chosen file is the register itself,
 * reads everything into Rows with readExternal(), then hands the rows to write(). write() opens
 * the register and runs writeRows() inside one transaction. Replace empties both tables and
 * inserts the rows with their own ids, while Merge first reads the register into an OwnRegister
 * and then remaps ids so that nothing already stored moves. The show* helpers report the result in
 * a message box.
 */
#include "ClientImport.h"

#include "Database.h"
#include "DatabaseCheck.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "ReadOnlyDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Shared by Replace and Merge; bindClient must bind every placeholder here, and :TherapyName fills
// the ClientTherapyName column.
const char *const InsertClientSql =
    "INSERT INTO Clients (ClientID, FirstName, LastName, Gender, Birthday, BornCity, "
    "CurrentCity, Country, ContactNo, Information, Avatar, Rating, ClientTherapyName) VALUES "
    "(:ClientID, :FirstName, :LastName, :Gender, :Birthday, :BornCity, :CurrentCity, :Country, "
    ":ContactNo, :Information, :Avatar, :Rating, :TherapyName)";
const char *const InsertQueueSql = "INSERT INTO ClientsTherapyQueList (HiveID, ClientID, "
                                   "TherapyID) VALUES (:HiveID, :ClientID, :TherapyID)";

// Every placeholder is bound on each call, so nothing from the previous row survives. ClientID
// comes from id(), so a ClientID text that is not a number is written as 0. Rating takes the raw
// text in c.rating, not the record's Rating.
void bindClient(QSqlQuery &q, const ClientImport::Client &c)
{
    const ClientRecord &r = c.record;
    const std::pair<const char *, QVariant> values[] = {{":ClientID", c.id()},
                                                        {":FirstName", r.FirstName},
                                                        {":LastName", r.LastName},
                                                        {":Gender", r.Gender},
                                                        {":Birthday", r.Birthday},
                                                        {":BornCity", r.BornCity},
                                                        {":CurrentCity", r.CurrentCity},
                                                        {":Country", r.Country},
                                                        {":ContactNo", r.ContactNo},
                                                        {":Information", r.Information},
                                                        {":Avatar", r.Avatar},
                                                        {":Rating", c.rating},
                                                        {":TherapyName", r.ClientTherapyName}};
    for (const auto &[name, value] : values)
        q.bindValue(QLatin1String(name), value);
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
    // Rows are taken in order, and each row runs through every statement before the next row
    // starts; rows already executed stay, and undoing them is left to the caller's transaction.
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

// The driver's error text is trimmed before it reaches the user's message box.
bool prepare(QSqlQuery &q, const char *sql, QString *error)
{
    if (q.prepare(QString::fromLatin1(sql)))
        return true;
    *error = q.lastError().text().trimmed();
    return false;
}

// What the register holds that a merge must leave where it is.
struct OwnRegister
{
    // Filled only from Clients rows; a ClientID that appears only in a queue row or an appointment
    // has no name here.
    QHash<qint64, QPair<QString, QString>> names; // first and last name by ClientID
    // Every ClientID that a client, a queue row or an appointment uses: an
    // imported client given one of these would inherit what hangs on it.
    QSet<qint64> clientIds;
    QHash<qint64, ClientImport::QueueRow> rows; // by HiveID
    QHash<qint64, qint64> lastRowOf;            // highest HiveID of each client's queue
    // Both maxima start at 0, so for an empty register new ids start at 1 above the imported
    // maxima.
    qint64 maxClientId = 0;
    qint64 maxHiveId = 0;
};

// Reads Clients and the queue table, failing on either. Appointments are read only when that table
// exists. The maxima are then raised from sqlite_sequence. The error holds the failing query's
// trimmed text.
bool readOwn(Database &db, OwnRegister *own, QString *error)
{
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("SELECT ClientID, FirstName, LastName FROM Clients"))) {
        *error = q.lastError().text().trimmed();
        return false;
    }
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        own->names.insert(id, {q.value(1).toString(), q.value(2).toString()});
        own->clientIds.insert(id);
        own->maxClientId = qMax(own->maxClientId, id);
    }
    if (!Database::exec(q, QStringLiteral("SELECT HiveID, ClientID, TherapyID FROM "
                                          "ClientsTherapyQueList"))) {
        *error = q.lastError().text().trimmed();
        return false;
    }
    while (q.next()) {
        const ClientImport::QueueRow row{q.value(0).toLongLong(), q.value(1).toLongLong(),
                                         q.value(2).toLongLong()};
        own->rows.insert(row.hiveId, row);
        own->clientIds.insert(row.clientId);
        // value() gives 0 for a client not seen yet; e.g. rows with HiveID 3 and 7 of client 5
        // leave lastRowOf[5] = 7.
        own->lastRowOf[row.clientId] = qMax(own->lastRowOf.value(row.clientId), row.hiveId);
        own->maxHiveId = qMax(own->maxHiveId, row.hiveId);
    }
    // The scheduler creates Appointments when it first opens.
    if (db.handle().tables().contains(QStringLiteral("Appointments"))) {
        if (!Database::exec(q, QStringLiteral("SELECT DISTINCT ClientID FROM Appointments"))) {
            *error = q.lastError().text().trimmed();
            return false;
        }
        while (q.next())
            own->clientIds.insert(q.value(0).toLongLong());
    }
    // New ids go above every id ever handed out, deleted ones included.
    if (Database::exec(q, QStringLiteral("SELECT name, seq FROM sqlite_sequence"))) {
        while (q.next()) {
            const qint64 seq = q.value(1).toLongLong();
            if (q.value(0).toString() == QLatin1String("Clients"))
                own->maxClientId = qMax(own->maxClientId, seq);
            else if (q.value(0).toString() == QLatin1String("ClientsTherapyQueList"))
                own->maxHiveId = qMax(own->maxHiveId, seq);
        }
    }
    return true;
}

bool execRow(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    *error = q.lastError().text().trimmed();
    return false;
}

// Merge: nothing of the register moves or changes. An imported client keeps
// its id when that id is free, is the client with that id when it is the same
// person (same first and last name: every value of the register's record
// stays, an older copy never rolls back newer edits), and is added under a
// new id otherwise. Its queue rows follow it after the client's own rows,
// minus the entries the client's queue holds already (a therapy queued twice
// there covers two imported rows of it); they keep their ids when those are
// free and come after the client's own rows, else the whole queue gets new
// ids in its order.
bool mergeRows(Database &db, const ClientImport::Rows &rows, QString *error)
{
    // Runs inside write()'s transaction, so the register is read and changed in one unit.
    OwnRegister own;
    if (!readOwn(db, &own, error))
        return false;
    // New ids start above both the register's highest id and every imported id, so a renumbered
    // client never takes an id another imported client keeps. E.g. register rows up to 40 with
    // sequence 45 and imported ids up to 30 give 45, and the first clashing client gets 46.
    qint64 nextClientId = own.maxClientId;
    for (const ClientImport::Client &c : rows.clients)
        nextClientId = qMax(nextClientId, c.id());
    qint64 nextHiveId = own.maxHiveId;
    for (const ClientImport::QueueRow &r : rows.queue)
        nextHiveId = qMax(nextHiveId, r.hiveId);

    QSqlQuery insertClient = db.query();
    QSqlQuery insertRow = db.query();
    if (!prepare(insertClient, InsertClientSql, error) ||
        !prepare(insertRow, InsertQueueSql, error))
        return false;

    QHash<qint64, qint64> registerIdOf; // external ClientID -> ClientID in the register
    QVector<ClientImport::Client> clashing;
    // An imported client falls into one of three cases. A free id is inserted as it is. An id held
    // by a client with the same first and last name inserts nothing, and the imported queue then
    // joins that client. Any other taken id is put aside for a new id, and that includes an id
    // used only by a queue row or appointment, whose name lookup fails.
    for (const ClientImport::Client &c : rows.clients) {
        const auto name = own.names.constFind(c.id());
        if (!own.clientIds.contains(c.id())) {
            bindClient(insertClient, c);
            if (!execRow(insertClient, error))
                return false;
        } else if (name != own.names.constEnd() && name->first == c.record.FirstName &&
                   name->second == c.record.LastName) {
            // The same person: the register's record stays as it is.
        } else {
            clashing.append(c);
            continue;
        }
        // Kept and same-person clients map to their own id, so their queue rows need no ClientID
        // rewrite.
        registerIdOf.insert(c.id(), c.id());
    }
    for (ClientImport::Client c : clashing) {
        const qint64 externalId = c.id();
        // c is a copy, so rows keeps the external id while the register gets the new one.
        c.record.ClientID = QString::number(++nextClientId);
        bindClient(insertClient, c);
        if (!execRow(insertClient, error))
            return false;
        registerIdOf.insert(externalId, c.id());
    }

    // Each imported client's queue in its order; rows of no imported client
    // have nobody to follow and are left out.
    QVector<ClientImport::QueueRow> queue = rows.queue;
    // Sorting by HiveID restores each client's imported queue order; stable_sort keeps file order
    // among equal HiveIDs.
    std::stable_sort(queue.begin(), queue.end(),
                     [](const ClientImport::QueueRow &a, const ClientImport::QueueRow &b) {
                         return a.hiveId < b.hiveId;
                     });
    // How often each therapy stands in each client's queue of the register.
    QHash<qint64, QHash<qint64, int>> held;
    for (const ClientImport::QueueRow &r : qAsConst(own.rows))
        ++held[r.clientId][r.therapyId];
    QMap<qint64, QVector<ClientImport::QueueRow>> queues;
    int orphans = 0;
    for (const ClientImport::QueueRow &r : queue) {
        const auto target = registerIdOf.constFind(r.clientId);
        if (target == registerIdOf.constEnd()) {
            ++orphans;
            continue;
        }
        // operator[] creates a zero count for a therapy the client does not hold. E.g. the
        // register queue of client 5 holds therapy 9 twice and the import has three rows of it:
        // the first two are skipped, the third is added.
        int &alreadyQueued = held[*target][r.therapyId];
        if (alreadyQueued > 0) {
            --alreadyQueued; // the client's queue has this entry already
            continue;
        }
        // ClientID is rewritten to the register's id. QMap visits clients in ascending register
        // id, which sets the order in which new HiveIDs are handed out.
        queues[*target].append({r.hiveId, *target, r.therapyId});
    }
    for (auto q = queues.begin(); q != queues.end(); ++q) {
        // A client with no queue in the register gets 0, so any free positive HiveID of its rows
        // qualifies.
        const qint64 after = own.lastRowOf.value(q.key(), 0);
        // One unusable row renumbers the whole queue, keeping its order. E.g. with own last row
        // 12, imported rows 14 and 15 (both free) are kept, while rows 10 and 14 become
        // nextHiveId+1 and +2. nextHiveId lies above every imported HiveID, so new ids never meet
        // kept ones.
        const bool keepIds = std::all_of(q->cbegin(), q->cend(), [&](const auto &r) {
            return !own.rows.contains(r.hiveId) && r.hiveId > after;
        });
        for (ClientImport::QueueRow r : *q) {
            if (!keepIds)
                r.hiveId = ++nextHiveId;
            bindQueueRow(insertRow, r);
            if (!execRow(insertRow, error))
                return false;
        }
    }
    // Left-out rows are only logged; the import still succeeds.
    if (orphans > 0)
        qInfo("Client import: %d queue rows of no imported client were left out", orphans);
    return true;
}

bool writeRows(Database &db, ClientImport::Mode mode, const ClientImport::Rows &rows,
               QString *error)
{
    // Queue rows are deleted before clients. The sequence counters are set to zero so that they
    // stop carrying the old register's highest ids. An UPDATE matching no sqlite_sequence row
    // changes nothing.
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
        // Short-circuit order: both statements are prepared, then every client is inserted before
        // any queue row. A failure stops at once, and the transaction then also undoes the
        // deletions.
        return prepare(client, InsertClientSql, error) && prepare(queue, InsertQueueSql, error) &&
               execEach(rows.clients, {&client}, bindClient, error) &&
               execEach(rows.queue, {&queue}, bindQueueRow, error);
    }

    return mergeRows(db, rows, error);
}

} // namespace

// On every false return both vectors are left empty, because they are cleared first and again
// after any read error.
bool ClientImport::readExternal(const QString &path, Rows *rows, QString *error)
{
    rows->clients.clear();
    rows->queue.clear();
    const DatabaseCheck::Result check = DatabaseCheck::clientRegister(path);
    if (!check.usable()) {
        *error = check.problem;
        return false;
    }
    {
        // The inner block closes the read-only connection before true is returned.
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
            ClientRecord &r = c.record;
            // Going through toLongLong normalises the id text, so a non-numeric id becomes "0".
            r.ClientID = QString::number(q.value(0).toLongLong());
            QString *const texts[] = {&r.FirstName, &r.LastName,  &r.Gender,
                                      &r.Birthday,  &r.BornCity,  &r.CurrentCity,
                                      &r.Country,   &r.ContactNo, &r.Information};
            for (int i = 0; i < 9; ++i)
                *texts[i] = q.value(i + 1).toString();
            r.Avatar = q.value(10).toByteArray();
            c.rating = q.value(11).toString();
            r.ClientTherapyName = columns > 12 ? q.value(12).toString() : QStringLiteral("");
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
        // A failing query here (no queue table) is not an error: the clients come back with an
        // empty queue.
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
    // The closure's result decides whether the transaction is committed; error holds the text of
    // whichever step failed.
    return Database::inTransaction(db.handle(), error,
                                   [&] { return writeRows(db, mode, rows, error); });
}

// canonicalFilePath() is empty for a path that does not exist, so two missing files never count as
// the same. Links are resolved before comparing.
bool ClientImport::isSameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// Each early return gives its own Outcome; only Imported means the register changed.
ClientImport::Outcome ClientImport::run(Mode mode)
{
    const QString path =
        FileDialogs::instance().openFile(parent, tr("Select Client database"), QString(),
                                         tr("Zelvan Client Database (clients.zvdb)"));
    if (path.isEmpty()) {
        // An empty file name makes showError show only the general line.
        showError(QString(), QString());
        return Outcome::Cancelled;
    }

    MessageBoxes::Box confirm;
    confirm.title = tr("Confirm Client Database Import");
    confirm.picture = MessageBoxes::warningPicture();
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
    // No is the default button, so dismissing the box declines.
    if (!MessageBoxes::instance().question(confirm, QMessageBox::No))
        return Outcome::Declined;

    const QString own = ProgramFolder::clientDatabasePath();
    // Checked after the confirmation and before any reading, so choosing the register itself
    // writes nothing.
    if (isSameFile(path, own)) {
        // Importing the register into itself would only renumber the key counters.
        showDone();
        return Outcome::Unchanged;
    }

    Rows rows;
    QString error;
    if (!readExternal(path, &rows, &error)) {
        qWarning("Client import: %s cannot be read: %s", qPrintable(path), qPrintable(error));
        showError(path, error);
        return Outcome::Failed;
    }
    // A failure from here on is the register's own (a full disk, a locked
    // file), never the chosen file's.
    if (!write(mode, rows, own, &error)) {
        qWarning("Client import: %s could not be written: %s", qPrintable(own), qPrintable(error));
        showWriteError(own, error);
        return Outcome::Failed;
    }
    showDone();
    return Outcome::Imported;
}

// The file line and the reason are HTML-escaped because the box renders rich text.
void ClientImport::showError(const QString &file, const QString &reason)
{
    MessageBoxes::Box box;
    box.title = tr("Importing Error");
    box.text = tr("Invalid client batabase file ...<br>");
    if (!file.isEmpty())
        box.text += QStringLiteral("<br>") + QDir::toNativeSeparators(file).toHtmlEscaped() +
                    QStringLiteral("<br>") + reason.toHtmlEscaped();
    box.picture = MessageBoxes::logo();
    box.pictureSize = 50;
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().warning(box);
}

// Used only for write failures; the message says the register is unchanged, which relies on
// write()'s transaction.
void ClientImport::showWriteError(const QString &file, const QString &reason)
{
    MessageBoxes::Box box;
    box.title = tr("Importing Error");
    box.text = tr("Nothing was imported: your client database could not be written.<br><br>%1"
                  "<br>%2<br><br>It was left as it was before the import.")
                   .arg(QDir::toNativeSeparators(file).toHtmlEscaped(), reason.toHtmlEscaped());
    box.picture = MessageBoxes::logo();
    box.pictureSize = 50;
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().warning(box);
}

// Shown for both Imported and Unchanged.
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
