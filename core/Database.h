#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

// SQLite access the way every part of the program uses it: add a "QSQLITE"
// database on a connection (the default one unless told otherwise), open its
// file, run statements with bound values, close it and remove the connection.
// Since the parts share the default connection, one database is open at a
// time: close one before opening the next.
//
// Two ways to use it:
//  - Long-lived handles (the main window's clientDb / libraryDb):
//        Database::open(clientDb, ProgramFolder::clientDatabasePath());
//        ...
//        Database::close(clientDb, connectionNameScratch);
//  - A scope that opens in its constructor and closes in its destructor:
//        Database db(ProgramFolder::libraryPath());
//        if (!db.isOpen()) { ... db.lastError() ... }
//        QSqlQuery q = db.query();
//        Database::exec(q, "SELECT ... WHERE DOCID = ?", {docId});
//    Declare queries after the Database so they are gone before it removes
//    its connection.
//
// Opening never creates a missing file unless CreateFile is asked for:
// SQLite would otherwise leave an empty database behind, which later looks
// like a valid but empty library or client register.
class Database
{
public:
    enum OpenMode
    {
        ExistingFile, // a missing file cannot be opened
        CreateFile    // a missing file is created (new client database, generators)
    };

    static QString defaultConnectionName();

    // Sets handle to a new "QSQLITE" database on connectionName over filePath and
    // opens it. Returns whether it is open. On failure the connection stays added
    // and the handle stays set (the caller closes it), as with any other open.
    static bool open(QSqlDatabase &handle, const QString &filePath, OpenMode mode = ExistingFile,
                     const QString &connectionName = defaultConnectionName());

    // Remembers the handle's connection name in connectionNameScratch, closes it,
    // empties the handle and then removes the connection by the remembered name
    // (no handle may refer to a connection while it is removed).
    static void close(QSqlDatabase &handle, QString &connectionNameScratch);

    // Prepares sql on the query's connection, binds values in order (to "?" or to
    // named placeholders in order of appearance) and executes it.
    static bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {});

    // Runs one statement with bound values on db, for statements whose rows
    // are not read. On failure puts the database's reason in *error (when
    // given) and returns false.
    static bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values = {},
                    QString *error = nullptr);

    // Runs statements (which return whether all of them worked and report
    // their own failure) in one transaction on db: a failure, or a commit that
    // fails, rolls every one of them back. A failed begin or commit puts the
    // database's reason in *error (when given). Queries made by statements
    // must be gone when it returns.
    static bool inTransaction(QSqlDatabase &db, QString *error,
                              const std::function<bool()> &statements);

    explicit Database(const QString &filePath, OpenMode mode = ExistingFile,
                      const QString &connectionName = defaultConnectionName());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isOpen() const { return db.isOpen(); }
    QSqlDatabase &handle() { return db; }
    // A query on this connection.
    QSqlQuery query() const { return QSqlQuery(db); }

    // Runs one statement with bound values, for statements whose rows are not
    // read. Returns false and keeps the reason in lastError() when it fails.
    bool exec(const QString &sql, const QVariantList &values = {});

    bool transaction();
    bool commit();
    bool rollback();

    // The reason of the last failure of open, exec, transaction or commit.
    QString lastError() const { return error; }

private:
    QSqlDatabase db;
    QString error;
};
