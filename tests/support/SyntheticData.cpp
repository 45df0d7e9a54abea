/*
 * Generates test databases from one seeded QRandomGenerator: writeLibrary and writeClients check
 * the spec, refuse a path that already exists, then let fillLibrary or fillClients create the
 * file, build the tables through the program's own schema code and insert everything inside one
 * transaction. A failed fill rolls back, and its public caller removes the file. Names and
 * sentences are chains of syllables from a fixed table; frequencies and run times include a few
 * deliberate out-of-range or odd values; client photos are JPEG gradients with an inverted disc.
 * All values come from the one generator in a fixed order, so changing the order or number of
 * draws changes what a given seed produces.
 */
#include "SyntheticData.h"

#include "AppointmentBook.h"
#include "ClientDatabase.h"
#include "Database.h"
#include "LibraryDatabase.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

namespace SyntheticData {

namespace {

const QStringList Syllables = {
    QStringLiteral("ka"), QStringLiteral("lo"),  QStringLiteral("mi"),  QStringLiteral("ren"),
    QStringLiteral("sa"), QStringLiteral("tu"),  QStringLiteral("vel"), QStringLiteral("no"),
    QStringLiteral("ri"), QStringLiteral("da"),  QStringLiteral("mar"), QStringLiteral("es"),
    QStringLiteral("ol"), QStringLiteral("ban"), QStringLiteral("fi"),  QStringLiteral("gor"),
};

QString word(QRandomGenerator &rng, int minSyllables, int maxSyllables)
{
    // bounded(min, max) excludes max, hence the +1: 2 to 4 gives 2, 3 or 4 syllables. minSyllables
    // must be at least 1, because w[0] below needs a character.
    const int n = int(rng.bounded(minSyllables, maxSyllables + 1));
    QString w;
    for (int i = 0; i < n; ++i)
        w += Syllables.at(int(rng.bounded(Syllables.size())));
    w[0] = w.at(0).toUpper();
    return w;
}

QString sentence(QRandomGenerator &rng, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << word(rng, 1, 3).toLower();
    return parts.join(QLatin1Char(' ')) + QLatin1Char('.');
}

QString frequencyText(QRandomGenerator &rng)
{
    // kind 0 to 2 (3 in 100) gives 1 to just under 20 Hz, 3 to 5 gives just above 20 kHz up to
    // about 50 kHz, the rest 20 to just under 20000 Hz. The text has 0, 1 or 2 decimals, e.g.
    // 440.567 with one decimal becomes "440.6".
    const int kind = int(rng.bounded(100));
    double hz;
    if (kind < 3)
        hz = 1 + rng.generateDouble() * 18.99; // below the usual lower limit
    else if (kind < 6)
        hz = 20000.01 + rng.generateDouble() * 29999; // above the usual upper limit
    else
        hz = 20 + rng.generateDouble() * 19980;
    return QString::number(hz, 'f', int(rng.bounded(3)));
}

qint64 runTime(QRandomGenerator &rng)
{
    // One run time in ten is 500 to 599999 ms, not a whole second; the rest are 1 to 600 whole
    // seconds.
    if (rng.bounded(10) == 0)
        return rng.bounded(500, 600000); // not a whole second
    return 1000 * qint64(rng.bounded(1, 601));
}

// Steps per therapy adding up to exactly `total`, each at least one, spread
// unevenly the way real libraries are.
QVector<int> stepCounts(QRandomGenerator &rng, int therapies, int total)
{
    // therapies must be at least 1 and total at least therapies. E.g. 3 therapies, 10 steps:
    // 3,3,3, the remainder of 1 gives 4,3,3, then 10 random moves each shift one step from a
    // therapy holding more than one to any therapy, maybe the same, so the sum stays 10 and none
    // drops below 1.
    QVector<int> counts(therapies, total / therapies);
    for (int i = 0; i < total % therapies; ++i)
        ++counts[i];
    for (int moves = 0; moves < total; ++moves) {
        const int from = int(rng.bounded(therapies));
        const int to = int(rng.bounded(therapies));
        if (counts[from] > 1) {
            --counts[from];
            ++counts[to];
        }
    }
    return counts;
}

QByteArray photo(QRandomGenerator &rng, int size, int grain)
{
    // A soft two-colour gradient with a disc: cheap to make, compresses like
    // a small photograph, different for every client.
    QImage image(size, size, QImage::Format_RGB32);
    // Setting the top byte makes both colours fully opaque.
    const QRgb a = rng.generate() | 0xff000000u;
    const QRgb b = rng.generate() | 0xff000000u;
    const int cx = int(rng.bounded(size)), cy = int(rng.bounded(size));
    // The disc's radius is a third of the side: 16 px for size 48, so r2 is 256.
    const int r2 = (size / 3) * (size / 3);
    for (int y = 0; y < size; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // t blends from a at the top-left to nearly b at the bottom-right: for size 48 at x =
            // y = 47, t = 94·255/96 = 249.
            const int t = (x + y) * 255 / (2 * size);
            QRgb c = qRgb((qRed(a) * (255 - t) + qRed(b) * t) / 255,
                          (qGreen(a) * (255 - t) + qGreen(b) * t) / 255,
                          (qBlue(a) * (255 - t) + qBlue(b) * t) / 255);
            // Inside the disc the colour is inverted channel by channel.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r2)
                c = qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
            if (grain > 0) {
                // The offset lies in -grain/2 .. grain - grain/2 and is clamped per channel: grain
                // 24 draws 0..24 and subtracts 12, giving -12..12.
                const int g = int(rng.bounded(grain + 1)) - grain / 2;
                c = qRgb(qBound(0, qRed(c) + g, 255), qBound(0, qGreen(c) + g, 255),
                         qBound(0, qBlue(c) + g, 255));
            }
            line[x] = c;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory as JPEG at quality 80.
    image.save(&buffer, "JPG", 80);
    return bytes;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool refuseExisting(const QString &path, QString *error)
{
    // Any existing path is refused, so the generator never opens a file that was there before.
    if (QFileInfo::exists(path))
        return fail(
            error,
            QStringLiteral("%1 exists already; the generator writes new files only").arg(path));
    return true;
}

bool fillLibrary(const QString &path, const LibrarySpec &spec, Counts *counts, QString *error)
{
    // The seed alone fixes the content, since every draw below comes from this generator.
    QRandomGenerator rng(spec.seed);
    Database db(path, Database::CreateFile, QStringLiteral("synthetic-library"));
    if (!db.isOpen())
        return fail(error, db.lastError());
    if (!LibraryDatabase::createSchema(db.handle()))
        return fail(error, QStringLiteral("cannot create the library tables"));
    // All rows go into this one transaction, committed only when every insert has succeeded.
    if (!db.transaction())
        return fail(error, db.lastError());

    // Drawn before any therapy, so the split of steps depends only on the seed and the two counts.
    const QVector<int> perTherapy = stepCounts(rng, spec.therapies, spec.steps);
    Counts made;
    {
        LibraryDatabase::Writer writer(db.handle());
        for (int i = 0; i < spec.therapies; ++i) {
            LibraryDatabase::Therapy therapy;
            // Item codes are zero-padded to five digits: i = 0 gives S00001.
            therapy.ItemCode = QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            therapy.ScientificName = word(rng, 2, 4) + QLatin1Char(' ') + word(rng, 2, 4);
            // One therapy in four gets a null common name.
            therapy.CommonName = rng.bounded(4) == 0 ? QString() : word(rng, 2, 3);
            // The description has 0 to 39 words, so some are just ".".
            therapy.Description = sentence(rng, int(rng.bounded(0, 40)));
            for (int s = 0; s < perTherapy.at(i); ++s) {
                // Some steps repeat the one before: the duplicate filter's case.
                if (s > 0 && rng.bounded(20) == 0)
                    therapy.steps.append(therapy.steps.last());
                else
                    therapy.steps.append({frequencyText(rng), runTime(rng)});
            }
            // A negative id means the insert failed; the rollback leaves nothing committed.
            if (writer.insert(therapy) < 0) {
                db.rollback();
                return fail(error, writer.lastError());
            }
            ++made.therapies;
            // Steps are counted from what was inserted, copies included.
            made.steps += therapy.steps.size();
        }
    }
    if (!db.commit())
        return fail(error, db.lastError());
    // Counts are written only after the commit; the library fill sets only therapies and steps.
    if (counts) {
        counts->therapies = made.therapies;
        counts->steps = made.steps;
    }
    return true;
}

bool fillClients(const QString &path, const ClientSpec &spec, Counts *counts, QString *error)
{
    QRandomGenerator rng(spec.seed);
    Database db(path, Database::CreateFile, QStringLiteral("synthetic-clients"));
    if (!db.isOpen())
        return fail(error, db.lastError());
    if (!ClientDatabase::createSchema(db.handle()))
        return fail(error, QStringLiteral("cannot create the client tables"));
    if (!db.transaction())
        return fail(error, db.lastError());

    static const QStringList genders = {QStringLiteral("Male"), QStringLiteral("Female"),
                                        QStringLiteral("Other")};
    // Clients without a queue get a null or a "None" queue title, so both forms occur.
    static const QStringList noQueue = {QString(), QStringLiteral("None")};
    Counts made;
    {
        QSqlQuery client(db.handle());
        client.prepare(QStringLiteral(
            "INSERT INTO Clients (FirstName, LastName, Gender, Birthday, BornCity, CurrentCity, "
            "Country, ContactNo, Information, Avatar, Rating, ClientTherapyName) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery queue(db.handle());
        queue.prepare(QStringLiteral(
            "INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (?, ?)"));
        const QDate firstBirthday(1930, 1, 1);
        for (int i = 0; i < spec.clients; ++i) {
            // Queue length is 0 to maxQueue inclusive; with maxQueue 0 nothing is drawn here.
            const int queueLength = spec.maxQueue > 0 ? int(rng.bounded(spec.maxQueue + 1)) : 0;
            // The photo is drawn before the row's other values, so turning photos on or off shifts
            // every later draw and changes names for the same seed.
            const QByteArray avatar =
                spec.photos ? photo(rng, spec.photoSize, spec.photoGrain) : QByteArray();
            // The values must follow the placeholders' column order. Birthdays are 1930-01-01 plus
            // 0 to 29999 days, contact numbers nine digits, ratings "0" to "5"; without photos the
            // avatar is a null byte array.
            const QVariantList values = {
                word(rng, 1, 3),
                word(rng, 2, 4),
                genders.at(int(rng.bounded(genders.size()))),
                firstBirthday.addDays(rng.bounded(30000)).toString(Qt::ISODate),
                word(rng, 2, 3),
                word(rng, 2, 3),
                word(rng, 2, 3),
                QString::number(rng.bounded(100000000, 999999999)),
                sentence(rng, int(rng.bounded(0, 30))),
                spec.photos ? QVariant(avatar) : QVariant(QVariant::ByteArray),
                QString::number(rng.bounded(6)),
                queueLength > 0 ? QStringLiteral("Queue %1").arg(i + 1)
                                : noQueue.at(int(rng.bounded(noQueue.size()))),
            };
            for (int v = 0; v < values.size(); ++v)
                client.bindValue(v, values.at(v));
            if (!client.exec()) {
                db.rollback();
                return fail(error, client.lastError().text());
            }
            // The new client's row id links its queue rows.
            const qint64 clientId = client.lastInsertId().toLongLong();
            ++made.clients;
            if (spec.photos)
                ++made.photos;
            for (int q = 0; q < queueLength; ++q) {
                queue.bindValue(0, clientId);
                // Therapy ids run 1 to libraryTherapies and may repeat within one queue.
                queue.bindValue(1, int(rng.bounded(spec.libraryTherapies)) + 1);
                if (!queue.exec()) {
                    db.rollback();
                    return fail(error, queue.lastError().text());
                }
                ++made.queueRows;
            }
        }
    }
    if (spec.appointments > 0) {
        // The appointments table is made only when asked for, inside the same transaction.
        if (!AppointmentBook::createTable(db.handle())) {
            db.rollback();
            return fail(error, QStringLiteral("cannot create the appointments table"));
        }
        // Booking stamps start 30 days before the first appointment day at 08:00 and grow by 60 to
        // 3599 seconds per booking, so stamps rise in booking order while the appointment dates
        // are random.
        QDateTime booked(spec.firstAppointmentDay.addDays(-30), QTime(8, 0));
        for (int i = 0; i < spec.appointments; ++i) {
            AppointmentBook::Booking b;
            // qMax keeps the bound at least 1, as bounded needs.
            b.ClientID = int(rng.bounded(qMax(1, spec.clients))) + 1;
            b.date = AppointmentDate::of(
                spec.firstAppointmentDay.addDays(rng.bounded(qMax(1, spec.appointmentDays))));
            // Starts fall at hour 7 to 18 on a quarter hour and last 15 to 120 minutes, so the
            // latest stop is 18:45 + 120 min = 20:45, never past midnight.
            const QTime start(int(rng.bounded(7, 19)), 15 * int(rng.bounded(4)));
            b.TimeStart = start.toString(QStringLiteral("HH:mm"));
            b.TimeStop =
                start.addSecs(60 * 15 * int(rng.bounded(1, 9))).toString(QStringLiteral("HH:mm"));
            booked = booked.addSecs(rng.bounded(60, 3600));
            b.TimeStamp = booked;
            if (!AppointmentBook::book(db.handle(), b)) {
                db.rollback();
                return fail(error, QStringLiteral("cannot book an appointment"));
            }
            ++made.appointments;
        }
    }
    if (!db.commit())
        return fail(error, db.lastError());
    // Only the client fields are set; therapies and steps are left as they were.
    if (counts) {
        counts->clients = made.clients;
        counts->photos = made.photos;
        counts->queueRows = made.queueRows;
        counts->appointments = made.appointments;
    }
    return true;
}

} // namespace

bool writeLibrary(const QString &path, const LibrarySpec &spec, Counts *counts, QString *error)
{
    // At least one therapy and one step each, as stepCounts needs for its division and its minimum
    // of one.
    if (spec.therapies < 1 || spec.steps < spec.therapies)
        return fail(error, QStringLiteral("need at least one therapy and one step per therapy"));
    if (!refuseExisting(path, error))
        return false;
    // The file is ours from here: a failed run leaves nothing half-made behind.
    if (fillLibrary(path, spec, counts, error))
        return true;
    // Removing is only reached after refuseExisting proved the path new, so only a file made by
    // this call goes.
    QFile::remove(path);
    return false;
}

bool writeClients(const QString &path, const ClientSpec &spec, Counts *counts, QString *error)
{
    // libraryTherapies matters only when queues are drawn, since it is the bound of each queue
    // row's draw.
    if (spec.clients < 0 || spec.maxQueue < 0 || (spec.maxQueue > 0 && spec.libraryTherapies < 1))
        return fail(error, QStringLiteral("bad client counts"));
    if (!refuseExisting(path, error))
        return false;
    if (fillClients(path, spec, counts, error))
        return true;
    QFile::remove(path);
    return false;
}

} // namespace SyntheticData
