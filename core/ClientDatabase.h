#pragma once

#include <QSqlDatabase>
#include <QString>

// The client database "clients.zvdb": its schema, its creation and the upgrade
// of older files. Readers take columns by position, so the order of the
// columns in these statements is part of the file format.
namespace ClientDatabase {

extern const char *const AutoVacuumSql;
extern const char *const CreateClientsSql;
extern const char *const CreateQueueSql;
extern const char *const AddQueueTitleSql;
// Appointments are not part of a new database: the appointment scheduler
// creates the table when it is missing each time it opens.
extern const char *const CreateAppointmentsSql;

// Log line written at the start of every upgrade.
extern const char *const UpgradeLogLine;

// Runs on an open, empty database: "PRAGMA auto_vacuum=1" (before the first
// table, so deleted rows give their space back), then Clients and
// ClientsTherapyQueList. Returns whether every statement succeeded; a failed
// statement does not stop the ones after it.
bool createSchema(QSqlDatabase &db);

// Brings an older database up to date: adds Clients.ClientTherapyName and
// creates ClientsTherapyQueList. A statement that fails because the column or
// table exists already is expected and ignored. Returns whether the schema is
// complete afterwards (false for any other failure, e.g. a file that is not a
// client database or cannot be written).
bool upgradeSchema(QSqlDatabase &db);

// The same on the file at path, each on the default connection, which is
// closed and removed afterwards. create() makes the file; upgrade() never
// creates a missing file (it returns false instead).
bool create(const QString &path);
bool upgrade(const QString &path);

} // namespace ClientDatabase
