/*
 * Drives the client dialog the way a user would and checks what lands in the Clients table of the
 * client database. Before each test, init sets up a fresh temporary home, fake message boxes, fake
 * file choosers, fake cameras and a new client database; cleanup drops them in reverse order.
 * Helpers read every Clients row back through their own connection, run raw SQL, and compare
 * pictures by the colour at their centre within a tolerance, because stored photographs are JPEG
 * and never come back exact. Records are seeded through ViewData before a dialog opens on a client
 * id; an empty id opens the dialog for a new client.
 */
#include "AddNewClientDialog.h"
#include "ChildWidget.h"
#include "ClientPhoto.h"
#include "Database.h"
#include "FakeCameras.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "ViewData.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraViewfinder>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtSql>
#include <QtTest>

namespace {

// Looks up a line edit in the dialog by its object name, so a test can type into or read a field
// without holding the widget.
QLineEdit *field(const QObject &dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

// Presses the dialog's save button. The tests show its label is "Add Client" for a new record and
// "Update Client" for an edit, so one helper serves both paths.
void save(const QObject &dialog)
{
    child<QPushButton>(dialog, "pushButton_2")->click();
}

// The Clients rows, every column as text except Avatar (given apart).
struct Row
{
    QStringList texts; // ClientID to ClientTherapyName without Avatar
    // Raw bytes of column 10, kept apart from the texts so that JPEG data can be decoded and
    // compared as a picture instead of as a string.
    QByteArray avatar;
};

// Reads the whole Clients table in ClientID order through the connection named "TestRead". If the
// SELECT fails, it returns an empty vector, which the tests then see as zero rows.
QVector<Row> clientRows()
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestRead");
    QSqlQuery q = db.query();
    QVector<Row> rows;
    if (!q.exec("SELECT * FROM Clients ORDER BY ClientID"))
        return rows;
    while (q.next()) {
        Row row;
        // Column 10 is skipped in texts. Texts indices therefore equal column numbers up to 9, and
        // every later column sits one lower: texts[10] holds column 11 and texts[11] holds column
        // 12. A SQL NULL becomes the marker "<null>", so it can be told apart from an empty
        // string.
        for (int i = 0; i < q.record().count(); ++i) {
            if (i == 10)
                row.avatar = q.value(i).toByteArray();
            else
                row.texts << (q.value(i).isNull() ? QString("<null>") : q.value(i).toString());
        }
        rows << row;
    }
    return rows;
}

// Runs one raw statement on the client database through the connection named "TestWrite" and
// returns whether it succeeded. The tests use it to install triggers that make saves fail.
bool run(const QString &sql)
{
    Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "TestWrite");
    return db.exec(sql);
}

// Builds a picture of one flat colour, so that scaling and JPEG encoding cannot move its centre
// colour far from the colour given.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Returns the picture the dialog currently shows in its UserImage label. The result is a null
// image when the label holds no pixmap.
QImage shownPicture(const QObject &dialog)
{
    return child<QLabel>(dialog, "UserImage")->pixmap(Qt::ReturnByValue).toImage();
}

// Treats two colours as equal when each channel differs by less than 16. JPEG encoding shifts
// colours a little: for example, (30,90,200) and (36,85,210) pass, while (30,90,200) and
// (30,90,220) do not.
bool similar(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 &&
           qAbs(a.blue() - b.blue()) < 16;
}

// Samples the middle pixel, for example (32,24) in a 64x48 image. The middle stays inside a flat
// or half-split picture even after it has been scaled.
QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A client with every column filled and a 64x48 photograph, so that a round trip can show a change
// in any one of them.
ViewData::Client fullClient()
{
    ViewData::Client c;
    c.FirstName = "Jane";
    c.LastName = "Doe";
    c.Gender = "Female";
    c.BornCity = "Lyon";
    c.CurrentCity = "Graz";
    c.Country = "Germany";
    c.ContactNo = "+43 664 1234";
    c.Information = "Prefers mornings.\nAllergic to nothing.";
    c.Avatar = ViewData::photo(QColor(30, 90, 200), 64, 48);
    c.Rating = "4";
    c.ClientTherapyName = "Evening";
    return c;
}

