/*
 * Tests LibrarySource, which parses a text format of bracketed item-code blocks holding key =
 * value lines into Therapy records, and writes a list of them out as an SQLite library file.
 * readsBlocks checks the accepted form and how each key maps onto a Therapy field. refusesFaults
 * runs a table of bad inputs, each paired with a fragment its error message must contain.
 * writesALibraryFile opens the written file through its own named connections to check the rows
 * and that a second write replaces the file.
 */
#include "LibrarySource.h"
#include "TempHome.h"

#include <QtSql>
#include <QtTest>

class TestLibrarySource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBlocks()
    {
        // Lines starting with # and blank lines are skipped. Spaces around keys and values are
        // trimmed. name fills ScientificName and other fills CommonName, and repeated description
        // lines are joined with a newline. A step is a frequency and a run time in ms, separated
        // by any number of spaces.
        const QString text = "# comment\n"
                             "\n"
                             "[C001]\n"
                             "name = Calibration tone\n"
                             "other = Reference\n"
                             "description = First line.\n"
                             "description = Second line.\n"
                             "step = 440 60000\n"
                             "step = 432.10 1500\n"
                             "[C002]\n"
                             "  name = Other tone  \n"
                             "step = 20   1000\n";
        QVector<LibraryDatabase::Therapy> therapies;
        QString error;
        QVERIFY2(LibrarySource::parse(text, therapies, error), qPrintable(error));
        QCOMPARE(therapies.size(), 2);
        const auto &first = therapies.at(0);
        QCOMPARE(first.ItemCode, QString("C001"));
        QCOMPARE(first.ScientificName, QString("Calibration tone"));
        QCOMPARE(first.CommonName, QString("Reference"));
        QCOMPARE(first.Description, QString("First line.\nSecond line."));
        QCOMPARE(first.steps.size(), 2);
        QCOMPARE(first.steps.at(1).Frequancy, QString("432.10")); // as typed
        QCOMPARE(first.steps.at(1).RunTime, qint64(1500));
        // 60000 + 1500 = 61500 ms is 61.5 s, shown as "00:01:01": the half second is dropped.
        QCOMPARE(first.totalTime(), QString("00:01:01"));
        QCOMPARE(therapies.at(1).ScientificName, QString("Other tone"));
        // A block without an other line leaves CommonName as a null string.
        QCOMPARE(therapies.at(1).CommonName, QString());
    }

    void refusesFaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("value before block") << "name = x\n"
                                            << "line 1: a value before";
        QTest::newRow("unknown key") << "[C1]\nname = x\ncolour = red\nstep = 1 1\n"
                                     << "line 3: unknown key";
        // Only a dot is accepted as the decimal mark.
        QTest::newRow("comma decimals") << "[C1]\nname = x\nstep = 7,83 1000\n"
                                        << "line 3: \"7,83\" is no frequency";
        QTest::newRow("zero hertz") << "[C1]\nname = x\nstep = 0 1000\n"
                                    << "line 3:";
        // A run time must be a whole number of milliseconds.
        QTest::newRow("bad run time") << "[C1]\nname = x\nstep = 10 1.5\n"
                                      << "line 3: \"1.5\" is no run time";
        QTest::newRow("no step") << "[C1]\nname = x\n[C2]\nname = y\nstep = 1 1\n"
                                 << "line 1: therapy C1 has no step";
        QTest::newRow("no name") << "[C1]\nstep = 1 1\n"
                                 << "line 1: therapy C1 has no name";
        QTest::newRow("twice") << "[C1]\nname = x\nstep = 1 1\n[C1]\n"
                               << "line 4: item code C1";
        QTest::newRow("empty") << "# nothing\n"
                               << "no therapy";
    }
    void refusesFaults()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QVector<LibraryDatabase::Therapy> therapies;
        QString reason;
        QVERIFY(!LibrarySource::parse(text, therapies, reason));
        // contains() is used, so a message may carry further text after the expected fragment.
        QVERIFY2(reason.contains(error), qPrintable(reason));
    }

    void writesALibraryFile()
    {
        TempHome home;
        const QString path = home.path() + "/out.zvdb";
        QVector<LibraryDatabase::Therapy> therapies;
        QString error;
        QVERIFY(LibrarySource::parse("[C1]\nname = a\nstep = 1.50 1000\nstep = 2 2000\n"
                                     "[C2]\nname = b\nstep = 3 3000\n",
                                     therapies, error));
        QVERIFY2(LibrarySource::write(therapies, path, error), qPrintable(error));
        // No .part file may be left beside the target after a successful write.
        QVERIFY(!QFileInfo::exists(path + ".part"));
        {
            // The named connection is kept apart from any default one. Its QSqlDatabase and
            // QSqlQuery go out of scope before removeDatabase("check"), so the connection is no
            // longer in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Ordering by the step rowid shows write order: C1's steps in source order, then C2's.
            QVERIFY(q.exec("SELECT m.ItemCode, s.Frequancy, s.RunTime FROM RifeSeq s "
                           "JOIN Medical m ON m.DOCID = s.DOCID ORDER BY s.rowid"));
            QStringList rows;
            while (q.next())
                rows << q.value(0).toString() + " " + q.value(1).toString() + " " +
                            q.value(2).toString();
            QCOMPARE(rows, QStringList({"C1 1.50 1000", "C1 2 2000", "C2 3 3000"}));
        }
        QSqlDatabase::removeDatabase("check");

        // Writing again replaces the file rather than adding to it.
        QVERIFY(LibrarySource::write(therapies.mid(1), path, error));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "again");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT COUNT(*) FROM Medical") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLibrarySource)
#include "test_librarysource.moc"
