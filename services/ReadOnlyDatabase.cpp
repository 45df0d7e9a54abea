/*
 * Opens an SQLite file read-only on a named connection and removes that connection on destruction;
 * failures are kept as text in error.
 */
#include "ReadOnlyDatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

ReadOnlyDatabase::ReadOnlyDatabase(const QString &filePath, const QString &connectionName)
    : connection(connectionName)
{
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    // addDatabase has already run, so the destructor has a connection to remove even when the file
    // is missing.
    if (!QFileInfo(filePath).isFile()) {
        error = QStringLiteral("The file %1 does not exist or is not a file.").arg(filePath);
        return;
    }
    // A file: URI carries "mode=ro", which SQLite enforces itself.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=ro"));
    if (!db.open())
        error = db.lastError().text().trimmed();
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    db.close();
    // The handle is emptied first, because Qt warns when a connection is removed while a
    // QSqlDatabase still refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection);
}

bool ReadOnlyDatabase::exec(QSqlQuery &query, const QString &sql) const
{
    if (query.exec(sql))
        return true;
    error = query.lastError().text().trimmed();
    return false;
}
