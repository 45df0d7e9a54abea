/*
 * Exports appointment schedules as PDF files through the appointment dialog, and tests the
 * SchedulePdf and ScheduleDocument helpers it relies on. SchedulerFixture creates the clients,
 * books the appointments and records every desktop open and message box. PdfText extracts the
 * written text so that lines can be compared. Other cases set up the file system before an export:
 * links, FIFOs, a missing folder, a file in the folder's place, or a full disk. Each then checks
 * which files exist, what they hold, what the desktop was asked to open and which message was
 * shown.
 */
#include "appointment.h"

#include "Database.h"
#include "FormFonts.h"
#include "FullFolder.h"
#include "PdfText.h"
#include "ProgramFolder.h"
#include "SchedulePdf.h"
#include "SchedulerFixture.h"
#include "TemporaryNamePlant.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using TestFiles::contentOf;

// Every schedule in these tests is written here. Several tests expect the folder not to exist
// until an export actually writes something.
QString folder()
{
    return ProgramFolder::filePath("Exported Appointments");
}

// The lines of a PDF's text that are not empty, blanks run together.
QStringList linesOf(const QString &path)
{
    QStringList lines;
    // Simplifying each line and dropping empty ones makes the comparisons independent of how the
    // extracted text spaces words and blank lines.
    for (const QString &line : PdfText::of(path).split('\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

// The export acts on the selected client, so the row is selected first. Row 0 is the first client
// created by the fixture.
void exportClient(appointment &dialog, int row)
{
    SchedulerFixture::selectClient(dialog, row);
    dialog.ExportSelectedClientSchedule();
}

} // namespace

class TestSchedulePdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every text check needs that tool, so the whole case is skipped rather than failed when
        // it is absent.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The fonts the program prints in where the forms' own are missing.
        FormFonts::install();
    }

    void oneClientsScheduleInBookingOrder()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        f.book(2, QDate(2026, 12, 10), "08:00", "08:30");
        f.book(1, QDate(2026, 12, 3), "14:15", "15:00");
        appointment dialog;
        exportClient(dialog, 0);

        // The file name is the client's name with its space turned into a hyphen.
        const QString file = folder() + "/Anna-Kay_Schedule.pdf";
        // Anna's entries appear in booking order: 20 Dec before 3 Dec, even though 3 Dec is
        // earlier. Bob's appointment is left out.
        QCOMPARE(linesOf(file),
                 (QStringList{"Anna Kay", "Appointment Schedule", "20 Dec 2026",
                              "Time Start: 09:00 - Time Finished: 10:00", "3 Dec 2026",
                              "Time Start: 14:15 - Time Finished: 15:00", "1"}));
        // Exactly one open is requested, for the folder's URL with a trailing slash, and no
        // message box appears.
        QCOMPARE(f.desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(folder() + '/')});
        QVERIFY(f.boxes.shown().isEmpty());
    }

    // Names are printed letter by letter: a reader finds them as typed,
    // never a ligature's single glyph in place of two or three letters.
    void namesWithLigaturesAreFoundAsTyped()
    {
        SchedulerFixture f;
        const QStringList names = {"Battista Clifford-Whitfield", "Ottilie Rafflesworth"};
        f.createClients(names);
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        f.book(2, QDate(2026, 12, 21), "09:00", "10:00");
        appointment dialog;
        // Each client is exported on its own, and then everyone together, so both kinds of file
        // are checked for the typed names.
        exportClient(dialog, 0);
        exportClient(dialog, 1);
        dialog.ExportAllClientSchedules();

        const QString everyone = PdfText::of(folder() + "/Complete_Schedule.pdf");
        for (const QString &name : names) {
            const QString own =
                PdfText::of(folder() + '/' + QString(name).replace(' ', '-') + "_Schedule.pdf");
            QVERIFY2(own.contains(name), qPrintable(own));
            QVERIFY2(everyone.contains(name), qPrintable(everyone));
        }
    }

    // The schedule is written, and the folder it lies in is named when the
    // desktop cannot show it: no opener starts, or the one started fails
    // later.
    void aFolderThatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<bool>("later");
        QTest::newRow("no opener") << false;
        QTest::newRow("the opener fails later") << true;
    }
    void aFolderThatCannotBeOpenedIsNamed()
    {
        QFETCH(bool, later);
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        // Exactly one of the two failures is set: false makes the open fail at once, true lets it
        // start and fail afterwards.
        f.desktop.failOpens(!later);
        f.desktop.failOpensLater(later);
        appointment dialog;
        exportClient(dialog, 0);

        QVERIFY(QFileInfo(folder() + "/Anna-Kay_Schedule.pdf").size() > 0);
        // In both cases the open is still requested, once.
        QCOMPARE(f.desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(folder() + '/')});
        // QTRY_COMPARE waits, because a failure that comes later is reported only after events
        // run.
        QTRY_COMPARE(f.boxes.count(), 1);
        const MessageBoxes::Box box = f.boxes.last();
        QCOMPARE(box.title, QString("Could Not Open"));
        QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
        QVERIFY2(box.text.startsWith("The folder could not be opened"), qPrintable(box.text));
        // The message ends with a newline and the folder's path, with its trailing slash, in
        // native separators.
        QVERIFY2(box.text.endsWith("\n" + QDir::toNativeSeparators(folder() + '/')),
                 qPrintable(box.text));
    }

    void everyonesScheduleNamesEachClient()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"});
        f.book(2, QDate(2026, 12, 10), "08:00", "08:30");
        // Client 99 does not exist, so this entry is printed with no name, only its bracketed
        // date.
        f.book(99, QDate(2026, 12, 1), "07:00", "07:30"); // the client is gone
        f.book(1, QDate(2026, 11, 3), "14:15", "15:00");
        appointment dialog;
        // The button is found by its object name and clicked, so the test also covers how the
        // button is wired to the export.
        child<QPushButton>(dialog, "Button_ExportAllAppointments")->click();

        // The complete schedule lists entries in booking order (Bob, the orphan, then Anna), each
        // name followed by its date in brackets.
        QCOMPARE(linesOf(folder() + "/Complete_Schedule.pdf"),
                 (QStringList{"Zelvan", "Appointment Schedule", "Bob Ode [ 10 Dec 2026 ]",
                              "Time Start: 08:00 - Time Finished: 08:30", "[ 1 Dec 2026 ]",
                              "Time Start: 07:00 - Time Finished: 07:30", "Anna Kay [ 3 Nov 2026 ]",
                              "Time Start: 14:15 - Time Finished: 15:00", "1"}));
        QCOMPARE(f.desktop.opened().size(), 1);
    }

    void nothingToExportWritesNothing_data()
    {
        QTest::addColumn<bool>("everyone");
        QTest::addColumn<bool>("table");
        // The first row exports Anna, who has no booking because only Bob's exists. The other two
        // rows export everyone from an emptied table and from no table at all.
        QTest::newRow("client without appointments") << false << true;
        QTest::newRow("empty table") << true << true;
        QTest::newRow("no table") << true << false;
    }
    void nothingToExportWritesNothing()
    {
        QFETCH(bool, everyone);
        QFETCH(bool, table);
        SchedulerFixture f;
        f.createClients({"Anna Kay", "Bob Ode"}, table);
        if (table)
            f.book(2, QDate(2026, 12, 10), "08:00", "08:30");
        appointment dialog;
        {
            // The database is changed only after the dialog exists, since the dialog makes the
            // table. The block closes this connection before the export runs.
            Database db(ProgramFolder::clientDatabasePath(), Database::ExistingFile, "change");
            // The table made by the dialog goes again, or only its rows.
            if (!table)
                QVERIFY(db.exec("DROP TABLE Appointments"));
            else if (everyone)
                QVERIFY(db.exec("DELETE FROM Appointments"));
        }
        if (everyone)
            dialog.ExportAllClientSchedules();
        else
            exportClient(dialog, 0);

        // All three cases give the same warning box, with its icon. The export folder is never
        // created, and nothing is opened.
        QCOMPARE(f.boxes.count(), 1);
        QCOMPARE(f.boxes.last().title, QString("No Schedule"));
        QCOMPARE(f.boxes.last().text, QString("There is no schedule to export.<br><br>Please "
                                              "create an appointment first then try again<br>"));
        QCOMPARE(f.boxes.last().windowIcon, QString(":/assets/Warning.png"));
        QVERIFY(!QFileInfo::exists(folder()));
        QVERIFY(f.desktop.opened().isEmpty());
    }

    void namesStayInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        // Each name tries to climb out of the folder or hides characters that do not belong in a
        // file name.
        QTest::newRow("parent steps") << "../../Evil ../x";
        QTest::newRow("dots only") << ".. ..";
        QTest::newRow("backslashes") << "..\\.. a\\b";
        QTest::newRow("control character") << QString("An\nna Kay\t");
    }
    void namesStayInsideTheFolder()
    {
        QFETCH(QString, name);
        SchedulerFixture f;
        f.createClients({name});
        f.book(1, QDate(2026, 12, 10), "08:00", "08:30");
        // The home folder is listed before the export, so the test can show afterwards that
        // nothing was written outside the export folder.
        const QStringList homeBefore =
            QDir(f.home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        appointment dialog;
        exportClient(dialog, 0);

        const QStringList written = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(written.size(), 1);
        QVERIFY(written.first().endsWith("_Schedule.pdf"));
        QVERIFY(!linesOf(folder() + '/' + written.first()).isEmpty());
        QCOMPARE(QDir(f.home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 homeBefore);
        QCOMPARE(QDir(ProgramFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"clients.zvdb", "Exported Appointments"}));
    }

    void aSecondExportReplacesTheFile()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        appointment dialog;
        exportClient(dialog, 0);
        f.book(1, QDate(2026, 12, 21), "11:00", "12:00");
        exportClient(dialog, 0);

        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Anna-Kay_Schedule.pdf"});
        const QStringList lines = linesOf(folder() + "/Anna-Kay_Schedule.pdf");
        QVERIFY(lines.contains("21 Dec 2026"));
        QVERIFY(lines.contains("20 Dec 2026"));
        QCOMPARE(f.desktop.opened().size(), 2);
    }

    // A link at the schedule's name, even one that points nowhere, is
    // replaced by the schedule itself: nothing is written where it points.
    void aLinkAtTheNameIsReplacedNotWrittenThrough()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        QTemporaryDir outside;
        const QString nowhere = outside.filePath("schedule.pdf");
        const QString file = folder() + "/Complete_Schedule.pdf";
        QVERIFY(QDir().mkpath(folder()));
        // The link points at a file that does not exist yet, inside a separate temporary folder.
        QVERIFY(QFile::link(nowhere, file));
        appointment dialog;
        dialog.ExportAllClientSchedules();

        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!QFileInfo(file).isSymLink());
        QVERIFY(linesOf(file).contains("Anna Kay [ 20 Dec 2026 ]"));
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Complete_Schedule.pdf"});
        QVERIFY(f.boxes.shown().isEmpty());
    }

    // A link at the schedule's name that leads to a file outside the folder
    // is left as the user made it, and the refusal says that a link stands
    // at the name, not that the name lies outside.
    void aLinkLeadingOutsideIsToldAsALink()
    {
        SchedulerFixture f;
        QTemporaryDir outside;
        const QString letter = outside.filePath("letter.txt");
        QVERIFY(TestFiles::write(letter, "a user's letter"));
        const QString file = folder() + "/Complete_Schedule.pdf";
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(QFile::link(letter, file));
        QString error;
        // SchedulePdf::write is called directly, with no clients booked. The link at the final
        // name alone makes it fail, and neither the link nor the letter it points to is changed.
        QVERIFY(!SchedulePdf::write(ScheduleDocument::complete().parts(),
                                    SchedulePdf::completeFileName(), RichTextPdf::Observer(),
                                    &error));
        QVERIFY2(
            error.startsWith("A link stands at Complete_Schedule.pdf in the folder " + folder()),
            qPrintable(error));
        // The message must not fall back to the wording used for names outside the folder.
        QVERIFY2(!error.contains("lies outside"), qPrintable(error));
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(contentOf(letter), QByteArray("a user's letter"));
    }

    // The schedule is printed under a private temporary name; in place it is
    // readable as a file written directly into the folder would be.
    void theScheduleGetsTheUsualPermissions()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        appointment dialog;
        dialog.ExportAllClientSchedules();
        // The reference file is created plainly with QFile in the same folder. The schedule's
        // permissions must match it, so the temporary file's own permissions must not carry over.
        const QString direct = folder() + "/direct.txt";
        QFile written(direct);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.close();
        QCOMPARE(QFile::permissions(folder() + "/Complete_Schedule.pdf"),
                 QFile::permissions(direct));
    }

    void aMissingFolderIsMadeAgain()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        appointment dialog;
        dialog.ExportAllClientSchedules();
        // The folder is removed between exports, and the second export must create it again.
        QVERIFY(QDir(folder()).removeRecursively());
        dialog.ExportAllClientSchedules();
        QVERIFY(!linesOf(folder() + "/Complete_Schedule.pdf").isEmpty());
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        // A file where the folder should be: nothing can be written inside.
        QFile blocker(folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        appointment dialog;
        dialog.ExportAllClientSchedules();

        QCOMPARE(f.boxes.count(), 1);
        QCOMPARE(f.boxes.last().kind, MessageBoxes::Kind::Warning);
        QVERIFY(f.boxes.last().text.contains("Complete_Schedule.pdf"));
        QVERIFY(f.desktop.opened().isEmpty());
        QVERIFY(QFileInfo(folder()).isFile());
    }

    // The disk is full while the schedule prints: the earlier schedule is
    // kept as it was, nothing half-written is left beside it, and the box
    // names the file and says why.
    void aFullDiskKeepsTheEarlierScheduleAndSaysWhy()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        appointment dialog;
        dialog.ExportAllClientSchedules();
        const QString file = folder() + "/Complete_Schedule.pdf";
        const QByteArray earlier = contentOf(file);
        QVERIFY(!earlier.isEmpty());

        f.book(1, QDate(2026, 12, 21), "11:00", "12:00");
        {
            // FullFolder makes writes into the folder fail while it exists, and the block ends it
            // before the checks run. refusedAWrite shows that the export really hit the full disk.
            const FullFolder full(folder());
            dialog.ExportAllClientSchedules();
            QVERIFY(full.refusedAWrite());
        }

        QCOMPARE(contentOf(file), earlier);
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Complete_Schedule.pdf"});
        QCOMPARE(f.desktop.opened().size(), 1);
        QCOMPARE(f.boxes.count(), 1);
        const QString text = f.boxes.last().text;
        QCOMPARE(f.boxes.last().kind, MessageBoxes::Kind::Warning);
        QVERIFY2(text.contains("Complete_Schedule.pdf"), qPrintable(text));
        // The message carries the system's own text for a full disk.
        QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    }

    // A link or a FIFO put at the temporary name the moment the print has
    // begun is never opened: nothing is written through it, the print does
    // not hang, and the earlier schedule stays; the failure names the
    // temporary file.
    void whatIsPutAtTheTemporaryNameIsNeverOpened_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("a link to a user's file") << false;
        QTest::newRow("a FIFO") << true;
    }
    void whatIsPutAtTheTemporaryNameIsNeverOpened()
    {
        QFETCH(bool, fifo);
        SchedulerFixture f;
        QVERIFY(QDir().mkpath(folder()));
        const QString file = folder() + "/Complete_Schedule.pdf";
        const QString letter = f.home.path() + "/letter.txt";
        QVERIFY(TestFiles::write(file, "%PDF-earlier"));
        QVERIFY(TestFiles::write(letter, "a user's letter"));
        QString planted;
        RichTextPdf::Observer observer;
        // The observer is told as each part is prepared. After the first part, something else is
        // put at the temporary name that matches the pattern: a link to the letter, or a FIFO when
        // the target is empty.
        observer.prepared = [&](int done, int) {
            if (done == 1)
                planted = TemporaryNamePlant::replace(folder(), ".Complete_Schedule.pdf.*.part",
                                                      fifo ? QString() : letter);
        };
        QString error;
        const bool written = SchedulePdf::write(ScheduleDocument::complete().parts(),
                                                SchedulePdf::completeFileName(), observer, &error);

        // The plant must have happened, the write must fail, and its error must name the planted
        // path. The letter and the earlier schedule keep their contents.
        QVERIFY(!planted.isEmpty());
        QVERIFY(!written);
        QVERIFY2(error.contains(planted), qPrintable(error));
        QCOMPARE(contentOf(letter), QByteArray("a user's letter"));
        QCOMPARE(contentOf(file), QByteArray("%PDF-earlier"));
    }

    void cancellingWritesNothing()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        f.book(1, QDate(2026, 12, 20), "09:00", "10:00");
        appointment dialog;
        dialog.ExportAllClientSchedules();
        const QString file = folder() + "/Complete_Schedule.pdf";
        const QByteArray first = contentOf(file);
        QVERIFY(!first.isEmpty());
        const int opened = f.desktop.opened().size();

        f.book(1, QDate(2026, 12, 21), "11:00", "12:00");
        // Cancel as soon as the export lets events through.
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto *progress = dialog.findChild<QProgressDialog *>())
                progress->cancel();
        });
        dialog.ExportAllClientSchedules();

        // The first schedule is untouched, no temporary file is left, no further open is
        // requested, and no box is shown.
        QCOMPARE(contentOf(file), first);
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Complete_Schedule.pdf"});
        QCOMPARE(f.desktop.opened().size(), opened);
        QVERIFY(f.boxes.shown().isEmpty());
    }

    // A long schedule is printed in parts; the parts make up the document,
    // every entry a paragraph of its own, and every entry is printed in order.
    void aLongScheduleIsPrintedWhole()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        const int count = 130;
        // One booking per day from 1 Jan 2026, so index 64 is 6 Mar: January takes 31 days and
        // February 28, which puts 1 Mar at index 59. Index 129 is 10 May.
        f.bookMany(1, count, QDate(2026, 1, 1));
        appointment dialog;
        exportClient(dialog, 0);

        const QStringList lines = linesOf(folder() + "/Anna-Kay_Schedule.pdf");
        QStringList dates;
        for (int i = 0; i < lines.size(); ++i) {
            // Each entry's date line comes directly before its time line, so the line before each
            // 09:00 to 10:00 line is that entry's date.
            if (lines.at(i) == "Time Start: 09:00 - Time Finished: 10:00")
                dates << lines.at(i - 1);
        }
        QCOMPARE(dates.size(), count);
        QCOMPARE(dates.first(), QString("1 Jan 2026"));
        QCOMPARE(dates.at(64), QString("6 Mar 2026"));
        QCOMPARE(dates.last(), QString("10 May 2026"));
        QCOMPARE(f.desktop.opened().size(), 1);

        ScheduleDocument document = ScheduleDocument::complete();
        DayAppointment a;
        a.clientName = "Anna Kay";
        for (int i = 0; i < count; ++i)
            document.add(a);
        const QStringList parts = document.parts();
        QVERIFY(parts.size() > 2);
        QCOMPARE(parts.join(QString()), document.html());
        QCOMPARE(document.html().count("<p align=justify>"), count);
    }

    // The progress window shows before any work; Cancel, pressed while the
    // document is laid out and printed on the thread pool, stops the print:
    // no file, no folder opened, no message.
    void cancelWorksDuringThePrint()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        // 3000 bookings make the print long enough to cancel while it runs.
        f.bookMany(1, 3000, QDate(2020, 1, 1));
        appointment dialog;
        bool shownAtOnce = false;
        QTimer::singleShot(0, &dialog, [&] {
            auto *progress = dialog.findChild<QProgressDialog *>();
            shownAtOnce = progress && progress->isVisible();
        });
        // Once the print has reported progress, press Cancel.
        int valueWhenCancelled = -1;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            auto *progress = dialog.findChild<QProgressDialog *>();
            // The poll acts at most once, and only after the bar has passed 300. A value between
            // 300 and 3000 at the moment of cancelling shows that the cancel landed in the middle
            // of the work.
            if (!progress || valueWhenCancelled >= 0 || progress->value() <= 300)
                return;
            valueWhenCancelled = progress->value();
            progress->findChild<QPushButton *>()->click();
        });
        poll.start();
        dialog.ExportAllClientSchedules();
        poll.stop();

        QVERIFY(shownAtOnce);
        QVERIFY(valueWhenCancelled > 300);
        QVERIFY(valueWhenCancelled < 3000);
        // No file at all is left, not even a temporary one.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(f.desktop.opened().isEmpty());
        QVERIFY(f.boxes.shown().isEmpty());
    }

    // The bar moves on while the pages print, the longest part of the work:
    // it passes the share of the reading and laying out on its way to the end.
    void progressGoesOnWhileThePagesPrint()
    {
        SchedulerFixture f;
        f.createClients({"Anna Kay"});
        const int count = 400;
        f.bookMany(1, count, QDate(2020, 1, 1));
        appointment dialog;
        QVector<int> values;
        QTimer::singleShot(0, &dialog, [&] {
            auto *progress = dialog.findChild<QProgressDialog *>();
            // A failed QVERIFY here returns only from the lambda, not from the test.
            QVERIFY(progress);
            connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged, this,
                    [&values](int value) { values << value; });
        });
        dialog.ExportAllClientSchedules();

        QVERIFY(QFileInfo(folder() + "/Complete_Schedule.pdf").isFile());
        QVERIFY(!values.isEmpty());
        // The bar ends exactly at the number of entries, and its values never go down.
        QCOMPARE(values.last(), count);
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(values.at(i) >= values.at(i - 1));
        // Laying out ends at 65 % of the bar; printing the pages fills the rest.
        const int laidOut = count * 65 / 100;
        QVERIFY2(std::count_if(values.begin(), values.end(),
                               [&](int v) { return v > laidOut && v < count; }) >= 2,
                 qPrintable(QString::number(values.size()) + " values"));
    }

    void theDocumentEscapesStoredTexts()
    {
        DayAppointment orphan;
        // The blank name and the angle brackets in the finish time test escaping. The blank name
        // stays between the bold tags, while "<07:30>" becomes entities.
        orphan.clientName = " ";
        orphan.Day = "1";
        orphan.Month = "Nov";
        orphan.Year = "2026";
        orphan.TimeStart = "07:00";
        orphan.TimeStop = "<07:30>";
        ScheduleDocument all = ScheduleDocument::complete();
        all.add(orphan);
        QVERIFY(all.html().contains("<i><b> </b></i> [ <font color='#1280e6'>1 Nov 2026</font> ]"));
        QVERIFY(all.html().contains("&lt;07:30&gt;"));
        // Each entry is a paragraph of its own.
        QVERIFY(all.html().endsWith("<font face='Segoe UI'><p align=justify><i><b> </b></i> [ "
                                    "<font color='#1280e6'>1 Nov 2026</font> ]<br><font size = "
                                    "'12px'><i>Time Start: </i>07:00 - <i>Time Finished: "
                                    "</i>&lt;07:30&gt;</font></p></font>"));

        // forClient joins the two names with a space and escapes both: "<b>Bo" and "& Co" become
        // "&lt;b&gt;Bo &amp; Co". clientFileName joins them with a hyphen instead.
        ScheduleDocument one = ScheduleDocument::forClient("<b>Bo", "& Co");
        QVERIFY(one.html().contains("<h1 align=center>&lt;b&gt;Bo &amp; Co</h1>"));
        QCOMPARE(SchedulePdf::clientFileName("Bo", "Ode"), QString("Bo-Ode_Schedule.pdf"));
    }
};

QTEST_MAIN(TestSchedulePdf)
#include "test_schedulepdf.moc"
