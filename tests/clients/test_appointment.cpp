/*
 * Tests the appointment dialog on a SchedulerFixture with a fixed today. It covers how the dialog
 * opens on missing or present registers, which bookings it refuses, how the day list and the
 * calendar marks follow clicks, and how deletions and clearing reach the database. Most tests seed
 * rows with the fixture's book helper and then construct the dialog. They drive its widgets,
 * calling slots or emitting signals by hand, and compare "|"-joined rows read from the database
 * and from the tables. Message boxes are answered ahead through the fixture, so no test blocks.
 * PaintableCalendar opens paintCell so that a single cell can be drawn into an image and its
 * pixels checked.
 */
#include "appointment.h"

#include "AppointmentBook.h"
#include "CalendarManager.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "SchedulerFixture.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QtTest>

#include <tuple>

namespace {

// The calendar with its cell painting open to the test.
class PaintableCalendar : public CalendarManager
{
public:
    using CalendarManager::paintCell;
};

CalendarManager *calendar(appointment &dialog)
{
    return child<CalendarManager>(dialog, "calendarWidget");
}

void clickDate(appointment &dialog, const QDate &date)
{
    // Setting the date alone does not emit clicked, so the signal is sent by hand as a user's
    // click would send it.
    calendar(dialog)->setSelectedDate(date);
    emit calendar(dialog)->clicked(date);
}

QString appointmentsOf(const QString &where = QString())
{
    // Rows come in HiveID order, the order they were stored, joined with ";" so that a whole table
    // compares as one string. An empty where lists every row.
    return SchedulerFixture::rows("SELECT ClientID, Day, Month, Year, TimeStart, TimeStop FROM "
                                  "Appointments " +
                                  where + " ORDER BY HiveID")
        .join(QLatin1Char(';'));
}

} // namespace

