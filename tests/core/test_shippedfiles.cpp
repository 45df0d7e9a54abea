// The files the build puts into the install folder (the tests' working
// directory): the starter library and the user guide.

#include "Database.h"
#include "TempHome.h"
#include "TimeText.h"

#include <QtSql>
#include <QtTest>

// Each slot reads a shipped file from the working directory: the starter library iX.zvdb through
// Database, and the user guide Documentation.pdf through the pdftotext tool. The TempHome member
// lives as long as the test object, so every slot runs with the redirected home.
class TestShippedFiles : public QObject
{
    Q_OBJECT
    TempHome home; // nothing here may reach the real program folder

private Q_SLOTS:
    void libraryHoldsTherapiesWithSteps()
    {
        // The library is looked up relative to the working directory, which is printed if the file
        // is not found.
        QVERIFY2(QFileInfo::exists("iX.zvdb"), qPrintable(QDir::currentPath()));
        Database db("iX.zvdb");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError()));
        QVERIFY(db.handle().tables().contains("Medical"));
        QVERIFY(db.handle().tables().contains("RifeSeq"));

        QSqlQuery therapies = db.query();
        QVERIFY(therapies.exec("SELECT * FROM Medical"));
        int count = 0;
        QSet<QString> codes;
        // Columns are taken by position: 0 is the id that RifeSeq rows refer to, 1 is a code that
        // must not repeat, 2 is a text that must not be empty, and 5 is the total running time.
        while (therapies.next()) {
            ++count;
            const QString docId = therapies.value(0).toString();
            const QString code = therapies.value(1).toString();
            QVERIFY2(!codes.contains(code), qPrintable(code));
            codes.insert(code);
            QVERIFY(!therapies.value(2).toString().isEmpty());

            QSqlQuery steps = db.query();
            // Each step's Frequancy must be a positive number written with no comma, and the
            // RunTime values are summed for the check below.
            QVERIFY(Database::exec(steps, "SELECT Frequancy, RunTime FROM RifeSeq WHERE DOCID = ?",
                                   {docId}));
            qint64 total = 0;
            int stepCount = 0;
            while (steps.next()) {
                ++stepCount;
                bool ok = false;
                const QString hz = steps.value("Frequancy").toString();
                QVERIFY2(hz.toDouble(&ok) > 0 && ok, qPrintable(code + " " + hz));
                QVERIFY(!hz.contains(','));
                total += steps.value("RunTime").toLongLong();
            }
            QVERIFY2(stepCount > 0, qPrintable(code));
            // The stored total must match the text msToTime gives for the sum of the steps'
            // RunTime, and every therapy needs at least one step.
            QCOMPARE(therapies.value(5).toString(), msToTime(total));
        }
        QVERIFY(count >= 20);
    }

    void libraryMakesNoHealthClaims()
    {
        Database db("iX.zvdb");
        QSqlQuery q = db.query();
        // The three text columns are joined with blanks and searched as one text. \b matches whole
        // words only, so treaty passes while Treat fails, since case is ignored.
        QVERIFY(q.exec("SELECT ScientificName || ' ' || CommonName || ' ' || Description "
                       "FROM Medical"));
        static const QRegularExpression claims(
            "\\b(cure|cures|heal|healing|treat|treats|treatment|disease|pain|remedy)\\b",
            QRegularExpression::CaseInsensitiveOption);
        while (q.next())
            QVERIFY2(!claims.match(q.value(0).toString()).hasMatch(),
                     qPrintable(q.value(0).toString()));
    }

    // The guide names the controls by the texts the window shows, says where
    // they are, and claims nothing the program does not do.
    void userGuideTellsWhatTheProgramDoes_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("present");
        const char *const named[] = {
            "The buttons Add Client, Edit Client and Delete Client are along the top of the "
            "clients page",
            "The Edit Therapy button in each row of the client list opens that client's therapy "
            "queue",
            "A row cannot be moved within the queue",
            "a library therapy in the folder Therapy Export",
            "that client is skipped",
            "double-click it in the scheduler's list of the day: it is removed at once, without "
            "a question",
            "An appointment cannot be moved: delete it and add it again",
            "Right-click a client in the scheduler's client list to print that client's schedule",
            "Prevent Windows from entering sleep or hibernation state",
            "_Install",
            "Right-click a therapy in the library list",
            "asks the computer's sound server to hold 0.4 seconds of sound",
            "by about half of it on an output that can take back sound it holds",
        };
        // addRow puts the phrase in the row name, so a failing phrase is named in the output.
        for (const char *phrase : named)
            QTest::addRow("says: %s", phrase) << QString::fromUtf8(phrase) << true;
        const char *const untrue[] = {
            "arrange them",       "in a folder named after the client. The sound",
            "adds them to yours", "whether the computer and the display are kept awake",
            "with one click",     "heard after about 0.4 seconds",
        };
        // These phrases must not appear anywhere in the guide.
        for (const char *phrase : untrue)
            QTest::addRow("never says: %s", phrase) << QString::fromUtf8(phrase) << false;
    }
    void userGuideTellsWhatTheProgramDoes()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, present);
        // Without pdftotext the row is skipped, not failed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess text;
        text.start("pdftotext", {"Documentation.pdf", "-"});
        QVERIFY(text.waitForFinished(30000));
        // The words as they read, whatever the lines and pages they are set on:
        // without the page numbers between two pages.
        QStringList lines;
        // A line holding only a number between blanks is taken for a page number and dropped. The
        // remaining lines are joined with blanks and simplified(), so a phrase that runs over a
        // line or page break still matches.
        static const QRegularExpression pageNumber("^\\s*\\d+\\s*$");
        for (const QString &line : QString::fromUtf8(text.readAllStandardOutput()).split('\n'))
            if (!pageNumber.match(line).hasMatch())
                lines << line;
        const QString content = lines.join(' ').simplified();
        QCOMPARE(content.contains(phrase), present);
    }

    void userGuideIsAReadablePdf()
    {
        QFile pdf("Documentation.pdf");
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The first five bytes of any PDF are %PDF-, and this check runs even without pdftotext.
        QVERIFY(pdf.read(5) == "%PDF-");
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess text;
        text.start("pdftotext", {"Documentation.pdf", "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(content.contains("Zelvan Resonance Desk"));
        QVERIFY(content.contains("Therapy queues"));
        QVERIFY(content.contains("iX.zvdb.temp"));
    }
};

QTEST_GUILESS_MAIN(TestShippedFiles)
#include "test_shippedfiles.moc"
