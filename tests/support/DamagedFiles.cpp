/*
 * Builds database files in damaged states for tests. A sound client register written with the
 * program's own schema is the starting point: its bytes are then cut in half or one page is
 * overwritten, or the path is replaced outright by random bytes, an empty file, a library database
 * or a folder. leaveHotJournal reproduces a crash in the middle of a commit, Lock holds SQLite's
 * exclusive lock from a connection of its own, and FullDisk lowers the process's file-size limit.
 * Random content comes from fixed seeds, so every run writes the same bytes.
 */
#include "DamagedFiles.h"

#include "ClientDatabase.h"
#include "Database.h"
#include "LibraryDatabase.h"
#include "TestFiles.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QUrl>

#include <csignal>

namespace DamagedFiles {

namespace {

// True also when nothing is there; a folder goes with all it holds.
bool removeAnything(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QDir(path).removeRecursively();
    return !info.exists() || QFile::remove(path);
}

// Each Database needs a connection name of its own; the atomic counter keeps names distinct across
// threads, e.g. DamagedFiles-lock-0, then DamagedFiles-lock-1.
QString uniqueConnection(const char *what)
{
    static QAtomicInt serial;
    return QStringLiteral("DamagedFiles-%1-%2")
        .arg(QLatin1String(what))
        .arg(serial.fetchAndAddRelaxed(1));
}

} // namespace

bool writeRegister(const QString &path, int clients)
{
    if (!removeAnything(path) || !ClientDatabase::create(path))
        return false;
    Database db(path, Database::ExistingFile, uniqueConnection("register"));
    if (!db.isOpen() || !db.transaction())
        return false;
    // Fixed seed: the 3000-byte photos are the same on every run, and their size spreads the
    // register over many pages.
    QRandomGenerator rng(11);
    for (int i = 1; i <= clients; ++i) {
        QByteArray photo(3000, Qt::Uninitialized);
        for (char &c : photo)
            c = char(rng.bounded(256));
        // Client i gets therapy i % 7 + 1, so the ids cycle through 1 to 7: client 6 gets 7,
        // client 7 gets 1.
        if (!db.exec(QStringLiteral("INSERT INTO Clients (ClientID, FirstName, LastName, Avatar, "
                                    "Rating, ClientTherapyName) VALUES (?, ?, ?, ?, '1', ?)"),
                     {i, QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), photo,
                      QStringLiteral("Queue%1").arg(i)}) ||
            !db.exec(QStringLiteral(
                         "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)"),
                     {i, i % 7 + 1}))
            return false;
    }
    // All rows go in one transaction; any failed insert returns false before the commit.
    return db.commit();
}

bool write(const QString &path, Kind kind)
{
    switch (kind) {
    case Kind::Truncated: {
        if (!writeRegister(path))
            return false;
        const QByteArray whole = TestFiles::contentOf(path);
        // A file of 8192 bytes or less counts as failure; otherwise only the first half is kept,
        // e.g. 160000 bytes become 80000.
        return whole.size() > 8192 && TestFiles::write(path, whole.left(whole.size() / 2));
    }
    case Kind::DamagedPage: {
        // The header and the schema on the first page stay sound, so only a
        // look at every page finds the damage.
        if (!writeRegister(path))
            return false;
        QByteArray whole = TestFiles::contentOf(path);
        const int pageSize = 4096;
        const int pages = whole.size() / pageSize;
        // Fewer than 8 pages of 4096 bytes fails; otherwise the middle page is overwritten, e.g.
        // with 20 pages page 10, bytes 40960 to 45055.
        if (pages < 8)
            return false;
        QRandomGenerator rng(17);
        const int damaged = pages / 2;
        for (int i = damaged * pageSize; i < (damaged + 1) * pageSize; ++i)
            whole[i] = char(rng.bounded(256));
        return TestFiles::write(path, whole);
    }
    case Kind::RandomBytes: {
        QByteArray bytes(20000, Qt::Uninitialized);
        QRandomGenerator rng(5);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        return removeAnything(path) && TestFiles::write(path, bytes);
    }
    case Kind::ZeroLength:
        return removeAnything(path) && TestFiles::write(path, QByteArray());
    case Kind::WrongTables: {
        if (!removeAnything(path))
            return false;
        Database db(path, Database::CreateFile, uniqueConnection("library"));
        return db.isOpen() && LibraryDatabase::createSchema(db.handle());
    }
    case Kind::Folder:
        return removeAnything(path) && QDir().mkpath(path);
    }
    return false;
}

bool leaveHotJournal(const QString &path)
{
    // The change is made on a scratch copy with a tiny page cache, so SQLite
    // writes changed pages into the file before the commit; the copy and its
    // journal are taken at that moment, as a crash would leave them.
    const QString scratch = path + QStringLiteral(".scratch");
    // QFile::copy does not overwrite, so leftovers of an earlier call must go first.
    removeAnything(scratch);
    removeAnything(scratch + QStringLiteral("-journal"));
    if (!QFile::copy(path, scratch))
        return false;
    const QByteArray before = TestFiles::contentOf(scratch);
    bool ok = false;
    {
        Database db(scratch, Database::ExistingFile, uniqueConnection("crash"));
        // A cache of 10 pages cannot hold the UPDATE, which rewrites every photo with random bytes
        // of the same length, so SQLite writes changed pages into the file while the transaction
        // is still open.
        ok = db.isOpen() && db.exec(QStringLiteral("PRAGMA cache_size=10")) && db.transaction() &&
             db.exec(QStringLiteral("UPDATE Clients SET FirstName = 'Unfinished', Avatar = "
                                    "randomblob(length(Avatar))"));
        // Read while the transaction is open: this is the file and journal a crash at this moment
        // would leave.
        const QByteArray during = TestFiles::contentOf(scratch);
        const QByteArray journal = TestFiles::contentOf(scratch + QStringLiteral("-journal"));
        // Succeeds only if the file really changed and a journal exists; both are written at path
        // under the journal name SQLite looks for.
        ok = ok && during != before && !journal.isEmpty() && TestFiles::write(path, during) &&
             TestFiles::write(path + QStringLiteral("-journal"), journal);
        // Only the scratch copy is rolled back and then removed; the crash state stays at path.
        db.rollback();
    }
    removeAnything(scratch);
    return ok;
}

Lock::Lock(const QString &path) : connection(uniqueConnection("lock"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (db.open()) {
        QSqlQuery q(db);
        // held stays false when the open or the BEGIN fails; the destructor then skips the
        // ROLLBACK.
        held = q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
}

Lock::~Lock()
{
    {
        // The handle lives in its own scope so no QSqlDatabase copy is left when removeDatabase
        // drops the connection.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (held) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace DamagedFiles

FullDisk::FullDisk(rlim_t bytes)
{
    // Past the limit the kernel would end the process with SIGXFSZ; ignored, the write fails with
    // an error instead. With the default of 0 bytes, any write that grows a file fails.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk()
{
    // The limit is restored before the handler, so no write passes a low limit while the signal
    // would end the process.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}
