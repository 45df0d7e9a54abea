/*
 * Tests the main window's client side bar, which mirrors the client table's selection, and its
 * list of today's appointments. Each test builds a fresh WindowEnvironment, seeds the database
 * through ViewData and only then constructs MainWindow, because the checks expect the window to
 * have read those rows during construction. The tests then find widgets by object name, change the
 * table selection and read back the side bar's labels and photo. The appointment tests start a
 * FakeClock before the window exists, so its listing is made for the chosen day.
 */
#include "AppointmentDate.h"
#include "ChildWidget.h"
#include "ElidedTextChecks.h"
#include "FakeClock.h"
#include "MainWindow.h"
#include "RedPixels.h"
#include "TableTexts.h"
#include "ViewData.h"
#include "WindowEnvironment.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

// The side bar that follows the client table's selection, and the list of
// today's appointments.
class TestClientSideBar : public QObject
{
    Q_OBJECT

private:
    // Builds a record with only the four fields the side bar shows. The default invalid colour
    // leaves Avatar unset, which is how a client without a photo is made.
    static ViewData::Client client(const QString &first, const QString &last,
                                   const QString &contact, const QString &notes,
                                   const QColor &photo = QColor())
    {
        ViewData::Client c;
        c.FirstName = first;
        c.LastName = last;
        c.ContactNo = contact;
        c.Information = notes;
        if (photo.isValid())
            c.Avatar = ViewData::photo(photo);
        return c;
    }

    // Reads the colour at the centre of the label's pixmap, away from any border. It returns an
    // invalid colour when the label holds no picture.
    static QColor photoColour(const QLabel *label)
    {
        const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
        return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
    }

    // The resource picture the side bar must show when a client has no photo, or when it has no
    // client to show.
    static QImage emptyPhotograph() { return QImage(":/assets/DefaultUser.jpg"); }