// A JPEG of the picture with an Exif orientation tag (1 as stored, 3 upside
// down, 6 to be turned 90 degrees clockwise, 8 anticlockwise), as phone
// cameras write them.
bool writeJpegWithOrientation(const QImage &picture, int orientation, const QString &path)
{
    // The JPEG is encoded into memory first, so that an APP1 segment can be spliced in before the
    // file is written.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG", 95))
        return false;
    // Big-endian TIFF header and one IFD entry: Orientation, SHORT, 1 value.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
    tiff += char(0);
    // The SHORT value goes into the first two bytes of the four-byte value field, high byte first,
    // so the orientation must fit in one byte.
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next IFD
    const QByteArray exif = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts itself but not the marker. Tracing the code: tiff is 8+2+8+1+1+2+4
    // = 26 bytes, exif is 6+26 = 32, so the length is 34, written high byte first.
    const int length = exif.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    jpeg.insert(2, segment); // right after the start-of-image marker
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

// The exact warning shown when a required name is empty. The test compares it in full.
const char *const RequiredText =
    "Required fields are empty, please verify all information before trying again...";

} // namespace

// The client record dialog: the required names, the defaults of a new
// record, the edit round trip, failed saves and loads, and the photograph
// from a file, the default picture or a webcam still.
class TestClientDialog : public QObject
{
    Q_OBJECT

private:
    // The order of declaration matters little here, because init and cleanup create and drop these
    // fixtures explicitly.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FakeFileDialogs> files;
    std::unique_ptr<FakeCameras> cameras;

private Q_SLOTS:
    // Runs before every test function and every data row, so each starts with an empty Clients
    // table and fresh fakes that have recorded nothing yet.
    void init()
    {
        home = std::make_unique<TempHome>();
        boxes = std::make_unique<FakeMessageBoxes>();
        files = std::make_unique<FakeFileDialogs>();
        cameras = std::make_unique<FakeCameras>();
        QVERIFY(ViewData::createClientDatabase());
    }
    void cleanup()
    {
        // Tests change the default locale to control date formats, so it is put back here before
        // the next test.
        QLocale::setDefault(QLocale::c());
        cameras.reset();
        files.reset();
        boxes.reset();
        home.reset();
        // Checks that the dialog and the helpers closed their database connections, so no
        // connection under the default name survives a test.
        QVERIFY(!QSqlDatabase::contains(Database::defaultConnectionName()));
    }

