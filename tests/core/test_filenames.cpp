/*
 * Tests FileNames::component, which turns stored text into one path component, and
 * FileNames::liesDirectlyInside, which tells whether a path names an entry directly within a
 * folder. The second test reuses component's rows, so every sample is also checked to stay inside
 * a real temporary folder once joined to it.
 */
#include "FileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFileNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void component_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << "Jane Doe"
                                    << "Jane Doe";
        QTest::newRow("accents kept")
            << QString::fromUtf8("José Peña") << QString::fromUtf8("José Peña");
        // Both kinds of separator become '-', so no text can add a folder level.
        QTest::newRow("slash") << "a/b"
                               << "a-b";
        QTest::newRow("backslash") << "a\\b"
                                   << "a-b";
        // With the slash replaced, "..-x" is an ordinary name, so its dots are kept.
        QTest::newRow("parent then name") << "../x"
                                          << "..-x";
        // A name made only of dots becomes one '_' for each dot, so it can never mean the folder
        // or its parent.
        QTest::newRow("parent") << ".."
                                << "__";
        QTest::newRow("itself") << "."
                                << "_";
        // Surrounding blanks are trimmed before the dot rule applies, giving "__".
        QTest::newRow("dots and blanks") << " .. "
                                         << "__";
        // Empty or all-blank text becomes "_", so the result is never empty.
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("blanks") << "   "
                                << "_";
        // Newline, tab and DEL each become '-'.
        QTest::newRow("control characters") << QString("a\nb\tc") + QChar(0x7f) << "a-b-c-";
        QTest::newRow("dots inside a name") << "Dr. J. Doe"
                                            << "Dr. J. Doe";
    }

    void component()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FileNames::component(text), expected);
    }

    // Whatever the stored text, the component joined to a folder names an
    // entry directly inside that folder.
    void componentNeverLeavesItsFolder_data() { component_data(); }
    void componentNeverLeavesItsFolder()
    {
        QFETCH(QString, text);
        // A fresh temporary folder for each row.
        QTemporaryDir dir;
        QVERIFY(FileNames::liesDirectlyInside(dir.path() + "/" + FileNames::component(text),
                                              dir.path()));
    }

    void liesDirectlyInside_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::newRow("child") << "folder/child" << true;
        // The entry need not exist yet to count as inside.
        QTest::newRow("child not yet there") << "folder/new" << true;
        QTest::newRow("the folder itself") << "folder" << false;
        QTest::newRow("the folder with a slash") << "folder/" << false;
        QTest::newRow("dot") << "folder/." << false;
        QTest::newRow("parent") << "folder/.." << false;
        QTest::newRow("sibling through parent") << "folder/../other" << false;
        QTest::newRow("grandchild") << "folder/child/deeper" << false;
        // The link resolves to "other", outside the folder, so it does not count as inside.
        QTest::newRow("link leading out") << "folder/link" << false;
        QTest::newRow("empty") << "" << false;
    }

    void liesDirectlyInside()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        QTemporaryDir dir;
        QDir root(dir.path());
        QVERIFY(root.mkpath("folder/child/deeper"));
        QVERIFY(root.mkpath("other"));
        QVERIFY(QFile::link(dir.path() + "/other", dir.path() + "/folder/link"));
        // An empty row passes an empty QString, not the temporary folder with a slash added.
        const QString path = relative.isEmpty() ? QString() : dir.path() + "/" + relative;
        QCOMPARE(FileNames::liesDirectlyInside(path, dir.path() + "/folder"), inside);
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "test_filenames.moc"
