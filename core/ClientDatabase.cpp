/*
 * Holds the client database's SQL and applies it: createSchema builds a new file, and
 * upgradeSchema patches an older one and then checks the resulting schema rather than each
 * statement. create and upgrade wrap these in a scoped Database on the default connection, so any
 * other database open on that connection must be closed first.
 */
#include "ClientDatabase.h"

#include "Database.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ClientDatabase {

const char *const AutoVacuumSql = "PRAGMA auto_vacuum=1";
const char *const CreateClientsSql =
    "CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY AUTOINCREMENT, FirstName VARCHAR(30), "
    "LastName VARCHAR(30), Gender VARCHAR(15), Birthday TEXT, BornCity TEXT, CurrentCity TEXT, "
    "Country TEXT, ContactNo VARCHAR(15), Information TEXT, Avatar BLOB, Rating VARCHAR(1) "
    "DEFAULT 0 NOT NULL, ClientTherapyName TEXT)";
const char *const CreateQueueSql = "CREATE TABLE ClientsTherapyQueList (HiveID INTEGER PRIMARY "
                                   "KEY AUTOINCREMENT, ClientID INT, TherapyID INT)";
const char *const AddQueueTitleSql = "ALTER TABLE Clients ADD COLUMN ClientTherapyName TEXT";
const char *const CreateAppointmentsSql =
    "CREATE TABLE IF NOT EXISTS Appointments (HiveID INTEGER PRIMARY KEY AUTOINCREMENT, ClientID "
    "INT, Day TEXT, Month TEXT, Year TEXT, TimeStart TEXT, TimeStop TEXT, TimeStamp TIMESTAMP)";
const char *const UpgradeLogLine = "Version is Lower Running Database Alter update";

namespace {

bool run(QSqlDatabase &db, const char *sql)
{
    QSqlQuery q(db);
    return q.exec(QString::fromLatin1(sql));
}

bool hasTable(QSqlDatabase &db, const QString &table)
{
    return db.tables().contains(table);
}

bool hasColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    return db.record(table).indexOf(column) >= 0;
}

} // namespace

bool createSchema(QSqlDatabase &db)
{
    // The run call stands before "&& ok", so each statement still runs after an earlier one
    // failed; ok only collects the results.
    bool ok = run(db, AutoVacuumSql);
    ok = run(db, CreateClientsSql) && ok;
    ok = run(db, CreateQueueSql) && ok;
    return ok;
}

bool upgradeSchema(QSqlDatabase &db)
{
    // Each statement fails harmlessly on a database that has the column or
    // table already; what matters is the schema afterwards.
    run(db, AddQueueTitleSql);
    run(db, CreateQueueSql);
    // The outcome is read from the schema itself, so a database that already had both, where both
    // statements fail, still counts as upgraded.
    return hasColumn(db, QStringLiteral("Clients"), QStringLiteral("ClientTherapyName")) &&
           hasTable(db, QStringLiteral("ClientsTherapyQueList"));
}

bool create(const QString &path)
{
    Database db(path, Database::CreateFile);
    return db.isOpen() && createSchema(db.handle());
}

bool upgrade(const QString &path)
{
    // Logged before the open, so the line appears even when the file cannot be opened.
    qDebug() << UpgradeLogLine;
    Database db(path);
    return db.isOpen() && upgradeSchema(db.handle());
}

} // namespace ClientDatabase