class TestAppointment : public QObject
{
    Q_OBJECT
    const QDate today = SchedulerFixture::today();

private Q_SLOTS:
    void opensOnARegisterWithoutTheTable()
    {
        SchedulerFixture f;
        f.createClients({"Bob Ode", "Anna Kay"}, false);
        appointment dialog;
        // The count query succeeds with 0 rather than "<failed>", so opening the dialog created
        // the missing Appointments table, with no box shown.
        QCOMPARE(f.rows("SELECT COUNT(*) FROM Appointments"), QStringList{"0"});
        QVERIFY(f.boxes.shown().isEmpty());

        QCOMPARE(dialog.windowTitle(), QString("Client Appointments"));
        // A title bar with the maximise button only: "Finish" is the way out.
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
        // Every client in ClientID order, the id hidden.
        auto *clients = child<QTableWidget>(dialog, "tableWidget_Clients");
        QCOMPARE(f.tableRows(dialog, "tableWidget_Clients"),
                 (QStringList{"1|Bob|Ode", "2|Anna|Kay"}));
        QVERIFY(clients->isColumnHidden(0));
        // The first-name column has a fixed width of 120.
        QCOMPARE(clients->columnWidth(1), 120);
        QCOMPARE(clients->currentRow(), -1);

        auto *list = child<QTableWidget>(dialog, "tableWidget_Appointments");
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->columnCount(), 7);
        // Only columns 1 to 3 stay visible: the start, the stop and the client's name.
        for (int column = 0; column < 7; ++column)
            QCOMPARE(list->isColumnHidden(column), column == 0 || column >= 4);
        // The calendar starts on the fixture's fixed today.
        QCOMPARE(calendar(dialog)->selectedDate(), today);
        QVERIFY(calendar(dialog)->markedDays().isEmpty());
        // Sundays are drawn in green.
        QCOMPARE(calendar(dialog)->weekdayTextFormat(Qt::Sunday).foreground().color(),
                 QColor(0, 128, 0));
    }

    void anUnusableRegisterIsReported()
    {
        SchedulerFixture f; // no client database at all
        appointment dialog;
        // Exactly one box is shown, reporting the database problem, and the client list stays
        // empty.
        QCOMPARE(f.boxes.count(), 1);
        QVERIFY(f.boxes.last().text.startsWith("A Problem occured when I tried to check the "
                                               "client database for updates"));
        QCOMPARE(child<QTableWidget>(dialog, "tableWidget_Clients")->rowCount(), 0);
    }

    void openingTwiceKeepsTheRows()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        {
            // This dialog is destroyed at the end of the block, so the second dialog must read the
            // booking back from the database.
            appointment dialog;
            f.selectClient(dialog, 0);
            f.setTimes(dialog, QTime(9, 0), QTime(10, 0));
            child<QPushButton>(dialog, "pushButton_AddAppointment")->click();
        }
        appointment again;
        // Opening again neither rebuilds the register nor drops the stored row.
        QCOMPARE(appointmentsOf(), QString("1|5|Dec|2026|09:00|10:00"));
        QCOMPARE(f.tableRows(again, "tableWidget_Appointments"),
                 QStringList{"1|09:00|10:00|Anna Kay|5|Dec|2026"});
    }

    void bookingIsRefusedOrStored_data()
    {
        QTest::addColumn<bool>("clientChosen");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("stop");
        // A non-empty value is the title of the warning expected instead of a booking.
        QTest::addColumn<QString>("refusal"); // empty: booked
        QTest::newRow("no client") << false << QTime(9, 0) << QTime(10, 0) << "No Client selected";
        // 00:00 counts as an unset time, so a start at midnight is refused.
        QTest::newRow("start unset")
            << true << QTime(0, 0) << QTime(10, 0) << "Invalid Starting Time";
        QTest::newRow("end unset") << true << QTime(9, 0) << QTime(0, 0) << "Invalid Ending Time";
        // With both times unset only the start is reported, so the checks stop at the first one
        // that fails.
        QTest::newRow("both unset")
            << true << QTime(0, 0) << QTime(0, 0) << "Invalid Starting Time";
        // The dialog does not compare start and stop, so this row and the next are stored as
        // given.
        QTest::newRow("end before start") << true << QTime(15, 30) << QTime(9, 5) << "";
        QTest::newRow("equal times") << true << QTime(9, 5) << QTime(9, 5) << "";
        // One minute past midnight is no longer the unset value.
        QTest::newRow("just after midnight") << true << QTime(0, 1) << QTime(23, 59) << "";
    }
    void bookingIsRefusedOrStored()
    {
        QFETCH(bool, clientChosen);
        QFETCH(QTime, start);
        QFETCH(QTime, stop);
        QFETCH(QString, refusal);
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"});
        appointment dialog;
        // Row 1 is the second client, whose id is 2.
        if (clientChosen)
            f.selectClient(dialog, 1);
        f.setTimes(dialog, start, stop);
        child<QPushButton>(dialog, "pushButton_AddAppointment")->click();

        if (!refusal.isEmpty()) {
            QCOMPARE(f.boxes.count(), 1);
            QCOMPARE(f.boxes.last().title, refusal);
            QCOMPARE(f.boxes.last().kind, MessageBoxes::Kind::Warning);
            QCOMPARE(f.boxes.last().picture, QString(":/assets/Warning.png"));
            QCOMPARE(appointmentsOf(), QString());
            return;
        }
        QVERIFY(f.boxes.shown().isEmpty());
        // Times are stored and listed as "HH:mm" texts.
        const QString times = start.toString("HH:mm") + '|' + stop.toString("HH:mm");
        QCOMPARE(appointmentsOf(), "2|5|Dec|2026|" + times);
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 QStringList{"2|" + times + "|Bob Ode|5|Dec|2026"});
        // The edits keep their values for the next booking.
        QCOMPARE(child<QTimeEdit>(dialog, "timeEdit")->time(), start);
    }

    void storedDateTextsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("month");
        // The stored month is the default locale's short month name, for example "Dez." under
        // German.
        QTest::newRow("C") << QLocale::c() << "Dec";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Dez.";
        // A 12-hour locale: the time edits still show 24-hour texts.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Dec";
        // Digits of its own: the times stay "HH:mm" in ASCII digits.
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("ar_EG") << arabic << arabic.monthName(12, QLocale::ShortFormat);
    }
    void storedDateTextsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        // A default-constructed QLocale captures the current default, so it can be restored
        // afterwards.
        const QLocale previous;
        QLocale::setDefault(locale);
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        QStringList listed;
        QVector<DayAppointment> found;
        {
            appointment dialog;
            f.selectClient(dialog, 0);
            clickDate(dialog, QDate(2026, 12, 5));
            f.setTimes(dialog, QTime(14, 5), QTime(15, 0));
            child<QPushButton>(dialog, "pushButton_AddAppointment")->click();
            listed = f.tableRows(dialog, "tableWidget_Appointments");
        }
        {
            // The main window looks today up with the same helper.
            Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "read");
            // The lookup by date must find the row even though the month text was written in this
            // locale.
            found = AppointmentBook::ofDay(db.handle(), AppointmentDate::of(QDate(2026, 12, 5)));
        }
        // The locale is restored before any comparison, because a failing QCOMPARE returns at once
        // and would otherwise leave it changed for later tests.
        QLocale::setDefault(previous);

        QFETCH(QString, month);
        QCOMPARE(appointmentsOf(), "1|5|" + month + "|2026|14:05|15:00");
        QCOMPARE(listed, QStringList{"1|14:05|15:00|Anna Kay|5|" + month + "|2026"});
        QCOMPARE(found.size(), 1);
    }

    void theDayIsListedByStartTimeWithOrphans()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"});
        // Bookings are stored out of order, and the list must still come out sorted by start time.
        f.book(2, today, "14:00", "15:00");
        f.book(99, today, "11:00", "11:30"); // the client was deleted
        f.book(1, today, "09:00", "10:00");
        f.book(1, today.addDays(1), "08:00", "09:00");
        appointment dialog;
        // The row of the deleted client shows a single space as its name.
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 (QStringList{"1|09:00|10:00|Anna Kay|5|Dec|2026", "99|11:00|11:30| |5|Dec|2026",
                              "2|14:00|15:00|Bob Ode|5|Dec|2026"}));
        // Clicking the next day lists only that day's booking.
        clickDate(dialog, today.addDays(1));
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 QStringList{"1|08:00|09:00|Anna Kay|6|Dec|2026"});
        // Moving the selection without a click lists nothing new.
        calendar(dialog)->setSelectedDate(today);
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments").size(), 1);
    }

    // A long name stays on its row's one line in the client list and the
    // day list, cut with "…" where its column is too narrow, never wrapped
    // onto a line the row hides; the whole name is its cell's tool tip.
    void aLongNameIsCutOnItsLineWithTheWholeAsToolTip()
    {
        SchedulerFixture f;
        // Both parts are long enough to exceed their column widths, which the check below confirms
        // for each cell.
        const QString first = "Bartholomew-Maximilian-Fredrik";
        const QString last = "von Oberhauser Wittgenstein Ko";
        f.createClients({first + " " + last});
        f.book(1, today, "09:00", "10:00");
        appointment dialog;
        // Shown and exposed so that the column widths and font metrics are those of a laid-out
        // window.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *clients = child<QTableWidget>(dialog, "tableWidget_Clients");
        auto *day = child<QTableWidget>(dialog, "tableWidget_Appointments");
        // The client list shows the last name in its column, and the day list shows the full name.
        const std::tuple<QTableWidget *, int, QString> cells[] = {
            {clients, appointment::LastNameColumn, last},
            {day, appointment::ClientNameColumn, first + " " + last}};
        for (const auto &[table, column, whole] : cells) {
            const QTableWidgetItem *item = table->item(0, column);
            QVERIFY(item);
            QCOMPARE(item->text(), whole);
            QCOMPARE(item->toolTip(), whole);
            // Wider than its column: shown cut on one line.
            QVERIFY2(table->fontMetrics().horizontalAdvance(whole) > table->columnWidth(column),
                     qPrintable(QString("%1: %2 in %3")
                                    .arg(whole)
                                    .arg(table->fontMetrics().horizontalAdvance(whole))
                                    .arg(table->columnWidth(column))));
            // Word wrap is off and the elide mode cuts at the right, so the text stays on one
            // line.
            QVERIFY(!table->wordWrap());
            QCOMPARE(table->textElideMode(), Qt::ElideRight);
        }
    }

    void aDoubleClickRemovesTheIdenticalRowsTogether()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"});
        f.book(1, today, "09:00", "10:00");
        // Two identical bookings of the first client today, plus another client's booking and a
        // later day.
        f.book(1, today, "09:00", "10:00");
        f.book(2, today, "09:00", "10:00");
        f.book(1, today.addDays(3), "09:00", "10:00");
        appointment dialog;
        auto *list = child<QTableWidget>(dialog, "tableWidget_Appointments");
        QCOMPARE(list->rowCount(), 3);
        list->setCurrentCell(0, 1);
        // The double-click signal is emitted by hand on row 0.
        emit list->doubleClicked(list->currentIndex());

        QVERIFY(f.boxes.shown().isEmpty()); // without asking
        // Both identical rows leave the database together. The other client's row and the later
        // day stay.
        QCOMPARE(appointmentsOf(), QString("2|5|Dec|2026|09:00|10:00;1|8|Dec|2026|09:00|10:00"));
        // Only the clicked row leaves the list at once; its twin goes at the next listing.
        QCOMPARE(
            f.tableRows(dialog, "tableWidget_Appointments"),
            (QStringList{"1|09:00|10:00|Anna Kay|5|Dec|2026", "2|09:00|10:00|Bob Ode|5|Dec|2026"}));
        // Today stays marked because the other client's booking is still on it.
        QCOMPARE(calendar(dialog)->markedDays(), (QSet<QDate>{today, today.addDays(3)}));
        // Listing today again drops the twin that was still shown.
        clickDate(dialog, today);
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 QStringList{"2|09:00|10:00|Bob Ode|5|Dec|2026"});
    }

    // The clicked row leaves the list only when its rows left the database.
    void aDeletionTheDatabaseRefusesLeavesTheRowShown()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, today, "09:00", "10:00");
        f.book(1, today, "11:00", "12:00");
        {
            Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestWrite");
            // The trigger aborts every DELETE on Appointments, so the dialog's deletion fails.
            QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE DELETE ON Appointments "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        appointment dialog;
        auto *list = child<QTableWidget>(dialog, "tableWidget_Appointments");
        list->setCurrentCell(0, 1);
        emit list->doubleClicked(list->currentIndex());

        // Both rows are still stored and both are still listed.
        QCOMPARE(appointmentsOf(), QString("1|5|Dec|2026|09:00|10:00;1|5|Dec|2026|11:00|12:00"));
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 (QStringList{"1|09:00|10:00|Anna Kay|5|Dec|2026",
                              "1|11:00|12:00|Anna Kay|5|Dec|2026"}));
    }

    void clearingEverythingAsksAndStartsTheKeysAgain()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, today, "09:00", "10:00");
        f.book(1, today.addDays(1), "09:00", "10:00");
        appointment dialog;

        f.boxes.answerNext(QMessageBox::No);
        child<QPushButton>(dialog, "Button_ClearAllAppointments")->click();
        QCOMPARE(f.boxes.last().title, QString("Confirm Schedule Clearing Action"));
        // No is the default button, so pressing Enter keeps the schedule.
        QCOMPARE(f.boxes.last().defaultButton, QMessageBox::No);
        QCOMPARE(f.rows("SELECT COUNT(*) FROM Appointments"), QStringList{"2"});

        f.boxes.answerNext(QMessageBox::Yes);
        child<QPushButton>(dialog, "Button_ClearAllAppointments")->click();
        // After Yes the table is empty, the list is empty and no day is marked.
        QCOMPARE(f.rows("SELECT COUNT(*) FROM Appointments"), QStringList{"0"});
        QCOMPARE(child<QTableWidget>(dialog, "tableWidget_Appointments")->rowCount(), 0);
        QVERIFY(calendar(dialog)->markedDays().isEmpty());

        f.selectClient(dialog, 0);
        f.setTimes(dialog, QTime(9, 0), QTime(10, 0));
        child<QPushButton>(dialog, "pushButton_AddAppointment")->click();
        // The next booking gets HiveID 1, so clearing also restarted the key sequence rather than
        // only deleting rows.
        QCOMPARE(f.rows("SELECT HiveID FROM Appointments"), QStringList{"1"});
    }

    void clearingOneClientAsksByFirstName()
    {
        SchedulerFixture f;
        // A first name in angle brackets tests that the question text escapes it.
        f.createClients({"<Anna> Kay", "Bob Ode"});
        f.book(1, today, "09:00", "10:00");
        f.book(2, today, "11:00", "12:00");
        appointment dialog;

        // Without a selected client only a warning is shown.
        dialog.clearOnlySelectedclientsAppointments();
        QCOMPARE(f.boxes.last().title, QString("No Client selected"));

        f.selectClient(dialog, 0);
        f.boxes.answerNext(QMessageBox::No);
        dialog.clearOnlySelectedclientsAppointments();
        QCOMPARE(f.boxes.last().kind, MessageBoxes::Kind::Question);
        // The name is shown as typed, not read as markup.
        QVERIFY(f.boxes.last().text.contains("<b>&lt;Anna&gt;?</b>"));
        QCOMPARE(f.rows("SELECT COUNT(*) FROM Appointments"), QStringList{"2"});

        f.boxes.answerNext(QMessageBox::Yes);
        dialog.clearOnlySelectedclientsAppointments();
        // Only the first client's booking is gone; the second client's stays stored and listed.
        QCOMPARE(appointmentsOf(), QString("2|5|Dec|2026|11:00|12:00"));
        QCOMPARE(f.tableRows(dialog, "tableWidget_Appointments"),
                 QStringList{"2|11:00|12:00|Bob Ode|5|Dec|2026"});
    }

    void theCalendarMarksAllDaysOrOneClients()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode", "Cleo Pym"});
        // The first client has two days, one of them with two bookings; the second has two days,
        // one in the next year.
        f.book(1, QDate(2026, 12, 5), "09:00", "10:00");
        f.book(1, QDate(2026, 12, 12), "09:00", "10:00");
        f.book(1, QDate(2026, 12, 12), "11:00", "12:00");
        f.book(2, QDate(2026, 12, 20), "09:00", "10:00");
        f.book(2, QDate(2027, 1, 2), "09:00", "10:00");
        {
            // A month text the locale does not know (it changed after booking).
            Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "write");
            QVERIFY(db.exec("INSERT INTO Appointments (ClientID, Day, Month, Year) VALUES (3, "
                            "'7', 'Brumaire', '2026')"));
        }
        // The row with the unknown month marks no day, so all clients together mark only these
        // four dates.
        const QSet<QDate> all{QDate(2026, 12, 5), QDate(2026, 12, 12), QDate(2026, 12, 20),
                              QDate(2027, 1, 2)};
        appointment dialog;
        QCOMPARE(calendar(dialog)->markedDays(), all);

        auto *clients = child<QTableWidget>(dialog, "tableWidget_Clients");
        f.selectClient(dialog, 1);
        // Making a row current does not change the marks; the clicked signal does.
        emit clients->clicked(clients->currentIndex());
        QCOMPARE(calendar(dialog)->markedDays(),
                 (QSet<QDate>{QDate(2026, 12, 20), QDate(2027, 1, 2)}));
        f.selectClient(dialog, 2);
        emit clients->clicked(clients->currentIndex());
        // The third client's only row has the unknown month, so nothing is marked.
        QVERIFY(calendar(dialog)->markedDays().isEmpty());

        child<QPushButton>(dialog, "Button_ShowAllAppointments")->click();
        // The show-all button marks every client's days again.
        QCOMPARE(calendar(dialog)->markedDays(), all);

        f.selectClient(dialog, 0);
        emit clients->clicked(clients->currentIndex());
        QCOMPARE(calendar(dialog)->markedDays(),
                 (QSet<QDate>{QDate(2026, 12, 5), QDate(2026, 12, 12)}));
        // A date clicked afterwards marks every client's days again.
        clickDate(dialog, QDate(2026, 12, 12));
        QCOMPARE(calendar(dialog)->markedDays(), all);
    }

    void aMarkedCellIsFramedAndTinted()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, today, "09:00", "10:00");
        PaintableCalendar cal;
        // A 40 by 30 cell, whose outermost pixels are (0,0) and (39,29).
        const QRect cell(0, 0, 40, 30);
        auto paint = [&](const QDate &date) {
            QImage image(cell.size(), QImage::Format_ARGB32);
            // A white background gives a known colour to measure the tint against.
            image.fill(Qt::white);
            QPainter painter(&image);
            cal.paintCell(&painter, cell, date);
            return image;
        };
        const QImage marked = paint(today);
        const QImage plain = paint(today.addDays(1));
        // The frame along the outermost pixels, in the pen's colour.
        QCOMPARE(marked.pixelColor(0, 0), QColor(140, 255, 0));
        QCOMPARE(marked.pixelColor(39, 29), QColor(140, 255, 0));
        QVERIFY(plain.pixelColor(0, 0) != QColor(140, 255, 0));
        // Inside, the translucent green over the cell as drawn.
        const QColor inside = marked.pixelColor(3, 3);
        const QColor before = plain.pixelColor(3, 3);
        // The tint raises green and lowers red, unless red was already zero where the cell is
        // drawn.
        QVERIFY(inside.green() >= before.green());
        QVERIFY(inside.red() < before.red() || before.red() == 0);

        // setColor changes the frame's pen and is readable as the "color" property.
        cal.setColor(Qt::red);
        QCOMPARE(cal.property("color").value<QColor>(), QColor(Qt::red));
        QCOMPARE(paint(today).pixelColor(0, 0), QColor(Qt::red));
    }

    void theContextMenuOffersTheClientsActions()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        appointment dialog;
        auto *clients = child<QTableWidget>(dialog, "tableWidget_Clients");
        // Calling the slot with no client selected creates no menu.
        dialog.on_tableWidget_Clients_customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!dialog.findChild<QMenu *>("ResaultMenu"));

        f.selectClient(dialog, 0);
        emit clients->customContextMenuRequested(QPoint(5, 5));
        // A QPointer turns null once the menu is destroyed, which the last check waits for.
        QPointer<QMenu> menu = dialog.findChild<QMenu *>("ResaultMenu");
        QVERIFY(menu);
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        // Both entries use the client's first name, with a separator between them.
        QCOMPARE(texts,
                 (QStringList{"Export Anna's Schedule", "-", "Clear All Anna's Appointments"}));

        // Choosing the second entry clears that client's appointments.
        f.boxes.answerNext(QMessageBox::No);
        // Index 2 is the clearing entry because the separator takes index 1.
        menu->actions().at(2)->trigger();
        QCOMPARE(f.boxes.last().title, QString("Confirm Schedule Clearing Action"));

        // Closed, it goes.
        menu->close();
        // QTRY_VERIFY keeps processing events until the closed menu has been destroyed.
        QTRY_VERIFY(menu.isNull());
    }
};

QTEST_MAIN(TestAppointment)
#include "test_appointment.moc"