    void requiredNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no first name") << ""
                                       << "Doe" << true;
        QTest::newRow("no last name") << "Jane"
                                      << "" << true;
        QTest::newRow("neither") << ""
                                 << "" << true;
        // A field holding only spaces counts as filled: the names are stored as typed, without
        // trimming.
        QTest::newRow("blanks are names") << " "
                                          << "  " << false;
        QTest::newRow("both") << "Jane"
                              << "Doe" << false;
    }
    void requiredNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, refused);
        AddNewClientDialog dialog{QString()};
        field(dialog, "input_FirstName")->setText(first);
        field(dialog, "input_LastName")->setText(last);
        save(dialog);
        // A refused save writes no row and leaves the dialog rejected. An accepted save writes
        // exactly one row.
        QCOMPARE(clientRows().size(), refused ? 0 : 1);
        QCOMPARE(dialog.result(), refused ? int(QDialog::Rejected) : int(QDialog::Accepted));
        if (refused) {
            QCOMPARE(boxes->count(), 1);
            QCOMPARE(boxes->last().text, QString(RequiredText));
            QCOMPARE(boxes->last().title, QString());
            QCOMPARE(boxes->last().picture, QString(":/assets/Warning.png"));
            QCOMPARE(boxes->last().pictureSize, 128);
            // The defaults are not yet written into the fields.
            QCOMPARE(field(dialog, "input_BornCity")->text(), QString());
            QCOMPARE(child<QTextEdit>(dialog, "input_Notes")->toPlainText(), QString());
        } else {
            QCOMPARE(boxes->count(), 0);
            // Texts 1 and 2 are the first and last name columns.
            QCOMPARE(clientRows()[0].texts.mid(1, 2), (QStringList{first, last}));
        }
    }

    void namesStopAtThirtyCharacters()
    {
        AddNewClientDialog dialog{QString()};
        // Typing 31 characters leaves 30, so the limit applies to keyboard input.
        QTest::keyClicks(field(dialog, "input_FirstName"), QString(31, 'a'));
        QCOMPARE(field(dialog, "input_FirstName")->text(), QString(30, 'a'));
    }

    void aNewClientGetsTheDefaults()
    {
        AddNewClientDialog dialog{QString()};
        QCOMPARE(dialog.windowTitle(), QString("Add New Client"));
        QCOMPARE(child<QPushButton>(dialog, "pushButton_2")->text(), QString("Add Client"));
        QCOMPARE(child<QLabel>(dialog, "MainHeaderLabel")->text(), QString("New Client Profile"));
        auto *countries = child<QComboBox>(dialog, "comboBox_Country");
        // The country list has 246 entries, starting with Afghanistan. The preselected entry is
        // the system's country when the list has it; otherwise it is the first entry.
        QCOMPARE(countries->count(), 246);
        QCOMPARE(countries->itemText(0), QString("Afghanistan"));
        const QString systemCountry = QLocale::countryToString(QLocale::system().country());
        QCOMPARE(countries->currentText(),
                 countries->findText(systemCountry) >= 0 ? systemCountry : "Afghanistan");
        // The birthday is stored as text, so the expected value is whatever the date edit displays
        // for 2000-01-01 under the current locale.
        const QString shownDate = child<QDateEdit>(dialog, "dateEdit")->text();
        QCOMPARE(child<QDateEdit>(dialog, "dateEdit")->date(), QDate(2000, 1, 1));

        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");
        save(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QVector<Row> rows = clientRows();
        QCOMPARE(rows.size(), 1);
        // Empty optional fields are saved as "Unknown", the notes as "None" and the rating as "0".
        // The last column is left NULL.
        QCOMPARE(rows[0].texts,
                 (QStringList{"1", "Jane", "Doe", "Male", shownDate, "Unknown", "Unknown",
                              countries->currentText(), "Unknown", "None", "0", "<null>"}));
        // The default picture, as JPEG.
        QImage stored;
        QVERIFY(stored.loadFromData(rows[0].avatar, "JPG"));
        // With no photograph chosen, the default picture is stored at its own size.
        QCOMPARE(stored.size(), QImage(ClientPhoto::defaultPicture()).size());
        QVERIFY(similar(centre(stored), centre(QImage(ClientPhoto::defaultPicture()))));
    }

    // A record opened and saved without changes keeps every column but the
    // photograph's bytes (which are encoded again), also when its birthday
    // was written in another format than the one in force.
    void anEditRoundTripChangesNothing_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("birthday");
        // Three locales times five birthday strings give fifteen rows. They include strings that
        // match no format and an empty string, which must all survive unchanged.
        for (const char *locale : {"C", "en_US", "de_DE"}) {
            const QString shown = QLocale(locale).toString(
                QDate(1985, 3, 7), QLocale(locale).dateFormat(QLocale::ShortFormat));
            QTest::addRow("%s, own format", locale) << locale << shown;
            QTest::addRow("%s, year first", locale) << locale << "1985/03/07";
            QTest::addRow("%s, other locale", locale) << locale << "07.03.1985 (de)";
            QTest::addRow("%s, empty", locale) << locale << "";
            QTest::addRow("%s, this century", locale)
                << locale
                << QLocale(locale).toString(QDate(2012, 11, 30),
                                            QLocale(locale).dateFormat(QLocale::ShortFormat));
        }
    }
    void anEditRoundTripChangesNothing()
    {
        QFETCH(QString, locale);
        QFETCH(QString, birthday);
        QLocale::setDefault(QLocale(locale));
        ViewData::Client client = fullClient();
        client.Birthday = birthday;
        QVERIFY(ViewData::addClient(1, client));
        ViewData::Client other;
        other.FirstName = "Bob";
        other.LastName = "Baker";
        // A second client with only names is added, to show that saving record 1 leaves other rows
        // untouched, including their photograph bytes.
        QVERIFY(ViewData::addClient(2, other));
        const QVector<Row> before = clientRows();

        AddNewClientDialog dialog("1");
        QCOMPARE(dialog.windowTitle(), QString("Edit Client Profile"));
        QCOMPARE(child<QPushButton>(dialog, "pushButton_2")->text(), QString("Update Client"));
        QCOMPARE(child<QLabel>(dialog, "MainHeaderLabel")->text(), QString("Edit Client Profile"));
        QCOMPARE(field(dialog, "input_FirstName")->text(), QString("Jane"));
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Country")->currentText(), QString("Germany"));
        // A stored rating of "4" selects combo box index 4, so the rating is matched to the index
        // as a number.
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Rating")->currentIndex(), 4);
        save(dialog);
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const QVector<Row> after = clientRows();
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[0].texts, before[0].texts);
        QCOMPARE(after[1].texts, before[1].texts);
        // The photograph of the saved record is compared by size and colour, not by bytes, because
        // the dialog encodes it again.
        QCOMPARE(after[1].avatar, before[1].avatar);
        QImage photo;
        QVERIFY(photo.loadFromData(after[0].avatar, "JPG"));
        QCOMPARE(photo.size(), QSize(64, 48));
        QVERIFY(similar(centre(photo), QColor(30, 90, 200)));
    }

    void editedValuesAreStored()
    {
        // The en_US short date format is used here, so the birthday edited below is stored as
        // "12/24/90".
        QLocale::setDefault(QLocale("en_US"));
        QVERIFY(ViewData::addClient(1, fullClient()));
        AddNewClientDialog dialog("1");
        field(dialog, "input_FirstName")->setText("Janet");
        child<QComboBox>(dialog, "comboBox_Rating")->setCurrentIndex(5);
        child<QComboBox>(dialog, "comboBox_Gender")->setCurrentIndex(3);
        child<QDateEdit>(dialog, "dateEdit")->setDate(QDate(1990, 12, 24));
        // A cleared contact number is stored as "Unknown", as it is for a new record.
        field(dialog, "input_ContactNo")->clear();
        save(dialog);
        const QStringList texts = clientRows()[0].texts;
        QCOMPARE(texts[1], QString("Janet"));
        QCOMPARE(texts[3], QString("Other"));
        QCOMPARE(texts[4], QString("12/24/90"));
        QCOMPARE(texts[8], QString("Unknown"));
        QCOMPARE(texts[10], QString("5"));
    }

    // Values the dialog cannot show: a colour group outside the six shows
    // and saves as none; an unknown gender or country leaves the choice.
    void unknownStoredValues_data()
    {
        QTest::addColumn<QString>("rating");
        QTest::addColumn<int>("shown");
        // Only ratings 0 to 5 select themselves. Anything else, including text, shows index 0 and
        // is saved back as "0".
        QTest::newRow("the last group") << "5" << 5;
        QTest::newRow("one past the last") << "6" << 0;
        QTest::newRow("seven") << "7" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("not a number") << "red" << 0;
    }
    void unknownStoredValues()
    {
        QFETCH(QString, rating);
        QFETCH(int, shown);
        ViewData::Client client = fullClient();
        client.Rating = rating;
        // A gender or country missing from the combo boxes keeps the box's existing selection,
        // Male for gender, and that selection is what gets saved.
        client.Gender = "unspecified";
        client.Country = "Atlantis";
        QVERIFY(ViewData::addClient(1, client));
        AddNewClientDialog dialog("1");
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Rating")->currentIndex(), shown);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Gender")->currentText(), QString("Male"));
        save(dialog);
        const QStringList texts = clientRows()[0].texts;
        QCOMPARE(texts[10], QString::number(shown));
        QCOMPARE(texts[3], QString("Male"));
        QVERIFY(texts[7] != "Atlantis");
    }

    void aLongImportedNameIsKeptWhole()
    {
        ViewData::Client client = fullClient();
        // Forty characters exceed the thirty allowed when typing. A name loaded from the record is
        // still saved back whole.
        client.FirstName = QString(40, 'x');
        QVERIFY(ViewData::addClient(1, client));
        AddNewClientDialog dialog("1");
        save(dialog);
        QCOMPARE(clientRows()[0].texts[1], QString(40, 'x'));
    }

    void aPhotoThatDoesNotDecodeIsStoredEmpty()
    {
        ViewData::Client client = fullClient();
        // Bytes that do not decode as a picture show no picture, and the save stores an empty
        // photograph.
        client.Avatar = "not a picture";
        QVERIFY(ViewData::addClient(1, client));
        AddNewClientDialog dialog("1");
        QVERIFY(shownPicture(dialog).isNull());
        save(dialog);
        QVERIFY(clientRows()[0].avatar.isEmpty());
    }

    // A save that fails says why and leaves the dialog open with what was
    // typed; nothing is written.
    void aFailedSaveKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        // The SQL error text follows the message after a blank line. "refused by test" is the
        // message raised by the trigger that run installs.
        QTest::newRow("add, statement") << ""
                                        << "insert"
                                        << "Failed to add record to Datablase\n\nrefused by test";
        QTest::newRow("edit, statement")
            << "1"
            << "update"
            << "Failed to update record for Client 1 Janet\n\nrefused by test";
        QTest::newRow("add, no database") << ""
                                          << "nofile"
                                          << "Failed to add record to Datablase";
        QTest::newRow("edit, no database") << "1"
                                           << "nofile"
                                           << "Failed to update record for Client 1 Janet";
    }
    void aFailedSaveKeepsTheDialogOpen()
    {
        QFETCH(QString, id);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        QVERIFY(ViewData::addClient(1, fullClient()));
        // The trigger is created after client 1 is added, so only the dialog's insert or update is
        // refused.
        if (fault != "nofile")
            QVERIFY(run("CREATE TRIGGER refuse BEFORE " + fault +
                        " ON Clients BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        const QVector<Row> before = clientRows();
        AddNewClientDialog dialog(id);
        field(dialog, "input_FirstName")->setText("Janet");
        field(dialog, "input_LastName")->setText("Doe");
        child<QTextEdit>(dialog, "input_Notes")->setPlainText("typed notes");
        // The database file is moved away after the dialog has loaded the record but before the
        // save, so the edit path reaches its write.
        if (fault == "nofile")
            QVERIFY(QFile::rename(ProgramFolder::clientDatabasePath(),
                                  ProgramFolder::clientDatabasePath() + ".away"));
        save(dialog);
        QCOMPARE(boxes->count(), 1);
        // Only the start of the message is fixed, because the database may add more text.
        QVERIFY2(boxes->last().text.startsWith(expected), qPrintable(boxes->last().text));
        QCOMPARE(boxes->last().picture, MessageBoxes::logo());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(field(dialog, "input_FirstName")->text(), QString("Janet"));
        QCOMPARE(child<QTextEdit>(dialog, "input_Notes")->toPlainText(), QString("typed notes"));
        if (fault == "nofile") {
            QVERIFY(!QFile::exists(ProgramFolder::clientDatabasePath()));
            // The file is moved back before the rows are read, so the comparison sees the file as
            // it was before the save.
            QVERIFY(QFile::rename(ProgramFolder::clientDatabasePath() + ".away",
                                  ProgramFolder::clientDatabasePath()));
        }
        QCOMPARE(clientRows().size(), before.size());
        QCOMPARE(clientRows()[0].texts, before[0].texts);
    }

    // An edit whose record cannot be read says so, offers no save and closes
    // as soon as it runs, so the empty form never replaces the record.
    void anEditThatCannotLoadClosesUnsaved_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("withDatabase");
        // Either the id matches no row, or the database file is gone when the dialog is built.
        // Both show the same warning during construction.
        QTest::newRow("no such client") << "99" << true;
        QTest::newRow("no client database") << "1" << false;
    }
    void anEditThatCannotLoadClosesUnsaved()
    {
        QFETCH(QString, id);
        QFETCH(bool, withDatabase);
        QVERIFY(ViewData::addClient(1, fullClient()));
        if (!withDatabase)
            QVERIFY(QFile::rename(ProgramFolder::clientDatabasePath(),
                                  ProgramFolder::clientDatabasePath() + ".away"));
        AddNewClientDialog dialog(id);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.contains("could not be read"));
        QVERIFY(boxes->last().text.contains(id));
        QVERIFY(!child<QPushButton>(dialog, "pushButton_2")->isEnabled());
        field(dialog, "input_FirstName")->setText("Someone");
        field(dialog, "input_LastName")->setText("Else");
        save(dialog); // a disabled button does nothing
        // The file is restored before exec, so the final row check can read it. Exec returns
        // Rejected on its own, without user input.
        if (!withDatabase)
            QVERIFY(QFile::rename(ProgramFolder::clientDatabasePath() + ".away",
                                  ProgramFolder::clientDatabasePath()));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(clientRows().size(), 1);
        QCOMPARE(clientRows()[0].texts[1], QString("Jane"));
    }

    void cancelWritesNothing()
    {
        QVERIFY(ViewData::addClient(1, fullClient()));
        const QVector<Row> before = clientRows();
        AddNewClientDialog dialog("1");
        dialog.show();
        field(dialog, "input_FirstName")->setText("Changed");
        // "pushButton" is the cancel button. It hides the dialog without writing anything.
        child<QPushButton>(dialog, "pushButton")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(clientRows()[0].texts, before[0].texts);
        QCOMPARE(clientRows()[0].avatar, before[0].avatar);
    }

    void pictureFromFile_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("stored");
        // Pictures are scaled to fit 320x240 while keeping their shape, and small ones are scaled
        // up too. For 100x50 the factor is min(3.2, 4.8) = 3.2, giving 320x160. For 1000x2000 it
        // is min(0.32, 0.12) = 0.12, giving 120x240.
        QTest::newRow("larger") << QSize(640, 480) << QSize(320, 240);
        QTest::newRow("small and wide") << QSize(100, 50) << QSize(320, 160);
        QTest::newRow("tall") << QSize(1000, 2000) << QSize(120, 240);
    }
    void pictureFromFile()
    {
        QFETCH(QSize, original);
        QFETCH(QSize, stored);
        const QString path = home->path() + "/photo.jpg";
        QVERIFY(filled(original, QColor(220, 120, 20)).save(path, "JPG", 95));
        files->answerNext(path);
        AddNewClientDialog dialog{QString()};
        child<QPushButton>(dialog, "Button_LoadAvatar")->click();
        QCOMPARE(files->last().caption, QString("Open File"));
        // The chooser opens in the home directory and offers only JPEG files.
        QCOMPARE(files->last().directory, QDir::homePath());
        QCOMPARE(files->last().filter, QString("JPEG (*.jpg *.jpeg)"));
        QCOMPARE(shownPicture(dialog).size(), stored);

        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");
        save(dialog);
        QImage back;
        QVERIFY(back.loadFromData(clientRows()[0].avatar, "JPG"));
        QCOMPARE(back.size(), stored);
        QVERIFY(similar(centre(back), QColor(220, 120, 20)));
    }

    // A phone's photograph is stored sideways with a tag that says how to
    // turn it; the client is shown upright.
    void aTaggedPhotographIsTurnedUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("shown");
        // The 400x300 photograph fits 320x240 by a factor of 0.8. Turned by 90 degrees it becomes
        // 300x400, which fits by min(1.07, 0.6) = 0.6, giving 180x240.
        QTest::newRow("as stored") << 1 << QSize(320, 240);
        QTest::newRow("turn 90 clockwise") << 6 << QSize(180, 240);
        QTest::newRow("upside down") << 3 << QSize(320, 240);
        QTest::newRow("turn 90 anticlockwise") << 8 << QSize(180, 240);
    }
    void aTaggedPhotographIsTurnedUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, shown);
        // Left half red, right half blue, as the camera stored it.
        QImage stored(400, 300, QImage::Format_RGB32);
        stored.fill(QColor(0, 0, 220));
        for (int y = 0; y < stored.height(); ++y)
            for (int x = 0; x < stored.width() / 2; ++x)
                stored.setPixelColor(x, y, QColor(220, 0, 0));
        const QString path = home->path() + "/phone.jpg";
        QVERIFY(writeJpegWithOrientation(stored, orientation, path));
        files->answerNext(path);
        AddNewClientDialog dialog{QString()};
        child<QPushButton>(dialog, "Button_LoadAvatar")->click();
        const QImage picture = shownPicture(dialog);
        QCOMPARE(picture.size(), shown);
        // Where the stored left half ends up once upright.
        const QPoint nearTop(picture.width() / 2, 5);
        const QPoint nearLeft(5, picture.height() / 2);
        const QColor red(220, 0, 0);
        switch (orientation) {
        case 1:
            QVERIFY(similar(picture.pixelColor(nearLeft), red));
            break;
        case 3: // the left half is now on the right
            QVERIFY(!similar(picture.pixelColor(nearLeft), red));
            break;
        case 6: // turned clockwise: the left half is on top
            QVERIFY(similar(picture.pixelColor(nearTop), red));
            break;
        case 8: // turned anticlockwise: the left half is at the bottom
            QVERIFY(!similar(picture.pixelColor(nearTop), red));
            break;
        }
    }

    // Enter in a field opens no file chooser and saves nothing.
    void enterInAFieldPressesNoButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::newRow("first name, Return") << "input_FirstName" << int(Qt::Key_Return);
        QTest::newRow("last name, Enter") << "input_LastName" << int(Qt::Key_Enter);
        QTest::newRow("contact number") << "input_ContactNo" << int(Qt::Key_Return);
    }
    void enterInAFieldPressesNoButton()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        AddNewClientDialog dialog{QString()};
        dialog.show();
        // Waits until the window is exposed, so that focus and key events reach a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");
        // Field names are ASCII object names, so a Latin-1 conversion finds the widget.
        QLineEdit *input = field(dialog, name.toLatin1());
        input->setFocus();
        QTest::keyClick(input, Qt::Key(key));
        // No file request, no message box and no row show that Enter triggered neither the photo
        // button nor the save button.
        QCOMPARE(files->requests().size(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(clientRows().size(), 0);

        // A button with the focus still answers Enter.
        files->answerNext(QString());
        auto *load = child<QPushButton>(dialog, "Button_LoadAvatar");
        load->setFocus();
        QTest::keyClick(load, Qt::Key(key));
        QCOMPARE(files->requests().size(), 1);
    }

    // Tab leaves the notes for the photo button and Shift+Tab for the contact
    // number; neither types a tab character into the notes.
    void tabLeavesTheNotes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("next");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "Button_LoadAvatar";
        QTest::newRow("Shift+Tab")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "input_ContactNo";
    }
    void tabLeavesTheNotes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, next);
        AddNewClientDialog dialog{QString()};
        dialog.show();
        // Waits until the window is active, because focusWidget only follows Tab moves in the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");
        auto *notes = child<QTextEdit>(dialog, "input_Notes");
        notes->setFocus();
        QTest::keyClicks(notes, "calm");
        QTest::keyClick(notes, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(notes->toPlainText(), QString("calm"));
        QVERIFY(dialog.focusWidget());
        QCOMPARE(dialog.focusWidget()->objectName(), next);

        save(dialog);
        QCOMPARE(clientRows().size(), 1);
        // The notes sit at texts index 9, and the Tab key added no character to them.
        QCOMPARE(clientRows()[0].texts.at(9), QString("calm"));
    }

    void aFileThatIsNoPictureChangesNothing()
    {
        const QString path = home->path() + "/notes.jpg";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just text");
        file.close();
        AddNewClientDialog dialog{QString()};
        const QImage before = shownPicture(dialog);
        files->answerNext(path);
        child<QPushButton>(dialog, "Button_LoadAvatar")->click();
        QCOMPARE(boxes->last().title, QString("Image Viewer"));
        // The message uses the file path with the platform's native separators.
        QCOMPARE(boxes->last().text, "Cannot load  " + QDir::toNativeSeparators(path) + ".");
        // The toolkit's information icon, over the client dialog.
        QCOMPARE(boxes->last().icon, QMessageBox::Information);
        QVERIFY(boxes->last().picture.isEmpty());
        QCOMPARE(boxes->last().parent, &dialog);
        QCOMPARE(shownPicture(dialog), before);

        // A cancelled choice changes nothing either, and asks nothing more.
        child<QPushButton>(dialog, "Button_LoadAvatar")->click();
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(shownPicture(dialog), before);
    }

    void resetShowsTheDefaultPicture()
    {
        QVERIFY(ViewData::addClient(1, fullClient()));
        AddNewClientDialog dialog("1");
        QVERIFY(similar(centre(shownPicture(dialog)), QColor(30, 90, 200)));
        child<QPushButton>(dialog, "pushButton_ResetAvatar")->click();
        // The default picture is converted to the shown picture's format, because QImage equality
        // also compares formats.
        QCOMPARE(
            shownPicture(dialog),
            QImage(ClientPhoto::defaultPicture()).convertToFormat(shownPicture(dialog).format()));
    }

    void withoutACameraTheWebcamButtonsStayOff()
    {
        AddNewClientDialog dialog{QString()};
        // The default fakes offer no camera. The check therefore fails, no QCamera or viewfinder
        // is created, and the webcam button is disabled, so clicking it leaves page 0.
        QVERIFY(!AddNewClientDialog::CheckCameraAvailability());
        QVERIFY(!child<QPushButton>(dialog, "pushButton_WebcamCapture")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "pushButton_Snap")->isEnabled());
        QVERIFY(!dialog.findChild<QCamera *>());
        QVERIFY(!dialog.findChild<QCameraViewfinder *>());
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 0);
        child<QPushButton>(dialog, "pushButton_WebcamCapture")->click();
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 0);
    }

    // A camera offered by the platform (none answers on this machine): the
    // webcam page, the capture's readiness and the still arriving, with the
    // handlers called as the capture would call them.
    void aStillFromTheWebcamBecomesThePhoto()
    {
        cameras.reset(); // the fake it replaces goes first
        cameras = std::make_unique<FakeCameras>(QStringList{"test camera"});
        AddNewClientDialog dialog{QString()};
        QVERIFY(AddNewClientDialog::CheckCameraAvailability());
        auto *webcam = child<QPushButton>(dialog, "pushButton_WebcamCapture");
        auto *snap = child<QPushButton>(dialog, "pushButton_Snap");
        auto *pages = child<QStackedWidget>(dialog, "stackedWidget");
        QVERIFY(webcam->isEnabled());
        QVERIFY(!snap->isEnabled());
        QVERIFY(dialog.findChild<QCamera *>());
        const QImage before = shownPicture(dialog);

        webcam->click();
        QCOMPARE(pages->currentIndex(), 1);
        auto *viewfinder = dialog.findChild<QCameraViewfinder *>();
        QVERIFY(viewfinder);
        QCOMPARE(child<QVBoxLayout>(dialog, "VidLayout")->indexOf(viewfinder), 0);
        // A second click keeps a single viewfinder in VidLayout instead of adding another one.
        webcam->click(); // set up again, not twice
        QCOMPARE(child<QVBoxLayout>(dialog, "VidLayout")->count(), 1);
        QVERIFY(!snap->isEnabled());
        // The Snap button follows the capture's readiness in both directions.
        dialog.OnReadyForCaptureChanged(true);
        QVERIFY(snap->isEnabled());
        dialog.OnReadyForCaptureChanged(false);
        QVERIFY(!snap->isEnabled());

        // While the viewfinder runs, a save stores the picture shown before.
        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");

        const QImage still = filled(QSize(320, 240), QColor(40, 160, 60));
        // The test writes temp.jpg itself, standing where the capture would leave its file.
        const QString capture = ProgramFolder::filePath("temp.jpg");
        QVERIFY(still.save(capture, "JPG"));
        // A capture with id -1 is ignored: the page, the shown picture and the file all stay as
        // they were.
        dialog.OnImageCaptured(-1, still);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(shownPicture(dialog), before);
        QVERIFY(QFile::exists(capture));

        // A capture with id 0 goes back to page 0, shows the still and deletes temp.jpg.
        dialog.OnImageCaptured(0, still);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(similar(centre(shownPicture(dialog)), QColor(40, 160, 60)));
        QVERIFY(!QFile::exists(capture));
        save(dialog);
        QImage stored;
        QVERIFY(stored.loadFromData(clientRows()[0].avatar, "JPG"));
        QVERIFY(similar(centre(stored), QColor(40, 160, 60)));
    }

    void savingWhileTheViewfinderRunsStoresTheShownPicture()
    {
        cameras.reset(); // the fake it replaces goes first
        cameras = std::make_unique<FakeCameras>(QStringList{"test camera"});
        AddNewClientDialog dialog{QString()};
        child<QPushButton>(dialog, "pushButton_WebcamCapture")->click();
        // Reset changes the picture but does not leave the webcam page, so the save stores the
        // default picture while the viewfinder is still showing.
        child<QPushButton>(dialog, "pushButton_ResetAvatar")->click();
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentIndex(), 1);
        field(dialog, "input_FirstName")->setText("Jane");
        field(dialog, "input_LastName")->setText("Doe");
        save(dialog);
        QImage stored;
        QVERIFY(stored.loadFromData(clientRows()[0].avatar, "JPG"));
        QCOMPARE(stored.size(), QImage(ClientPhoto::defaultPicture()).size());
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one. The moc include is needed because this Q_OBJECT class is defined in this file.
QTEST_MAIN(TestClientDialog)
#include "test_clientdialog.moc"
