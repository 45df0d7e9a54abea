#include "ExportToPDFClass.h"
#include "FormFonts.h"
#include "LibraryPdfDocument.h"
#include "PdfText.h"
#include "ProgramFolder.h"
#include "ServiceFixtures.h"
#include "TempHome.h"
#include "TemporaryNamePlant.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTextDocument>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// The widths of the pictures in a PDF, as pdfimages lists them.
QVector<int> pdfImageWidths(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QVector<int> widths;
    bool table = false;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("---"))) {
            table = true;
            continue;
        }
        const QStringList fields = line.simplified().split(' ');
        if (table && fields.size() > 3)
            widths.append(fields.at(3).toInt());
    }
    return widths;
}

QByteArray head(const QString &path, int bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

// A document long enough to print for a while: many pages of frequencies.
QString longDocument(int therapies)
{
    LibraryPdfDocument doc;
    for (int i = 0; i < therapies; ++i) {
        LibraryPdfTherapy t;
        t.listed.ItemCode = QStringLiteral("C%1").arg(i);
        t.listed.ScientificName = QStringLiteral("Therapy %1").arg(i);
        t.listed.CommonName = QStringLiteral("Other %1").arg(i);
        t.listed.TotalTime = QStringLiteral("00:30:00");
        t.description = QStringLiteral("A long description of therapy %1. ").arg(i).repeated(8);
        for (int s = 0; s < 40; ++s)
            t.frequencies << QString::number(20 + i * 7 + s * 13.25, 'f', 2);
        doc.append(t);
    }
    return doc.html();
}

// What an export reports, as the GUI thread receives it: the signals come from
// the printing thread and are queued to this object, so they are recorded
// and read on the one thread that polls them.
class Reports : public QObject
{
public:
    explicit Reports(ExportToPDFClass &exporter)
    {
        connect(
            &exporter, &ExportToPDFClass::WorkProgress, this,
            [this](int printed, int pages) {
                progress.append({printed, pages});
            },
            Qt::QueuedConnection);
        connect(
            &exporter, &ExportToPDFClass::Finished, this,
            [this](bool printed) { finished.append(printed); }, Qt::QueuedConnection);
    }

    QVector<QPair<int, int>> progress; // pages printed, page count
    QVector<bool> finished;            // whether the whole document was printed
};

// Waits, handling events, until the list has an entry.
template <class List> bool waitFor(const List &list)
{
    return QTest::qWaitFor([&list] { return !list.isEmpty(); }, 120000);
}

} // namespace

class TestLibraryPdf : public QObject
{
    Q_OBJECT

    TempHome home;

    // The three-therapy library: one without steps, one with "<" in its name.
    void writeThreeTherapies()
    {
        using Fixtures::therapy;
        QVERIFY(Fixtures::writeLibrary(
            ProgramFolder::libraryPath(),
            {therapy("C1", "Aurora Calibration", {"528", "639.5"}, "First tone & test"),
             therapy("C2", "Silent Placeholder", {}, "Has no steps"),
             therapy("C3", "Tone <b Sweep", {"7.83", "20000"}, "Ends with x < y")}));
    }

    // Collects the library the way the main window does: list columns plus
    // the details read for each DOCID.
    QString collect(const QVector<qint64> &docIds)
    {
        LibraryPdfDocument doc;
        LibraryDetailReader reader;
        Database db(ProgramFolder::libraryPath(), Database::ExistingFile,
                    QStringLiteral("ListColumns"));
        for (qint64 id : docIds) {
            QSqlQuery q = db.query();
            Database::exec(q,
                           "SELECT ItemCode, ScientificName, CommonName, TotalTime FROM Medical "
                           "WHERE DOCID = ?",
                           {id});
            q.next();
            LibraryPdfTherapy t{{QString::number(id), q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString()},
                                {},
                                {}};
            reader.read(t);
            doc.append(t);
        }
        return doc.html();
    }

    // Prints html and waits for Finished; its argument goes to *printed.
    void print(ExportToPDFClass &exporter, const QString &html, bool *printed)
    {
        Reports reports(exporter);
        QVERIFY(exporter.start(html, QStringLiteral("DOZU.pdf")));
        QVERIFY(waitFor(reports.finished));
        *printed = reports.finished.first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        home.programFolder();
        // The fonts the program prints in where the forms' own are missing.
        FormFonts::install();
    }

    void init()
    {
        QFile::remove(ProgramFolder::libraryPath());
        QDir(ExportToPDFClass::outputFolder()).removeRecursively();
        QFile::remove(ExportToPDFClass::outputFolder());
    }

