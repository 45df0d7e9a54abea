/*
 * Tests the Appointments table's statements against a real client database. Each test starts from
 * a fresh file in a temporary home: init makes the client schema and the Appointments table, and
 * adds clients 1 and 2. The book helper fills a Booking and stamps each one a minute after the one
 * before, so the order of the calls is also the order of the booking times. The column and
 * describe helpers turn query results and DayAppointment lists into strings that are compared with
 * the expected rows.
 */
#include "AppointmentBook.h"
#include "ClientDatabase.h"
#include "Database.h"
#include "TempHome.h"

#include <QtTest>

#include <memory>

// The Appointments table's statements on a real client database.
class TestAppointmentBook : public QObject
{
    Q_OBJECT
    TempHome home;
    // Made anew in each init and reset in cleanup, so every test sees a file holding only clients
    // 1 and 2 and no appointments.
    std::unique_ptr<Database> db;
    // Month names are written and read with this locale; daysOfAllOrOneClient shows that reading
    // with German finds no day.
    const QLocale english{QLocale::English, QLocale::UnitedStates};
    // The base booking time: the n-th call of book, counted from 0, is stamped booked plus n
    // minutes, so the third call gets 10:02.
    const QDateTime booked{QDate(2026, 11, 2), QTime(10, 0)};

    QSqlDatabase &handle() { return db->handle(); }

