/*
 * Implements Database as static functions over a caller's QSqlDatabase handle, and as a scoped
 * object that opens in its constructor and closes in its destructor. The member exec, transaction
 * and commit delegate to the statics or the handle, and they keep the failure text in the error
 * field instead of an out parameter.
 */
#include "Database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace {

QString errorText(const QSqlError &e)
{
    return e.text().trimmed();
}

// Always returns false, so a caller can write "exec(...) || report(...)" and yield the failure in
// one expression.
bool report(QString *error, const QSqlError &e)
{
    if (error)
        *error = errorText(e);
    return false;
}

} // namespace

QString Database::defaultConnectionName()
{
    return QString::fromLatin1(QSqlDatabase::defaultConnection);
}

bool Database::open(QSqlDatabase &handle, const QString &filePath, OpenMode mode,
                    const QString &connectionName)
{
    // addDatabase replaces any connection already registered under this name, so a second open on
    // the default name drops the first.
    handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (mode == CreateFile) {
        handle.setDatabaseName(filePath);
        return handle.open();
    }
    // "mode=rw" makes SQLite itself refuse a missing file, so a file removed
    // between a check and the open is not recreated empty either.
    handle.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    handle.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=rw"));
    // Checked after the handle is set up, so a missing file still leaves the connection added for
    // close() to remove.
    if (!QFileInfo(filePath).isFile())
        return false;
    return handle.open();
}

void Database::close(QSqlDatabase &handle, QString &connectionNameScratch)
{
    connectionNameScratch = handle.connectionName();
    handle.close();
    handle = QSqlDatabase();
    if (!connectionNameScratch.isEmpty())
        QSqlDatabase::removeDatabase(connectionNameScratch);
}

bool Database::exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

bool Database::run(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    return exec(q, sql, values) || report(error, q.lastError());
}

bool Database::inTransaction(QSqlDatabase &db, QString *error,
                             const std::function<bool()> &statements)
{
    if (!db.transaction())
        return report(error, db.lastError());
    if (!statements()) {
        // statements has already reported its own reason, so only the rollback is done here.
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        report(error, db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

Database::Database(const QString &filePath, OpenMode mode, const QString &connectionName)
{
    if (!open(db, filePath, mode, connectionName)) {
        // For a missing file, open() returns before the driver is asked and no driver error
        // exists, so a message is made here instead.
        error = QFileInfo(filePath).isFile() || mode == CreateFile
                    ? errorText(db.lastError())
                    : QStringLiteral("The file %1 does not exist.").arg(filePath);
    }
}

Database::~Database()
{
    QString scratch;
    close(db, scratch);
}

bool Database::exec(const QString &sql, const QVariantList &values)
{
    return run(db, sql, values, &error);
}

bool Database::transaction()
{
    if (db.transaction())
        return true;
    error = errorText(db.lastError());
    return false;
}

bool Database::commit()
{
    if (db.commit())
        return true;
    error = errorText(db.lastError());
    return false;
}

bool Database::rollback()
{
    return db.rollback();
}
