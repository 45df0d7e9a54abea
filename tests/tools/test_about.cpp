/*
 * Tests the about box under a temporary home. One table checks byte counts against the size text
 * AboutFigures gives. The other tests check About's labels for three folders: one holding files of
 * chosen sizes, one that does not exist, and one with symbolic links that lead back into it.
 * Labels are found by object name, and label() gives "(missing)" for an absent one, so the
 * comparison fails showing that text.
 */
#include "About.h"
#include "AboutFigures.h"

#include "ProgramFolder.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

namespace {

QString label(const About &about, const char *name)
{
    const QLabel *found = about.findChild<QLabel *>(QLatin1String(name));
    return found ? found->text() : QStringLiteral("(missing)");
}

// A sparse file of exactly `size` bytes: gigabytes cost no disk space.
bool makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

} // namespace

// The about box: its size texts and what it shows for a program folder.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void databaseSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        const qint64 KiB = 1024;
        QTest::newRow("empty") << qint64(0) << "0.0 KB";
        QTest::newRow("1023 bytes") << qint64(1023) << "0.0 KB";
        // 1048575 bytes is 1023 KiB and 1023 bytes. The leftover under a KiB is dropped, never
        // rounded up, as the 1023-byte row shows too.
        QTest::newRow("1023 whole KiB") << qint64(1048575) << "1023.0 KB";
        // Exactly 1024 KiB is the first count shown in MB.
        QTest::newRow("K = 1024") << qint64(1048576) << "1.0 MB";
        QTest::newRow("K = 1536") << 1536 * KiB << "1.5 MB";
        // 1000000 KiB is still shown in MB: 1000000 / 1024 = 976.6.
        QTest::newRow("K = 1000000") << 1000000 * KiB << "976.6 MB";
        // The step to GB comes once the count of whole KiB passes 1000000, not 1024 * 1024.
        // 1000001 KiB is about 0.95 GiB, shown as 1.0 GB.
        QTest::newRow("K = 1000001") << 1000001 * KiB + 1023 << "1.0 GB";
        QTest::newRow("5 GiB") << 5 * 1024 * 1024 * KiB << "5.0 GB";
    }
    void databaseSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(AboutFigures::databaseSizeText(bytes), text);
    }

    void showsTheFiguresOfTheProgramFolder()
    {
        TempHome home;
        const QString folder = home.programFolder();
        // The library is exactly 1 MiB, shown as 1.0 MB.
        QVERIFY(makeFile(ProgramFolder::libraryPath(), 1048576));
        QVERIFY(makeFile(ProgramFolder::clientDatabasePath(), 3000));
        QVERIFY(QDir().mkpath(folder + "/Exported Therapies/Ann A"));
        // This hidden file makes the folder's total exactly 2 MiB: 1048576 + 3000 + 1045576 =
        // 2097152. The 2.00 MB expected below therefore holds only when hidden files are counted.
        QVERIFY(makeFile(folder + "/Exported Therapies/Ann A/.hidden.mp3", 1024 * 1024 - 3000));

        About about;
        QCOMPARE(about.windowTitle(), QString("About Zelvan"));
        QCOMPARE(label(about, "label_AppVersion"), QString("2.0 Halberd"));
        QCOMPARE(label(about, "Label_ClientRifeFileSize"), QString("1.0 MB"));
        // 3000 bytes is 2 whole KiB, so 2.0 KB.
        QCOMPARE(label(about, "Label_ClientDbFileSize"), QString("2.0 KB"));
        QCOMPARE(label(about, "Label_WorkingDirSize"), QString("2.00 MB"));
    }

    void missingFilesKeepTheirPlaceholders()
    {
        TempHome home; // no program folder at all
        About about;
        // With no program folder, the two file labels keep their placeholder "0.0" and the folder
        // size reads "0.00 Bytes".
        QCOMPARE(label(about, "Label_ClientRifeFileSize"), QString("0.0"));
        QCOMPARE(label(about, "Label_ClientDbFileSize"), QString("0.0"));
        QCOMPARE(label(about, "Label_WorkingDirSize"), QString("0.00 Bytes"));
    }

    void aLinkLoopEndsTheWalk()
    {
        TempHome home;
        const QString folder = home.programFolder();
        QVERIFY(QDir().mkpath(folder + "/Exported Therapies"));
        QVERIFY(makeFile(folder + "/Exported Therapies/a.mp3", 5000));
        // Links back into the tree and to the tree's parent.
        QVERIFY(QFile::link(folder, folder + "/Exported Therapies/loop"));
        // The second link leads to the home, the parent of the program folder, so a walk that
        // followed it would reach the program folder again.
        QVERIFY(QFile::link(home.path(), folder + "/home"));
        About about;
        // 5000 / 1024 = 4.883, shown as 4.88 KB: the file counted once, with neither link adding
        // to the total.
        QCOMPARE(label(about, "Label_WorkingDirSize"), QString("4.88 KB"));
    }

    void theMakerLinksOpenInTheBrowser()
    {
        TempHome home;
        About about;
        const QLabel *text = about.findChild<QLabel *>("label_3");
        QVERIFY(text->openExternalLinks());
        QVERIFY(text->text().contains("Ostrand Devices"));
        QVERIFY(text->text().contains("Tarnwell Partners"));
        QVERIFY(text->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    }
};

QTEST_MAIN(TestAbout)
#include "test_about.moc"