    // The ClientID is given explicitly so the tests can book clients 1 and 2 by number.
    void addClient(int id, const QString &first, const QString &last)
    {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO Clients (ClientID, FirstName, LastName) "
                                        "VALUES (?, ?, ?)"),
                         {id, first, last}));
    }

    // Books in the order of the calls: each a minute after the one before.
    bool book(int client, const QDate &day, const QString &start, const QString &stop)
    {
        AppointmentBook::Booking b;
        b.ClientID = client;
        b.date = AppointmentDate::of(day, english);
        b.TimeStart = start;
        b.TimeStop = stop;
        // The post-increment gives the first booking an offset of 0 seconds and each later one 60
        // more.
        b.TimeStamp = booked.addSecs(60 * bookings++);
        return AppointmentBook::book(handle(), b);
    }
    // Set back to 0 in init, so each test's stamps start again at booked.
    int bookings = 0;

    // Gives the first column of every row as text. A statement that fails yields an empty list
    // rather than failing the test.
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery q = db->query();
        if (Database::exec(q, sql))
            while (q.next())
                values << q.value(0).toString();
        return values;
    }

    // Joins seven fields with '|'. A client missing from Clients shows as " " in ofDay's output
    // and as nothing in clientSchedule's output.
    static QStringList describe(const QVector<DayAppointment> &list)
    {
        QStringList texts;
        for (const DayAppointment &a : list)
            texts << QStringList{a.ClientID, a.TimeStart, a.TimeStop, a.clientName,
                                 a.Day,      a.Month,     a.Year}
                         .join('|');
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        // The temporary home lives as long as the test object, so a file from the previous test is
        // removed before CreateFile.
        const QString path = home.path() + "/clients.zvdb";
        QFile::remove(path);
        db = std::make_unique<Database>(path, Database::CreateFile, "book");
        QVERIFY(db->isOpen());
        QVERIFY(ClientDatabase::createSchema(handle()));
        QVERIFY(AppointmentBook::createTable(handle()));
        bookings = 0;
        addClient(1, "Anna", "Kay");
        addClient(2, "Bob", "Ode");
    }
    void cleanup() { db.reset(); }

    void creatingAgainKeepsTheRows()
    {
        QVERIFY(book(1, QDate(2026, 12, 5), "09:00", "10:00"));
        // Creating the table a second time must succeed, keep the booked row and keep the columns
        // in this order.
        QVERIFY(AppointmentBook::createTable(handle()));
        QCOMPARE(column("SELECT COUNT(*) FROM Appointments"), QStringList{"1"});
        QCOMPARE(column("SELECT name FROM pragma_table_info('Appointments')"),
                 (QStringList{"HiveID", "ClientID", "Day", "Month", "Year", "TimeStart", "TimeStop",
                              "TimeStamp"}));
    }

    void storesTheDateTextsAndTheBookingTime()
    {
        QVERIFY(book(2, QDate(2026, 12, 5), "09:00", "10:30"));
        QCOMPARE(column("SELECT ClientID || '|' || Day || '|' || Month || '|' || Year || '|' || "
                        "TimeStart || '|' || TimeStop || '|' || typeof(ClientID) FROM "
                        "Appointments"),
                 QStringList{"2|5|Dec|2026|09:00|10:30|integer"});
        // ISO text, so that ordering by it orders by the time of booking.
        QCOMPARE(QDateTime::fromString(column("SELECT TimeStamp FROM Appointments").value(0),
                                       Qt::ISODateWithMs),
                 booked);
    }

    void aDayListedByStartTimeWithNames()
    {
        const QDate day(2026, 12, 5);
        QVERIFY(book(2, day, "14:00", "15:00"));
        // Client 99 is not in Clients, yet ofDay still lists the booking, with " " for the name,
        // ordered by its start time.
        QVERIFY(book(99, day, "11:00", "11:30")); // the client is gone
        QVERIFY(book(1, day, "09:00", "10:00"));
        QVERIFY(book(1, day.addDays(1), "08:00", "09:00"));
        QCOMPARE(describe(AppointmentBook::ofDay(handle(), AppointmentDate::of(day, english))),
                 (QStringList{"1|09:00|10:00|Anna Kay|5|Dec|2026", "99|11:00|11:30| |5|Dec|2026",
                              "2|14:00|15:00|Bob Ode|5|Dec|2026"}));
    }

    void removingOneRemovesItsTwins()
    {
        const QDate day(2026, 12, 5);
        QVERIFY(book(1, day, "09:00", "10:00"));
        QVERIFY(book(1, day, "09:00", "10:00"));
        QVERIFY(book(1, day, "09:00", "10:30"));            // another end
        QVERIFY(book(2, day, "09:00", "10:00"));            // another client
        QVERIFY(book(1, day.addDays(7), "09:00", "10:00")); // another day
        const QVector<DayAppointment> listed =
            AppointmentBook::ofDay(handle(), AppointmentDate::of(day, english));
        // listed.first() is one of client 1's two 09:00 to 10:00 bookings; both twins go, while
        // rows that differ in end, client or day stay.
        QVERIFY(AppointmentBook::remove(handle(), listed.first()));
        QCOMPARE(column("SELECT ClientID || ' ' || Day || ' ' || TimeStop FROM Appointments "
                        "ORDER BY HiveID"),
                 (QStringList{"1 5 10:30", "2 5 10:00", "1 12 10:00"}));
    }

    void removingAClientLeavesTheOthers()
    {
        QVERIFY(book(1, QDate(2026, 12, 5), "09:00", "10:00"));
        QVERIFY(book(2, QDate(2026, 12, 5), "09:00", "10:00"));
        QVERIFY(book(1, QDate(2027, 1, 5), "09:00", "10:00"));
        QVERIFY(AppointmentBook::removeClient(handle(), "1"));
        QCOMPARE(column("SELECT ClientID FROM Appointments"), QStringList{"2"});
    }

    void removingAllStartsTheKeysAgain()
    {
        for (int i = 0; i < 3; ++i)
            QVERIFY(book(1, QDate(2026, 12, 5), "09:00", "10:00"));
        QVERIFY(AppointmentBook::removeAll(handle()));
        QCOMPARE(column("SELECT COUNT(*) FROM Appointments"), QStringList{"0"});
        QVERIFY(book(2, QDate(2026, 12, 6), "09:00", "10:00"));
        // HiveID starts at 1 again after removeAll, so it resets the key counter as well as
        // deleting the rows.
        QCOMPARE(column("SELECT HiveID FROM Appointments"), QStringList{"1"});
    }

    void daysOfAllOrOneClient()
    {
        QVERIFY(book(1, QDate(2026, 12, 5), "09:00", "10:00"));
        QVERIFY(book(1, QDate(2026, 12, 5), "11:00", "12:00"));
        QVERIFY(book(2, QDate(2026, 12, 20), "09:00", "10:00"));
        QVERIFY(book(2, QDate(2027, 2, 1), "09:00", "10:00"));
        // These rows have a month name English does not know and an impossible date; days and
        // clientDays must name no day for them.
        QVERIFY(db->exec("INSERT INTO Appointments (ClientID, Day, Month, Year) VALUES "
                         "(1, '7', 'Brumaire', '2026'), (1, '31', 'Feb', '2026')"));

        QCOMPARE(AppointmentBook::days(handle(), english),
                 (QSet<QDate>{QDate(2026, 12, 5), QDate(2026, 12, 20), QDate(2027, 2, 1)}));
        QCOMPARE(AppointmentBook::clientDays(handle(), "1", english),
                 QSet<QDate>{QDate(2026, 12, 5)});
        QCOMPARE(AppointmentBook::clientDays(handle(), "2", english),
                 (QSet<QDate>{QDate(2026, 12, 20), QDate(2027, 2, 1)}));
        QVERIFY(AppointmentBook::clientDays(handle(), "3", english).isEmpty());
        // Month names of another language name no day.
        QVERIFY(AppointmentBook::days(handle(), QLocale(QLocale::German)).isEmpty());
    }

    void schedulesInBookingOrder()
    {
        QVERIFY(book(2, QDate(2026, 12, 20), "09:00", "10:00"));
        QVERIFY(book(1, QDate(2026, 12, 3), "08:00", "09:00"));
        QVERIFY(book(99, QDate(2026, 11, 1), "07:00", "08:00"));
        QVERIFY(book(2, QDate(2026, 12, 3), "10:00", "11:00"));
        QCOMPARE(
            describe(AppointmentBook::schedule(handle())),
            (QStringList{"2|09:00|10:00|Bob Ode|20|Dec|2026", "1|08:00|09:00|Anna Kay|3|Dec|2026",
                         "99|07:00|08:00| |1|Nov|2026", "2|10:00|11:00|Bob Ode|3|Dec|2026"}));
        // clientSchedule keeps booking order but leaves the client name empty.
        QCOMPARE(describe(AppointmentBook::clientSchedule(handle(), "2")),
                 (QStringList{"2|09:00|10:00||20|Dec|2026", "2|10:00|11:00||3|Dec|2026"}));
    }

    void noTableNoRows()
    {
        // With the table dropped, each read gives an empty result instead of an error.
        QVERIFY(db->exec("DROP TABLE Appointments"));
        QVERIFY(AppointmentBook::ofDay(handle(), AppointmentDate::of(QDate(2026, 12, 5), english))
                    .isEmpty());
        QVERIFY(AppointmentBook::days(handle(), english).isEmpty());
        QVERIFY(AppointmentBook::schedule(handle()).isEmpty());
    }
};

// No window is shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestAppointmentBook)
#include "test_appointmentbook.moc"
