#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// An SQLite file opened for reading only, on a connection of its own, for
// files that come from outside the program (a client database to import, a
// downloaded library). SQLite cannot write to it through this connection and
// a missing file is not created. The connection is closed and removed when
// the object goes; declare queries after it so they are gone first.
class ReadOnlyDatabase
{
public:
    ReadOnlyDatabase(const QString &filePath, const QString &connectionName);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase &) = delete;
    ReadOnlyDatabase &operator=(const ReadOnlyDatabase &) = delete;

    bool isOpen() const { return db.isOpen(); }
    QSqlQuery query() const { return QSqlQuery(db); }
    // Runs a statement without bound values (the reads here take none).
    bool exec(QSqlQuery &query, const QString &sql) const;
    // The reason of the failed open or of the last failed exec.
    QString lastError() const { return error; }

private:
    QSqlDatabase db;
    QString connection;
    mutable QString error;
};
