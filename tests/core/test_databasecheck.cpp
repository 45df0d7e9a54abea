/*
 * Tests DatabaseCheck's verdicts on a client register and on a library file. Each case builds a
 * file at one path in a temporary home, either through the DamagedFiles fixtures or through raw
 * SQL run by the local exec helper. It hashes the file, runs the check, compares the status and
 * the problem text, and then hashes again to prove the check left the file unchanged. init clears
 * the path, its journal and any folder before every row, so no row sees what an earlier one left.
 * The crash test is the one place the file is expected to change: ReadWrite access must roll back
 * a hot journal.
 */
#include "ClientDatabase.h"
#include "DamagedFiles.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "LibraryDatabase.h"
#include "TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

// Lets QTest data columns and QFETCH carry DatabaseCheck::Status values.
Q_DECLARE_METATYPE(DatabaseCheck::Status)

namespace {

using Status = DatabaseCheck::Status;
using Access = DatabaseCheck::Access;

// The bytes of a file, or of nothing when it is not a file.
QByteArray hashOf(const QString &path)
{
    // When the path is missing or is a folder, the open fails and a fixed marker is returned.
    // Before and after then compare equal for those rows as well.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("not a file");
    // A SHA-256 digest is 32 bytes, so it can never equal the 10-byte marker above.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs the statements in order on a database created at path and stops at the first one that
// fails. It returns true only when every statement succeeded and the connection is still open.
bool exec(const QString &path, const QStringList &statements)
{
    Database db(path, Database::CreateFile, QStringLiteral("Fixture"));
    for (const QString &sql : statements)
        if (!db.exec(sql))
            return false;
    return db.isOpen();
}

// Reads the FirstName of every client in ClientID order, so value(0) is the first client inserted.
QStringList firstNames(const QString &path)
{
    QStringList names;
    Database db(path, Database::ExistingFile, QStringLiteral("Names"));
    QSqlQuery q = db.query();
    Database::exec(q, QStringLiteral("SELECT FirstName FROM Clients ORDER BY ClientID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

class TestDatabaseCheck : public QObject
{
    Q_OBJECT

    TempHome home;
    QString path;

private Q_SLOTS:
    // Runs before each test function and each data row. It removes the file, its journal, and a
    // folder of the same name, which the "folder" row leaves behind.
    void init()
    {
        path = home.path() + QStringLiteral("/checked.zvdb");
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        QDir(path).removeRecursively();
    }

    void clientRegister_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("problem"); // a part of the problem text
        QTest::newRow("sound register") << "sound" << Status::Usable << "";
        QTest::newRow("register from before queues") << "older" << Status::Usable << "";
        QTest::newRow("missing") << "missing" << Status::Missing << "does not exist";
        QTest::newRow("folder in its place") << "folder" << Status::NotAFile << "folder";
        QTest::newRow("zero length") << "zero" << Status::Empty << "0 bytes";
        QTest::newRow("truncated") << "truncated" << Status::Damaged << "damaged";
        QTest::newRow("a damaged page") << "damaged page" << Status::Damaged << "damaged";
        QTest::newRow("random bytes")
            << "random" << Status::NotADatabase << "file is not a database";
        QTest::newRow("a library in its place")
            << "library" << Status::WrongTables << "no Clients table";
        // In the reordered table FirstName sits at index 2 when ClientID is counted as 0, after
        // LastName.
        QTest::newRow("columns in another order")
            << "reordered" << Status::WrongTables << "FirstName at position 2";
    }

    void clientRegister()
    {
        QFETCH(QString, kind);
        QFETCH(Status, status);
        QFETCH(QString, problem);
        if (kind == "sound") {
            QVERIFY(DamagedFiles::writeRegister(path));
        } else if (kind == "older") {
            // Only a Clients table is created, with VARCHAR types and a Rating default. This
            // column set alone must still count as Usable.
            QVERIFY(exec(path, {"CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY "
                                "AUTOINCREMENT, FirstName VARCHAR(30), LastName VARCHAR(30), "
                                "Gender VARCHAR(15), Birthday TEXT, BornCity TEXT, CurrentCity "
                                "TEXT, Country TEXT, ContactNo VARCHAR(15), Information TEXT, "
                                "Avatar BLOB, Rating VARCHAR(1) DEFAULT 0 NOT NULL)"}));
        } else if (kind == "reordered") {
            QVERIFY(exec(path, {"CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY, LastName "
                                "TEXT, FirstName TEXT, Gender TEXT, Birthday TEXT, BornCity TEXT, "
                                "CurrentCity TEXT, Country TEXT, ContactNo TEXT, Information "
                                "TEXT, Avatar BLOB, Rating TEXT)"}));
        } else if (kind != "missing") {
            // Maps the remaining row names to fixture kinds. The "missing" row writes nothing, so
            // no file exists for it.
            const QMap<QString, DamagedFiles::Kind> kinds = {
                {"folder", DamagedFiles::Kind::Folder},
                {"zero", DamagedFiles::Kind::ZeroLength},
                {"truncated", DamagedFiles::Kind::Truncated},
                {"damaged page", DamagedFiles::Kind::DamagedPage},
                {"random", DamagedFiles::Kind::RandomBytes},
                {"library", DamagedFiles::Kind::WrongTables}};
            QVERIFY(DamagedFiles::write(path, kinds.value(kind)));
        }
        const QByteArray before = hashOf(path);
        // Both access modes must give the same verdict and leave the bytes untouched. This shows
        // that ReadWrite access also writes nothing to a healthy or a damaged file.
        for (Access access : {Access::ReadOnly, Access::ReadWrite}) {
            const DatabaseCheck::Result result = DatabaseCheck::clientRegister(path, access);
            QCOMPARE(result.status, status);
            QCOMPARE(result.usable(), status == Status::Usable);
            QVERIFY2(result.problem.contains(problem), qPrintable(result.problem));
            QCOMPARE(result.problem.isEmpty(), status == Status::Usable);
            // Looked at, never changed, never created.
            QCOMPARE(hashOf(path), before);
            // The check must not create a missing file, even with ReadWrite access.
            QCOMPARE(QFileInfo::exists(path), kind != "missing");
        }
        // No journal is left behind by either check.
        QVERIFY(!QFileInfo::exists(path + "-journal"));
        // Every named connection has been removed, including the Fixture connection opened by exec
        // for the older and reordered rows.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    void aLockedRegisterIsNamedAfterTheWait()
    {
        QVERIFY(DamagedFiles::writeRegister(path));
        const QByteArray before = hashOf(path);
        {
            // The lock is held only inside this block, so the check below runs against a locked
            // file.
            DamagedFiles::Lock lock(path);
            QVERIFY(lock.isHeld());
            const DatabaseCheck::Result result =
                DatabaseCheck::clientRegister(path, Access::ReadWrite, 200);
            QCOMPARE(result.status, Status::Locked);
            QVERIFY2(result.problem.contains("locked"), qPrintable(result.problem));
        }
        // Once the lock is released, the file is unchanged and a check with default access finds
        // the register usable again.
        QCOMPARE(hashOf(path), before);
        QVERIFY(DatabaseCheck::clientRegister(path).usable());
    }

    void readWriteFinishesTheRecoveryOfACrash()
    {
        // Writes a register holding 60 clients, then leaves an unfinished change together with its
        // journal.
        QVERIFY(DamagedFiles::writeRegister(path, 60));
        QVERIFY(DamagedFiles::leaveHotJournal(path));
        QVERIFY(QFileInfo::exists(path + "-journal"));
        // The file alone is not the register: its copy shows the unfinished change.
        const QString plainCopy = home.path() + "/plain-copy.zvdb";
        QFile::remove(plainCopy);
        // The copy has no journal to roll back from, so it keeps the half-written change.
        QVERIFY(QFile::copy(path, plainCopy));
        QVERIFY(firstNames(plainCopy).value(0) != QString("First1"));
        // A read-only look cannot undo the change and says so.
        const DatabaseCheck::Result readOnly = DatabaseCheck::clientRegister(path);
        QVERIFY(!readOnly.usable());
        QVERIFY(!readOnly.problem.isEmpty());
        // Opening with ReadWrite lets the rollback happen, so the file's bytes change. For that
        // reason no hash is compared in this test.
        QVERIFY(DatabaseCheck::clientRegister(path, Access::ReadWrite).usable());
        // The unfinished change was undone, as SQLite does at any open.
        QCOMPARE(firstNames(path).value(0), QString("First1"));
        // The rollback restores the first name and keeps all 60 rows.
        QCOMPARE(firstNames(path).size(), 60);
    }

    void library_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("problem");
        // Uses the program's own CREATE statements, so the sound row follows whatever schema the
        // program writes.
        const QString medical = LibraryDatabase::CreateMedicalSql;
        const QString rifeSeq = LibraryDatabase::CreateRifeSeqSql;
        QTest::newRow("sound library") << QStringList{medical, rifeSeq} << Status::Usable << "";
        QTest::newRow("no RifeSeq")
            << QStringList{medical} << Status::WrongTables << "no RifeSeq table";
        QTest::newRow("Medical without Description")
            << QStringList{"CREATE TABLE Medical (DOCID INTEGER PRIMARY KEY, ItemCode TEXT, "
                           "ScientificName TEXT, CommonName TEXT, TotalTime TEXT)",
                           rifeSeq}
            << Status::WrongTables << "Description";
        // The check looks for a column spelled Frequancy, so a RifeSeq table whose column is
        // spelled Frequency fails it.
        QTest::newRow("RifeSeq without Frequancy")
            << QStringList{medical, "CREATE TABLE RifeSeq (DOCID INTEGER, Frequency TEXT, "
                                    "RunTime INTEGER)"}
            << Status::WrongTables << "no column Frequancy";
        // Medical and RifeSeq are both absent here, yet the expected text names Medical.
        QTest::newRow("a register in its place") << QStringList{ClientDatabase::CreateClientsSql}
                                                 << Status::WrongTables << "no Medical table";
    }

    void library()
    {
        QFETCH(QStringList, statements);
        QFETCH(Status, status);
        QFETCH(QString, problem);
        // The library check is called once with its default access; the hash comparison shows it
        // writes nothing.
        QVERIFY(exec(path, statements));
        const QByteArray before = hashOf(path);
        const DatabaseCheck::Result result = DatabaseCheck::library(path);
        QCOMPARE(result.status, status);
        QVERIFY2(result.problem.contains(problem), qPrintable(result.problem));
        QCOMPARE(hashOf(path), before);
    }

    void aDamagedLibraryIsNamedDamaged()
    {
        QVERIFY(DamagedFiles::write(path, DamagedFiles::Kind::RandomBytes));
        // Random bytes give NotADatabase through the library check as well as through the register
        // check.
        QCOMPARE(DatabaseCheck::library(path).status, Status::NotADatabase);
    }
};

QTEST_MAIN(TestDatabaseCheck)
#include "test_databasecheck.moc"