    void blockHasTheTherapysPiecesInOrder()
    {
        LibraryPdfTherapy t{{"7", "C7", "Alpha", "Beta", "00:02:00"}, "Plain words", {"1.5", "20"}};
        QCOMPARE(LibraryPdfDocument::therapyBlock(t),
                 QString("<i><b><font color='#1280e6'>C7</font></b></i> - <b>Alpha</b> [ 00:02:00 "
                         "]<br><font size = '10px'><b>Beta</b></font><br><font size = "
                         "'10px'>Plain words</font><br>1.5 20 <br><br>"));
        t.frequencies.clear();
        QVERIFY(LibraryPdfDocument::therapyBlock(t).endsWith("Plain words</font><br><br><br>"));
    }

    void markupInValuesIsPrintedAsText()
    {
        LibraryPdfTherapy t{{"1", "C<1>", "A < B", "R&D", "00:00:01"}, "x <i>y", {"5<"}};
        const QString block = LibraryPdfDocument::therapyBlock(t);
        QVERIFY(block.contains("C&lt;1&gt;"));
        QVERIFY(block.contains("<b>A &lt; B</b>"));
        QVERIFY(block.contains("R&amp;D"));
        QVERIFY(block.contains("x &lt;i&gt;y"));
        QVERIFY(block.contains("5&lt; "));
    }

