/*
 * Checks how the next item code is proposed, first as a pure string rule and then as the text the
 * therapy editor puts in its item-code field. ItemCode::propose takes a prefix and the newest
 * stored code, gathers that code's digits, adds ten and pads the sum to at least five digits. The
 * editor combines this rule with EditorSettings and LibraryRecords::newestItemCode. Each test
 * starts from init, which deletes the settings and library files inside the temporary home and
 * resets the shared EditorSettings::current(), because loaded settings stay in memory after their
 * file is gone.
 */
#include "ItemCode.h"
#include "LibraryFixture.h"
#include "LibraryRecords.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "addEditTherapyList.h"

#include <QLineEdit>
#include <QtTest>

using namespace LibraryFixture;

class TestItemCode : public QObject
{
    Q_OBJECT
    TempHome home;

    // Builds a library entry that differs from the others only through its item code; its steps
    // and total stay empty, since the proposal reads only the code.
    static Therapy coded(const QString &code)
    {
        return {code, "Name " + code, "Other", "d", {}, {}};
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(ProgramFolder::settingsPath());
        QFile::remove(ProgramFolder::libraryPath());
        // This reset is needed because settingsOutliveTheFile shows that LoadSettings keeps the
        // old values when no file is found, so one test's prefix would otherwise leak into the
        // next.
        EditorSettings::current() = EditorSettings();
    }

    void propose_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("code");
        // The digits 00120 read as 120; adding ten gives 130, which is padded back to five digits:
        // C00130.
        QTest::newRow("next in line") << "C"
                                      << "C00120"
                                      << "C00130";
        // The newest code's own prefix is ignored: 00995 gives 995 + 10 = 1005, written with the
        // given prefix as C01005.
        QTest::newRow("another prefix before") << "C"
                                               << "DOZU00995"
                                               << "C01005";
        // Digits are gathered across letters: A12B34 yields 1234, plus ten is 1244, so the result
        // is C01244.
        QTest::newRow("letters inside") << "C"
                                        << "A12B34"
                                        << "C01244";
        // No stored code counts as zero, so the first proposal is zero plus ten, C00010.
        QTest::newRow("empty library") << "C"
                                       << ""
                                       << "C00010";
        QTest::newRow("no digits") << "C"
                                   << "ABC"
                                   << "C00010";
        // Five digits is a minimum width, not a limit: 123456 + 10 = 123466 keeps all six digits.
        QTest::newRow("more than five digits") << "C"
                                               << "C123456"
                                               << "C123466";
        // A minus sign or a dot makes the code unreadable as a number, so the rule falls back to
        // zero plus ten instead of using 12 or 125.
        QTest::newRow("other characters spoil the number") << "C"
                                                           << "C-12.5"
                                                           << "C00010";
        // Padding applies to the number alone, so an empty prefix leaves just the five digits.
        QTest::newRow("no prefix") << ""
                                   << "C00120"
                                   << "00130";
        // The digits equal the largest signed 64-bit value, so the sum cannot be held and the
        // proposal falls back to C00010.
        QTest::newRow("too large to add ten") << "C"
                                              << "C9223372036854775807"
                                              << "C00010";
    }
    void propose()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, newest);
        QTEST(ItemCode::propose(prefix, newest), "code");
    }

    // What the editor opened to add a therapy proposes, from the settings file
    // and the library as they stand.
    void proposalInTheEditor_data()
    {
        QTest::addColumn<QStringList>("settings"); // empty: no Settings.ini
        QTest::addColumn<QStringList>("codes");    // in the order they were added
        QTest::addColumn<QString>("proposal");
        const QStringList c = {"Prefix=C", "AutoIncrementPrefix=true"};
        QTest::newRow("next code") << c << QStringList{"C00100", "C00120"} << "C00130";
        // Newest means last added, not highest: C00200 was added after C00500, so 200 + 10 gives
        // C00210.
        QTest::newRow("newest, not highest") << c << QStringList{"C00500", "C00200"} << "C00210";
        QTest::newRow("empty library") << c << QStringList() << "C00010";
        // With auto increment off, only the prefix itself is proposed, with no number after it.
        QTest::newRow("auto increment off")
            << QStringList{"Prefix=C", "AutoIncrementPrefix=false"} << QStringList{"C00120"} << "C";
        // A missing key reads as its default: AutoIncrementPrefix true, Prefix "C".
        QTest::newRow("auto increment key missing")
            << QStringList{"Prefix=Q"} << QStringList{"C00120"} << "Q00130";
        QTest::newRow("prefix key missing")
            << QStringList{"AutoIncrementPrefix=true"} << QStringList{"C00120"} << "C00130";
        QTest::newRow("empty prefix") << QStringList{"Prefix=", "AutoIncrementPrefix=true"}
                                      << QStringList{"C00120"} << "00130";
        // With no settings file at all, the prefix used is DOZU, not the "C" that a file with a
        // missing key gives.
        QTest::newRow("no settings file") << QStringList() << QStringList{"C00120"} << "DOZU00130";
    }
    void proposalInTheEditor()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, codes);
        // An empty list means no settings file is written at all, which differs from a file that
        // has no keys.
        if (!settings.isEmpty())
            writeSettings(settings);
        QVector<Therapy> therapies;
        for (const QString &code : codes)
            therapies.append(coded(code));
        makeLibrary(therapies);

        // An empty key opens the editor for a new therapy, and its constructor fills the item-code
        // field from the settings and the library.
        addEditTherapyList editor{QString()};
        QTEST(editor.findChild<QLineEdit *>("txtBox_ItemCode")->text(), "proposal");
    }

    void settingsOutliveTheFile()
    {
        writeSettings({"Prefix=X", "AutoIncrementPrefix=false"});
        // The first load puts X and false into memory; the second load, made after the file is
        // removed, must keep them rather than return to the defaults.
        EditorSettings::LoadSettings();
        QFile::remove(ProgramFolder::settingsPath());
        EditorSettings::LoadSettings();
        QCOMPARE(EditorSettings::current().Prefix, QString("X"));
        QCOMPARE(EditorSettings::current().AutoIncrementPrefix, false);
    }

    void libraryMissingLeavesTheFieldAlone()
    {
        // With no library file, newestItemCode gives an empty result, the field stays blank, and
        // opening the editor must not create the file.
        QVERIFY(!LibraryRecords::newestItemCode());
        addEditTherapyList editor{QString()};
        QCOMPARE(editor.findChild<QLineEdit *>("txtBox_ItemCode")->text(), QString());
        QVERIFY(!QFile::exists(ProgramFolder::libraryPath()));
    }

    void addAfterDeletingTheTopKeyGivesALargerKey()
    {
        const QStringList ids = makeLibrary({coded("C00010"), coded("C00020")});
        // An empty client database is needed because deleteTherapy also clears client queues;
        // without it the result would be QueuesKeptIt instead of Deleted.
        makeClients({});
        QCOMPARE(LibraryRecords::deleteTherapy(ids.last()), LibraryRecords::Deletion::Deleted);
        TherapyRecord record;
        record.ItemCode = "C00030";
        record.steps = {{"100", "1000"}};
        QCOMPARE(LibraryRecords::insert(record), LibraryRecords::Outcome::Done);
        // The new key is larger than the deleted top key, so a deleted key is not handed out
        // again.
        QVERIFY(record.DOCID.toLongLong() > ids.last().toLongLong());
        // The proposal follows the newest key, so it comes from the new row.
        QCOMPARE(*LibraryRecords::newestItemCode(), QString("C00030"));
    }
};

QTEST_MAIN(TestItemCode)
#include "test_itemcode.moc"
