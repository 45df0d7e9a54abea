/*
 * Converts a plain-text therapy source into Therapy records and writes them to a new library
 * database file. parse reads "[item code]" headers and "key = value" lines, and checks that each
 * block is complete when the next header or the end of the text arrives. It stops at the first
 * error and reports its line number. write builds the database in a ".part" file inside one
 * transaction and replaces the target path only after the commit succeeds.
 */
#include "LibrarySource.h"

#include "Database.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace LibrarySource {

namespace {

// Hertz as stored: digits with at most one "." between digits; never ","
// (readers take "." as the separator whatever the system's number format).
bool isFrequencyText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return pattern.match(text).hasMatch() && text.toDouble() > 0;
}

QString complete(const LibraryDatabase::Therapy &therapy)
{
    // Returns the reason as text, or an empty string when the therapy has a name and at least one
    // step.
    if (therapy.ScientificName.isEmpty())
        return QStringLiteral("therapy %1 has no name").arg(therapy.ItemCode);
    if (therapy.steps.isEmpty())
        return QStringLiteral("therapy %1 has no step").arg(therapy.ItemCode);
    return QString();
}

} // namespace

bool parse(const QString &text, QVector<LibraryDatabase::Therapy> &therapies, QString &error)
{
    therapies.clear();
    // Codes seen so far, so a duplicate anywhere in the text is refused.
    QSet<QString> codes;
    // Line of the current block's header, so an incomplete block is reported where it begins.
    int blockLine = 0;
    // Splitting on "\n" alone leaves a "\r" at each line end, which trimmed() then removes.
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto fail = [&error](int line, const QString &what) {
        error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i).trimmed();
        // Lines are trimmed first, so indented comments are skipped too.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The block being closed must be complete before another may start.
            if (!therapies.isEmpty() && !complete(therapies.last()).isEmpty())
                return fail(blockLine, complete(therapies.last()));
            // The brackets are stripped and the code is trimmed, so "[ A12 ]" gives "A12".
            const QString code = line.mid(1, line.size() - 2).trimmed();
            if (code.isEmpty())
                return fail(lineNo, QStringLiteral("empty item code"));
            if (codes.contains(code))
                return fail(lineNo, QStringLiteral("item code %1 used twice").arg(code));
            codes.insert(code);
            LibraryDatabase::Therapy therapy;
            therapy.ItemCode = code;
            therapies.append(therapy);
            blockLine = lineNo;
            continue;
        }
        // Only the first "=" splits, so a value may itself contain "=".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(lineNo, QStringLiteral("expected \"key = value\" or \"[item code]\""));
        if (therapies.isEmpty())
            return fail(lineNo, QStringLiteral("a value before the first [item code]"));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        LibraryDatabase::Therapy &therapy = therapies.last();
        if (key == QLatin1String("name")) {
            therapy.ScientificName = value;
        } else if (key == QLatin1String("other")) {
            therapy.CommonName = value;
        } else if (key == QLatin1String("description")) {
            // Repeated description lines join with newlines, while name and other keep only their
            // last value.
            if (!therapy.Description.isEmpty())
                therapy.Description += QLatin1Char('\n');
            therapy.Description += value;
        } else if (key == QLatin1String("step")) {
            // Splits on spaces only, skipping runs of them; a tab between the two parts leaves one
            // part and fails.
            const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() != 2)
                return fail(lineNo, QStringLiteral("a step is \"hertz milliseconds\""));
            if (!isFrequencyText(parts.at(0)))
                return fail(lineNo, QStringLiteral("\"%1\" is no frequency").arg(parts.at(0)));
            bool ok = false;
            // The run time must be a positive whole number, so "1.5" or "0" fails.
            const qint64 runTime = parts.at(1).toLongLong(&ok);
            if (!ok || runTime <= 0)
                return fail(lineNo, QStringLiteral("\"%1\" is no run time").arg(parts.at(1)));
            // The frequency is kept as its checked text, not as a number.
            therapy.steps.append({parts.at(0), runTime});
        } else {
            return fail(lineNo, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }
    if (therapies.isEmpty())
        return fail(lines.size(), QStringLiteral("no therapy"));
    if (!complete(therapies.last()).isEmpty())
        return fail(blockLine, complete(therapies.last()));
    return true;
}

bool write(const QVector<LibraryDatabase::Therapy> &therapies, const QString &path, QString &error)
{
    const QString part = path + QStringLiteral(".part");
    // Any existing .part file is removed so the new database starts empty.
    QFile::remove(part);
    {
        // The inner scope closes the database before the file is renamed.
        Database db(part, Database::CreateFile, QStringLiteral("library-source"));
        if (!db.isOpen()) {
            error = db.lastError();
            return false;
        }
        if (!LibraryDatabase::createSchema(db.handle())) {
            error = QStringLiteral("cannot create the tables");
            return false;
        }
        if (!db.transaction()) {
            error = db.lastError();
            return false;
        }
        {
            // Scoped so that the writer is gone before commit runs.
            LibraryDatabase::Writer writer(db.handle());
            for (const auto &therapy : therapies) {
                if (writer.insert(therapy) < 0) {
                    error = writer.lastError();
                    // After the rollback the .part file stays behind and the target path is
                    // untouched.
                    db.rollback();
                    return false;
                }
            }
        }
        if (!db.commit()) {
            error = db.lastError();
            return false;
        }
    }
    // The target is removed first because QFile::rename does not overwrite an existing file;
    // between the two calls the path does not exist.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        error = QStringLiteral("cannot move %1 to %2").arg(part, path);
        return false;
    }
    return true;
}

} // namespace LibrarySource
