/*
 * Helpers that let service tests write a therapy library or a raw file, read back what a library
 * holds, and hash a file so a test can show it was not written to. Each helper opens a Database
 * under its own connection name and works only inside that call.
 */
#pragma once

// Small real SQLite files built with the program's own table statements.

#include "ClientDatabase.h"
#include "Database.h"
#include "LibraryDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>

namespace Fixtures {

// A library at path holding the given therapies, in order (DOCIDs 1, 2, ...).
inline bool writeLibrary(const QString &path, const QVector<LibraryDatabase::Therapy> &therapies)
{
    Database db(path, Database::CreateFile, QStringLiteral("FixtureLibrary"));
    if (!db.isOpen() || !LibraryDatabase::createSchema(db.handle()))
        return false;
    // All inserts share one transaction that is committed only after every insert succeeded. An
    // insert returning a negative value ends the function early with no commit, so the caller gets
    // false.
    db.transaction();
    LibraryDatabase::Writer writer(db.handle());
    for (const auto &t : therapies)
        if (writer.insert(t) < 0)
            return false;
    return db.commit();
}

// Each frequency becomes one step with the value 60000. For example, therapy("A1", "Rose", {"1.5",
// "2"}) gives the steps {"1.5", 60000} and {"2", 60000}, the CommonName "Rose (other)" and the
// description "About Rose".
inline LibraryDatabase::Therapy therapy(const QString &code, const QString &name,
                                        const QStringList &frequencies,
                                        const QString &description = QString())
{
    LibraryDatabase::Therapy t;
    t.ItemCode = code;
    t.ScientificName = name;
    t.CommonName = name + QStringLiteral(" (other)");
    // This tests isNull, not isEmpty. A caller passing QString("") keeps an empty description, and
    // only the default argument gives the "About" text.
    t.Description = description.isNull() ? QStringLiteral("About ") + name : description;
    for (const QString &f : frequencies)
        t.steps.append({f, 60000});
    return t;
}

// The ScientificName of every therapy, in DOCID order.
inline QStringList libraryNames(const QString &path)
{
    QStringList names;
    Database db(path, Database::ExistingFile, QStringLiteral("FixtureRead"));
    QSqlQuery q = db.query();
    // If the query fails, for example when the file has no Medical table, the list comes back
    // empty instead of failing.
    if (Database::exec(q, QStringLiteral("SELECT ScientificName FROM Medical ORDER BY DOCID")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

// An unreadable or missing file yields an empty QByteArray, so two missing files compare as equal
// hashes.
inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // The result is true only when every byte was written. Truncate drops whatever longer content
    // the file held before.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace Fixtures