    // The document the PDF is printed from keeps the lines and spaces as
    // typed: one break per line end, whether it came as LF, CR LF or CR,
    // and every space of a run or at a line's start. Text taken back out of
    // the PDF would hide both, so the laid-out document itself is read.
    void layoutKeepsLinesAndSpaces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << "First\nSecond" << QStringList{"First", "Second"};
        QTest::newRow("CR LF, as typed on Windows")
            << "First\r\nSecond\r\nThird" << QStringList{"First", "Second", "Third"};
        QTest::newRow("CR alone") << "First\rSecond" << QStringList{"First", "Second"};
        QTest::newRow("an empty line between")
            << "First\r\n\r\nThird" << QStringList{"First", "", "Third"};
        QTest::newRow("an indented line")
            << "Steps:\n    breathe in" << QStringList{"Steps:", "    breathe in"};
        QTest::newRow("indented after CR LF")
            << "Steps:\r\n  out" << QStringList{"Steps:", "  out"};
        QTest::newRow("spaces at the very start") << "   three" << QStringList{"   three"};
        QTest::newRow("one space at the start") << " one" << QStringList{" one"};
        QTest::newRow("a run of spaces")
            << "Wide     gap, then one" << QStringList{"Wide     gap, then one"};
    }
    void layoutKeepsLinesAndSpaces()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        LibraryPdfTherapy t{{"1", "C1", "Name", "Other names", "00:00:01"}, typed, {"528"}};
        QTextDocument document;
        document.setHtml(LibraryPdfDocument::wrap(LibraryPdfDocument::therapyBlock(t)));
        // Line breaks and no-break spaces as plain line ends and spaces.
        const QStringList laidOut = document.toPlainText().split('\n');
        // The description's lines lie between the other names and the
        // frequencies.
        const int before = laidOut.indexOf("Other names");
        int after = before + 1;
        while (after < laidOut.size() && !laidOut.at(after).startsWith("528"))
            ++after;
        QVERIFY2(before >= 0 && after < laidOut.size(), qPrintable(laidOut.join('|')));
        QCOMPARE(laidOut.mid(before + 1, after - before - 1), lines);
    }

    void documentFramesTheBlocks()
    {
        LibraryPdfDocument doc;
        QCOMPARE(doc.html(),
                 QString("<center><img src='qrc:/assets/Zelvan.png' width='80' "
                         "height='80'></img></center><font face='Segoe UI'><h1 align=center>Zelvan "
                         "DOZU</h1><h3 align=center>Frequency Reference List</h3><hr><p "
                         "align=justify><br></p></font>"));
    }

    void readerGivesEveryTherapyItsOwnDetails()
    {
        writeThreeTherapies();
        LibraryDetailReader reader;
        QVERIFY(reader.isReady());
        LibraryPdfTherapy t;
        t.listed.DOCID = "1";
        QVERIFY(reader.read(t));
        QCOMPARE(t.description, QString("First tone & test"));
        QCOMPARE(t.frequencies, QStringList({"528", "639.5"}));
        // Read into the same object: nothing of therapy 1 may stay.
        t.listed.DOCID = "2";
        QVERIFY(reader.read(t));
        QCOMPARE(t.description, QString("Has no steps"));
        QVERIFY(t.frequencies.isEmpty());
        t.listed.DOCID = "1";
        reader.read(t);
        t.listed.DOCID = "99";
        QVERIFY(!reader.read(t));
        QVERIFY(t.description.isEmpty());
        QVERIFY(t.frequencies.isEmpty());
    }

    void unreadableLibraryGivesNoDetails()
    {
        QVERIFY(Fixtures::writeText(ProgramFolder::libraryPath(), "not a database"));
        LibraryDetailReader reader;
        QVERIFY(!reader.isReady());
        LibraryPdfTherapy t{{"1", "C1", "Kept", "", ""}, "stale", {"1"}};
        QVERIFY(!reader.read(t));
        QVERIFY(t.description.isEmpty());
        QVERIFY(t.frequencies.isEmpty());
        QVERIFY(!QFile::exists(ProgramFolder::libraryPath() + "-journal"));
    }

    void printsTheThreeTherapiesInOrder()
    {
        writeThreeTherapies();
        ExportToPDFClass exporter;
        Reports reports(exporter);
        bool printed = false;
        print(exporter, collect({1, 2, 3}), &printed);
        QVERIFY(printed);
        const QString path = ExportToPDFClass::outputPath("DOZU.pdf");
        QCOMPARE(path, ProgramFolder::filePath("Exported Documents/DOZU.pdf"));
        QCOMPARE(head(path, 5), QByteArray("%PDF-"));
        // Progress was queued before Finished, so it is in.
        QVERIFY(!reports.progress.isEmpty());
        QCOMPARE(reports.progress.last().first, reports.progress.last().second);

        const QString text = PdfText::of(path).simplified();
        QVERIFY2(text.contains("Zelvan DOZU"), qPrintable(text));
        QVERIFY(text.contains("Frequency Reference List"));
        const int first = text.indexOf("Aurora Calibration");
        const int second = text.indexOf("Silent Placeholder");
        const int third = text.indexOf("Tone <b Sweep");
        QVERIFY2(first >= 0 && second > first && third > second, qPrintable(text));
        QVERIFY(text.contains("First tone & test"));
        QVERIFY(text.contains("528 639.5"));
        QVERIFY(text.contains("Ends with x < y"));
        QVERIFY(text.contains("7.83 20000"));
        // The therapy without steps keeps its own description and no frequencies.
        const QString middle = text.mid(second, third - second);
        QVERIFY2(middle.contains("Has no steps"), qPrintable(middle));
        QVERIFY(!middle.contains("639.5") && !middle.contains("7.83"));
    }

    // Words are printed letter by letter: a reader finds each as typed,
    // never a ligature's single glyph (without letters of its own, or as a
    // character of its own) in place of two or three of them.
    void wordsWithLigaturesAreFoundAsTyped()
    {
        const QStringList words = {"Calibration", "Setting", "Chromatic",  "Purifier",
                                   "Reflux",      "Diffuse", "Sufficient", "Baffled",
                                   "Aftercare",   "Attune",  "Thymus"};
        QVERIFY(Fixtures::writeLibrary(ProgramFolder::libraryPath(),
                                       {Fixtures::therapy("C1", words.at(0) + " " + words.at(1),
                                                          {"528"}, words.mid(2).join(' '))}));
        ExportToPDFClass exporter;
        bool printed = false;
        print(exporter, collect({1}), &printed);
        QVERIFY(printed);
        const QString text = PdfText::of(ExportToPDFClass::outputPath("DOZU.pdf"));
        QStringList missing;
        for (const QString &word : words)
            if (!text.contains(word))
                missing << word;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ") + " not in:\n" + text));
    }

    void emptyLibraryPrintsTheHeadings()
    {
        ExportToPDFClass exporter;
        bool printed = false;
        print(exporter, LibraryPdfDocument().html(), &printed);
        QVERIFY(printed);
        const QString text = PdfText::of(ExportToPDFClass::outputPath("DOZU.pdf"));
        QVERIFY(text.contains("Zelvan DOZU"));
        QVERIFY(text.contains("Frequency Reference List"));
    }

    // The logo above the headings comes from the program's own pictures; a
    // picture that cannot be found is drawn as a small broken-file mark.
    void theLogoIsPrinted()
    {
        ExportToPDFClass exporter;
        bool printed = false;
        print(exporter, LibraryPdfDocument().html(), &printed);
        QVERIFY(printed);
        const QVector<int> widths = pdfImageWidths(ExportToPDFClass::outputPath("DOZU.pdf"));
        QStringList listed;
        for (int width : widths)
            listed << QString::number(width);
        // The picture and, for its transparency, its mask.
        QVERIFY2(!widths.isEmpty() && *std::min_element(widths.begin(), widths.end()) > 16,
                 qPrintable(listed.join(' ')));
    }

    // Every text of a therapy is printed as typed, as the library page and
    // the editor show it: what looks like markup is never read as markup, and
    // line breaks and runs of spaces are kept.
    void textsArePrintedAsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a description in font markup") << "description"
                                                      << "<font color=#ff0000 size=7>RED</font>";
        QTest::newRow("a description in paragraphs") << "description"
                                                     << "<p>Para with <b>bold</b> text</p>";
        QTest::newRow("a description with an open tag") << "description"
                                                        << "Ends with x < y & <b";
        QTest::newRow("a name in markup") << "name"
                                          << "<i>Tone</i> Sweep";
        QTest::newRow("other names in markup") << "other"
                                               << "<font color=red>Other</font> names";
        QTest::newRow("an item code in markup") << "code"
                                                << "<b>C1</b>";
        QTest::newRow("a description over lines") << "description"
                                                  << "First line\nSecond line\nThird line";
        QTest::newRow("a description with CR LF line ends") << "description"
                                                            << "First line\r\nSecond line";
        QTest::newRow("a description with a run of spaces") << "description"
                                                            << "Wide      gap, then one";
        QTest::newRow("a description with an indented line") << "description"
                                                             << "Steps:\n    breathe in slowly";
        QTest::newRow("other names with a run of spaces") << "other"
                                                          << "Other    names here";
    }
    void textsArePrintedAsTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        LibraryDatabase::Therapy t = Fixtures::therapy("C1", "Plain Name", {"528"}, "Plain words");
        if (field == "description")
            t.Description = typed;
        else if (field == "name")
            t.ScientificName = typed;
        else if (field == "other")
            t.CommonName = typed;
        else
            t.ItemCode = typed;
        QVERIFY(Fixtures::writeLibrary(ProgramFolder::libraryPath(), {t}));

        {
            LibraryDetailReader reader;
            LibraryPdfTherapy read;
            read.listed.DOCID = "1";
            QVERIFY(reader.read(read));
            QCOMPARE(read.description, t.Description);
        }

        ExportToPDFClass exporter;
        bool printed = false;
        print(exporter, collect({1}), &printed);
        QVERIFY(printed);
        // The text as laid out, with the font's ligatures ("ff") undone.
        const QString text = PdfText::laidOut(ExportToPDFClass::outputPath("DOZU.pdf"))
                                 .normalized(QString::NormalizationForm_KC);
        const QString lines = QString(typed).replace("\r\n", "\n");
        QVERIFY2(text.contains(lines), qPrintable(text));
    }

    void stopDuringPrintingEndsPromptlyAndLeavesNoFile()
    {
        ExportToPDFClass exporter;
        Reports reports(exporter);
        // Stop from the printing thread as soon as the first page is out, so the
        // stop surely lands in the middle of the print; that thread notes the
        // pages it prints after that.
        std::atomic<int> pageCount{0};
        std::atomic<bool> stopped{false};
        std::atomic<int> printedAfterStop{0};
        connect(
            &exporter, &ExportToPDFClass::WorkProgress, &exporter,
            [&](int printed, int pages) {
                if (stopped)
                    ++printedAfterStop;
                if (printed == 1) {
                    pageCount = pages;
                    stopped = true;
                    exporter.StopWork();
                }
            },
            Qt::DirectConnection);
        QVERIFY(exporter.start(longDocument(300), "DOZU.pdf"));
        QVERIFY(waitFor(reports.finished));
        QVERIFY(stopped);
        QVERIFY2(pageCount > 10, "the document must have pages left to print");
        // It ends with the page the stop came on.
        QCOMPARE(printedAfterStop.load(), 0);
        QCOMPARE(reports.finished.first(), false);
        // Neither the document nor the file it was printed into is left.
        QCOMPARE(QDir(ExportToPDFClass::outputFolder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        exporter.waitForFinished();
        QVERIFY(!exporter.isRunning());
    }

    void destroyingTheExporterStopsItsPrint()
    {
        auto *exporter = new ExportToPDFClass;
        Reports reports(*exporter);
        // Noted on the printing thread, which holds after the first page
        // until the exporter is being destroyed, so that comes mid-print.
        std::atomic<int> lastPrinted{0};
        std::atomic<int> pageCount{0};
        std::atomic<bool> destroying{false};
        connect(
            exporter, &ExportToPDFClass::WorkProgress, exporter,
            [&](int printed, int pages) {
                lastPrinted = printed;
                pageCount = pages;
                QDeadlineTimer limit(120000);
                while (printed == 1 && !destroying && !limit.hasExpired())
                    QThread::msleep(1);
            },
            Qt::DirectConnection);
        QVERIFY(exporter->start(longDocument(300), "DOZU.pdf"));
        QVERIFY(waitFor(reports.progress));
        destroying = true;
        delete exporter; // as the main window's destruction does
        // Ended with the page it was on, not printed to the end.
        QVERIFY2(lastPrinted < pageCount,
                 qPrintable(QStringLiteral("%1 of %2 pages").arg(lastPrinted).arg(pageCount)));
        QCOMPARE(QDir(ExportToPDFClass::outputFolder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void stopBeforeThePrintBeginsPrintsNothing()
    {
        // An earlier export's file does not survive a print that never began.
        QDir().mkpath(ExportToPDFClass::outputFolder());
        QVERIFY(Fixtures::writeText(ExportToPDFClass::outputPath("DOZU.pdf"), "%PDF-old"));
        ExportToPDFClass exporter;
        Reports reports(exporter);
        QVERIFY(exporter.start(longDocument(5), "DOZU.pdf"));
        exporter.StopWork();
        QVERIFY(waitFor(reports.finished));
        QCOMPARE(reports.finished.first(), false);
        QVERIFY(!QFile::exists(ExportToPDFClass::outputPath("DOZU.pdf")));
    }

    void oneExportAtATime()
    {
        ExportToPDFClass exporter;
        Reports reports(exporter);
        QVERIFY(exporter.start(longDocument(100), "DOZU.pdf"));
        QVERIFY(!exporter.start(longDocument(1), "DOZU.pdf"));
        QVERIFY(waitFor(reports.finished));
        exporter.waitForFinished();
        QCoreApplication::processEvents();
        QCOMPARE(reports.finished.size(), 1);
        QCOMPARE(reports.finished.first(), true);
    }

    // A link or a FIFO put at the temporary name while the document prints
    // there is never opened: the user's file keeps its content, the export
    // does not hang, the earlier DOZU.pdf stays, and the failure names the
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
        QDir().mkpath(ExportToPDFClass::outputFolder());
        const QString earlier = ExportToPDFClass::outputPath("DOZU.pdf");
        const QString letter = home.path() + "/letter.txt";
        QVERIFY(Fixtures::writeText(earlier, "%PDF-earlier"));
        QVERIFY(Fixtures::writeText(letter, "a user's letter"));
        ExportToPDFClass exporter;
        QString planted;
        connect(
            &exporter, &ExportToPDFClass::WorkProgress, &exporter,
            [&](int printed, int) {
                if (printed == 1)
                    planted =
                        TemporaryNamePlant::replace(ExportToPDFClass::outputFolder(),
                                                    ".DOZU.pdf.*.part", fifo ? QString() : letter);
            },
            Qt::DirectConnection);
        QVector<QPair<bool, QString>> finished;
        connect(
            &exporter, &ExportToPDFClass::Finished, this,
            [&](bool printed, const QString &reason) {
                finished.append({printed, reason});
            },
            Qt::QueuedConnection);
        QVERIFY(exporter.start(longDocument(20), "DOZU.pdf"));
        QVERIFY(waitFor(finished));

        QVERIFY(!planted.isEmpty());
        QCOMPARE(finished.first().first, false);
        QVERIFY2(finished.first().second.contains(planted), qPrintable(finished.first().second));
        QCOMPARE(head(letter, 100), QByteArray("a user's letter"));
        QCOMPARE(head(earlier, 100), QByteArray("%PDF-earlier"));
    }

    void unwritableFolderReportsFailure()
    {
        // A file where the folder should be: nothing can be created inside it.
        QVERIFY(Fixtures::writeText(ExportToPDFClass::outputFolder(), "in the way"));
        ExportToPDFClass exporter;
        bool printed = true;
        print(exporter, LibraryPdfDocument().html(), &printed);
        QVERIFY(!printed);
    }
};

QTEST_MAIN(TestLibraryPdf)
#include "test_librarypdf.moc"