    // Each channel may differ by at most 15. Pure red (255, 0, 0) therefore matches (250, 8, 3)
    // but not (230, 0, 0).
    static bool closeTo(const QColor &a, const QColor &b)
    {
        return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 &&
               qAbs(a.blue() - b.blue()) < 16;
    }

private Q_SLOTS:
    void followsTheSelection()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, client("Anna", "Kay", "555-1", "Likes mornings", Qt::red)));
        QVERIFY(ViewData::addClient(2, client("Bob", "Ode", "555-2", "Second visit", Qt::blue)));
        QVERIFY(ViewData::addClient(3, client("Cleo", "Pym", "555-3", "No photo")));
        MainWindow window;
        auto *table = child<QTableWidget>(window, "tableClients");
        auto *photo = child<QLabel>(window, "UserAvatarPlaceholder");
        auto *name = child<QLabel>(window, "client_label_Name");
        auto *contact = child<QLabel>(window, "client_Label_ContactNo");
        auto *notes = child<QLabel>(window, "client_Label_Notes");

        // Start-up selects the first client.
        QCOMPARE(name->text(), QString("Anna Kay"));
        // The first client, Anna, was stored with a red photo.
        QVERIFY(closeTo(photoColour(photo), Qt::red));

        // The labels are compared straight after selectRow with no waiting, so the side bar must
        // update within the selection change itself.
        table->selectRow(1);
        QCOMPARE(name->text(), QString("Bob Ode"));
        QCOMPARE(contact->text(), QString("555-2"));
        QCOMPARE(notes->text(), QString("Second visit"));
        QVERIFY(closeTo(photoColour(photo), Qt::blue));
        // The photo is scaled to fill the label rather than drawn at its stored size.
        QVERIFY(photo->hasScaledContents());

        // Cleo was stored without a photo, so the side bar must fall back to the default picture.
        table->selectRow(2);
        QCOMPARE(name->text(), QString("Cleo Pym"));
        QCOMPARE(notes->text(), QString("No photo"));
        // An empty photograph, not the black ground of the frame.
        QCOMPARE(photo->pixmap(Qt::ReturnByValue).toImage(), emptyPhotograph());
    }

    // Stored texts are shown as typed, never read as markup.
    void storedTextsAreShownAsPlainText()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        // Markup goes into the name, the contact number and the notes. If any of it were rendered
        // as rich text, red would show on screen.
        QVERIFY(ViewData::addClient(1, client("<h1 style=color:red>URGENT</h1>", "Kay",
                                              "<font color=red>555</font>",
                                              "<a href='https://x.example/'>click</a> "
                                              "<font color=red>now</font>")));
        MainWindow window;
        // The window must be shown and exposed, because paintsRed checks what is actually painted.
        window.resize(1440, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Switches the stacked pages to index 0 through its property, so the side bar is on
        // screen.
        child<QWidget>(window, "MainStackWidget")->setProperty("currentIndex", 0);
        auto *name = child<QLabel>(window, "client_label_Name");
        // The label shows the first and last names joined by one space, with the tags kept as
        // literal characters.
        QCOMPARE(name->text(), QString("<h1 style=color:red>URGENT</h1> Kay"));
        for (const char *label :
             {"client_label_Name", "client_Label_ContactNo", "client_Label_Notes"}) {
            auto *shown = child<QLabel>(window, label);
            // The object name doubles as the failure message, so a failure shows which label
            // painted red.
            QVERIFY2(!paintsRed(*shown), label);
            QCOMPARE(shown->textFormat(), Qt::PlainText);
        }
    }

    // A long name is cut with "…" on its line, whole as the tool tip; the side
    // bar keeps its width.
    void aLongNameIsCutAndLeavesTheSideBarsWidth_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("cut");
        // Both long rows are 30 + 1 + 23 = 54 characters. The version with blanks checks that
        // spaces do not let the name wrap onto a second line.
        QTest::newRow("54 characters") << "Maximiliane-Friederike-Theodor"
                                       << "Oberhauser-Wittgenstein" << true;
        QTest::newRow("54 characters, many blanks") << "Maximiliane Friederike Theodor"
                                                    << "Oberhauser Wittgenstein" << true;
        QTest::newRow("short") << "Anna"
                               << "Kay" << false;
    }
    void aLongNameIsCutAndLeavesTheSideBarsWidth()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, cut);
        WindowEnvironment environment;
        environment.writeDefaultSettingsWith({}); // not maximised: the side bar shows at 1440
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, client("Anna", "Kay", "555-1", "Notes")));
        QVERIFY(ViewData::addClient(2, client(first, last, "555-2", "Notes")));
        MainWindow window;
        window.resize(1440, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QWidget>(window, "MainStackWidget")->setProperty("currentIndex", 0);
        auto *sideBar = child<QWidget>(window, "widget_UserSideBar");
        auto *name = child<QLabel>(window, "client_label_Name");
        // The side bar may be laid out only after the window is exposed, so the test waits for it.
        QTRY_VERIFY(name->isVisible());
        // The width and line height are taken with the short first name. Selecting the long name
        // must not change them.
        const int sideBarWidth = sideBar->width();
        const int lineHeight = name->height();

        child<QTableWidget>(window, "tableClients")->selectRow(1);
        const QString whole = first + " " + last;
        // cutFault returns an empty string when the label matches the expectation, and a
        // description otherwise. It is called a second time only to print that description.
        QTRY_VERIFY2(ElidedTextChecks::cutFault(name, whole, cut).isEmpty(),
                     qPrintable(ElidedTextChecks::cutFault(name, whole, cut)));
        QCOMPARE(sideBar->width(), sideBarWidth);
        QCOMPARE(name->height(), lineHeight);
        // The label's rectangle is mapped into side-bar coordinates, so the check fails if the
        // name spills past the side bar's edge.
        const QRect inSideBar(name->mapTo(sideBar, QPoint(0, 0)), name->size());
        QVERIFY(sideBar->rect().contains(inSideBar));
    }

    // Bob is removed after the window has read the register, so row 1 still shows him while his
    // record is gone.
    void aClientDeletedElsewhereEmptiesTheSideBar()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, client("Anna", "Kay", "555-1", "Notes", Qt::red)));
        QVERIFY(ViewData::addClient(2, client("Bob", "Ode", "555-2", "Notes", Qt::blue)));
        MainWindow window;
        QVERIFY(ViewData::removeClient(2));
        child<QTableWidget>(window, "tableClients")->selectRow(1);
        // With no record the name is just the separating space, and the contact and notes labels
        // are empty.
        QCOMPARE(child<QLabel>(window, "client_label_Name")->text(), QString(" "));
        QVERIFY(child<QLabel>(window, "client_Label_ContactNo")->text().isEmpty());
        QVERIFY(child<QLabel>(window, "client_Label_Notes")->text().isEmpty());
        QCOMPARE(
            child<QLabel>(window, "UserAvatarPlaceholder")->pixmap(Qt::ReturnByValue).toImage(),
            emptyPhotograph());
    }

    void todaysAppointments_data()
    {
        QTest::addColumn<QDate>("today");
        // The 5th has a one-digit day text and the 23rd a two-digit one. The zero-padded
        // appointment below sorts them apart.
        QTest::newRow("5th, day text without zero") << QDate(2026, 12, 5);
        QTest::newRow("23rd") << QDate(2027, 3, 23);
    }
    void todaysAppointments()
    {
        QFETCH(QDate, today);
        WindowEnvironment environment;
        // The clock is fixed at 9:30 on the tested day before the window is built, so the window's
        // notion of today is the tested date.
        FakeClock clock(QDateTime(today, QTime(9, 30)));
        QVERIFY(ViewData::createClientDatabase());
        QVERIFY(ViewData::addClient(1, client("Anna", "Kay", "", "")));
        QVERIFY(ViewData::addClient(2, client("Bob", "Ode", "", "")));
        QVERIFY(ViewData::createAppointmentsTable());

        // AppointmentDate::of gives the day, month and year texts in the form the scheduler
        // stores, which is the form the listing must match.
        const AppointmentDate day = AppointmentDate::of(today);
        const AppointmentDate nextDay = AppointmentDate::of(today.addDays(1));
        // Same day and month but the following year, so only the year tells this appointment apart
        // from today's.
        const AppointmentDate nextYear = AppointmentDate::of(today.addYears(1));
        // Appointments are inserted out of time order. The expected rows below are in start-time
        // order, so the listing cannot simply follow insertion order.
        QVERIFY(ViewData::addAppointment(2, day.day, day.month, day.year, "14:00", "15:00"));
        QVERIFY(ViewData::addAppointment(1, nextDay.day, nextDay.month, nextDay.year, "08:00",
                                         "09:00"));
        QVERIFY(ViewData::addAppointment(1, nextYear.day, nextYear.month, nextYear.year, "07:00",
                                         "08:00"));
        // Zero-padded day texts are not what the scheduler stores.
        QVERIFY(ViewData::addAppointment(1, today.toString("dd"), day.month, day.year, "06:00",
                                         "06:30"));
        QVERIFY(ViewData::addAppointment(1, day.day, day.month, day.year, "09:00", "10:00"));
        // An appointment whose client is gone.
        QVERIFY(ViewData::addAppointment(99, day.day, day.month, day.year, "11:00", "11:30"));

        MainWindow window;
        auto *list = child<QTableWidget>(window, "list_appointments");
        // Columns: 0 the client id, 1 start, 2 end, 3 name, 4 to 6 day, month and year. Only
        // start, end and name are shown.
        QCOMPARE(list->columnCount(), 7);
        for (int column : {0, 4, 5, 6})
            QVERIFY(list->isColumnHidden(column));
        for (int column : {1, 2, 3})
            QVERIFY(!list->isColumnHidden(column));
        QCOMPARE(list->columnWidth(1), 50);
        QCOMPARE(list->columnWidth(2), 50);

        QStringList expected[] = {{"1", "09:00", "10:00", "Anna Kay"},
                                  {"99", "11:00", "11:30", " "},
                                  {"2", "14:00", "15:00", "Bob Ode"}};
        // A zero-padded day of the 5th is another text; on the 23rd it is the same day.
        const bool paddedIsSame = today.toString("dd") == day.day;
        QCOMPARE(list->rowCount(), paddedIsSame ? 4 : 3);
        int row = paddedIsSame ? 1 : 0;
        if (paddedIsSame)
            QCOMPARE(rowTexts(list, 0).mid(1, 3), (QStringList{"06:00", "06:30", "Anna Kay"}));
        for (QStringList &cells : expected) {
            // Each expected row gains today's day, month and year texts for the hidden columns 4
            // to 6.
            cells << day.day << day.month << day.year;
            QCOMPARE(rowTexts(list, row++), cells);
        }

        // A second listing replaces the first.
        window.LoadAppointments();
        // The same count after a second load shows that the old rows were replaced, not added to.
        QCOMPARE(list->rowCount(), paddedIsSame ? 4 : 3);
    }

    // Only the client database exists. The list must stay empty and still keep its seven columns.
    void noAppointmentsTableYet()
    {
        WindowEnvironment environment;
        QVERIFY(ViewData::createClientDatabase());
        MainWindow window;
        auto *list = child<QTableWidget>(window, "list_appointments");
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->columnCount(), 7);
    }
};

QTEST_MAIN(TestClientSideBar)
#include "test_clientsidebar.moc"
