#include "DatabaseCheck.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

namespace DatabaseCheck {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseCheck", text);
}

struct Table
{
    const char *name;
    QStringList columns;
    // Readers that take columns by position need them in this order, at the
    // start of the table; the others only need them to exist.
    bool byPosition;
};

// SQLite's primary result codes, as the driver reports them.
enum SqliteCode
{
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    Corrupt = 11,
    NotADatabase = 26
};

// problem is one sentence without its full stop; SQLite's own words go in
// brackets before it.
Result failure(Status status, const QString &problem, const QString &sqliteText = QString())
{
    return {status, (sqliteText.isEmpty()
                         ? problem
                         : problem + QStringLiteral(" (") + sqliteText + QLatin1Char(')')) +
                        QLatin1Char('.')};
}

Result fromError(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    switch (error.nativeErrorCode().toInt()) {
    case Busy:
    case Locked:
        return failure(Status::Locked, tr("Another program is using the file"), text);
    case ReadOnly:
        // Reading wanted to undo a change that a crash left unfinished.
        return failure(Status::Unreadable,
                       tr("The database holds an unfinished change that cannot be undone while "
                          "it is opened for reading only"),
                       text);
    case NotADatabase:
        return failure(Status::NotADatabase, tr("The file is not an SQLite database"), text);
    case Corrupt:
        return failure(Status::Damaged, tr("The database is damaged"), text);
    default:
        return failure(Status::Unreadable, tr("The database cannot be read"),
                       text.isEmpty() ? error.text().trimmed() : text);
    }
}

// The first line of SQLite's quick integrity check, "ok" for a sound file.
Result integrity(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        return fromError(q.lastError());
    if (!q.next())
        return q.lastError().isValid() ? fromError(q.lastError())
                                       : failure(Status::Damaged, tr("The database is damaged"));
    const QString first = q.value(0).toString();
    if (first == QLatin1String("ok"))
        return {Status::Usable, QString()};
    // The check's report can run to many lines; its first finding is enough.
    QString finding;
    for (const QString &line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("***"))) {
            finding = line.trimmed();
            break;
        }
    }
    return failure(Status::Damaged, tr("The database is damaged"), finding.left(200));
}

Result tables(QSqlDatabase &db, const QVector<Table> &expected)
{
    for (const Table &table : expected) {
        const QString name = QString::fromLatin1(table.name);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The name is one of ours, never a text from outside.
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
            return fromError(q.lastError());
        QStringList columns;
        while (q.next())
            columns << q.value(1).toString();
        if (columns.isEmpty())
            return failure(Status::WrongTables, tr("The database has no %1 table").arg(name));
        for (int i = 0; i < table.columns.size(); ++i) {
            const QString &column = table.columns.at(i);
            const bool found =
                table.byPosition
                    ? i < columns.size() && columns.at(i).compare(column, Qt::CaseInsensitive) == 0
                    : columns.contains(column, Qt::CaseInsensitive);
            if (!found)
                return failure(Status::WrongTables,
                               table.byPosition
                                   ? tr("The %1 table does not have the column %2 at position "
                                        "%3")
                                         .arg(name, column)
                                         .arg(i + 1)
                                   : tr("The %1 table has no column %2").arg(name, column));
        }
    }
    return {Status::Usable, QString()};
}

Result check(const QString &path, Access access, int lockWaitMs, const QVector<Table> &expected)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failure(Status::Missing, tr("The file does not exist"));
    if (!info.isFile())
        return failure(Status::NotAFile,
                       tr("A folder or something else that is not a file has its name"));
    // SQLite takes an empty file for an empty database.
    if (info.size() == 0)
        return failure(Status::Empty, tr("The file is empty (0 bytes)"));

    static QAtomicInt serial;
    const QString connection = QStringLiteral("DatabaseCheck-%1").arg(serial.fetchAndAddRelaxed(1));
    Result result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        QString options =
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, lockWaitMs));
        if (access == Access::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        // "mode" makes SQLite itself refuse to create a file that vanished
        // since the test above.
        db.setDatabaseName(
            QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
            (access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        if (!db.open()) {
            result = fromError(db.lastError());
        } else {
            if (access == Access::ReadWrite) {
                // The program's own files lie on the local disk of the program
                // folder: reading them mapped into memory rather than page by
                // page makes the check of a large register almost twice as
                // fast. Files from outside (a stick, a share) are read the
                // plain way, where a failing device gives an error, not a crash.
                QSqlQuery map(db);
                map.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(info.size()));
            }
            result = integrity(db);
            if (result.usable())
                result = tables(db, expected);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return result;
}

} // namespace

Result clientRegister(const QString &path, Access access, int lockWaitMs)
{
    static const QVector<Table> expected = {
        {"Clients",
         {QStringLiteral("ClientID"), QStringLiteral("FirstName"), QStringLiteral("LastName"),
          QStringLiteral("Gender"), QStringLiteral("Birthday"), QStringLiteral("BornCity"),
          QStringLiteral("CurrentCity"), QStringLiteral("Country"), QStringLiteral("ContactNo"),
          QStringLiteral("Information"), QStringLiteral("Avatar"), QStringLiteral("Rating")},
         true},
    };
    return check(path, access, lockWaitMs, expected);
}

Result library(const QString &path, Access access, int lockWaitMs)
{
    static const QVector<Table> expected = {
        {"Medical",
         {QStringLiteral("DOCID"), QStringLiteral("ItemCode"), QStringLiteral("ScientificName"),
          QStringLiteral("CommonName"), QStringLiteral("Description"), QStringLiteral("TotalTime")},
         true},
        {"RifeSeq",
         {QStringLiteral("DOCID"), QStringLiteral("Frequancy"), QStringLiteral("RunTime")},
         false},
    };
    return check(path, access, lockWaitMs, expected);
}

} // namespace DatabaseCheck
