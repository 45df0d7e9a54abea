#include "NewFile.h"
#include "SyncLog.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Every umask() call of this process, the program's code included (it is
// linked into this test), comes here: counted, then made as the system
// call itself.
static std::atomic_int umaskCalls{0};
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return mode_t(::syscall(SYS_umask, mask));
}

namespace {

using TestFiles::contentOf;
using TestFiles::write;

// What may lie at a name before the program writes a file there.
enum class Before
{
    Nothing,
    File,
    LinkToAFile,
    LinkToNothing,
    Folder
};

// Puts `before` at path; `other` is a file elsewhere that a link points to
// (or, for LinkToNothing, would be created through it).
bool prepare(Before before, const QString &path, const QString &other)
{
    switch (before) {
    case Before::Nothing:
        return true;
    case Before::File:
        return write(path, "earlier");
    case Before::LinkToAFile:
        return write(other, "someone else's") && QFile::link(other, path);
    case Before::LinkToNothing:
        return QFile::link(other, path);
    case Before::Folder:
        return QDir().mkpath(path);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Before)

// Files the program makes are its own new files, and files put in place after
// being written under a temporary name end up like files written directly.
class TestNewFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // create() makes a file only where nothing lies; replace() first removes
    // a file or a link, never what it points to, and leaves a folder.
    void neverWritesThroughWhatLiesThere_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("nothing") << Before::Nothing << true << true;
        QTest::newRow("an earlier file") << Before::File << false << true;
        QTest::newRow("a link to another file") << Before::LinkToAFile << false << true;
        QTest::newRow("a link that points nowhere") << Before::LinkToNothing << false << true;
        QTest::newRow("a folder") << Before::Folder << false << false;
    }
    void neverWritesThroughWhatLiesThere()
    {
        QFETCH(Before, before);
        QFETCH(bool, created);
        QFETCH(bool, replaced);
        for (const bool replacing : {false, true}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("temp.wav");
            const QString other = dir.filePath("elsewhere.txt");
            QVERIFY(prepare(before, path, other));
            const QByteArray otherBefore = contentOf(other);

            QFile file(path);
            const bool opened = replacing ? NewFile::replace(file) : NewFile::create(file);
            QCOMPARE(opened, replacing ? replaced : created);
            if (opened) {
                QCOMPARE(file.write("new"), qint64(3));
                file.close();
                QVERIFY(!QFileInfo(path).isSymLink());
                QCOMPARE(contentOf(path), QByteArray("new"));
            } else {
                QVERIFY(!file.errorString().isEmpty());
                QCOMPARE(QFileInfo(path).isSymLink(),
                         before == Before::LinkToAFile || before == Before::LinkToNothing);
            }
            // Whatever a link pointed to is as it was; nothing was made
            // through one that pointed nowhere.
            QCOMPARE(contentOf(other), otherBefore);
            QCOMPARE(QFileInfo::exists(other), before == Before::LinkToAFile);
        }
    }

    // An earlier file linked from elsewhere is unlinked, not emptied: the
    // other name keeps what it held.
    void replacingLeavesAHardLinkedCopyAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Zelvan-Installer.exe");
        const QString copy = dir.filePath("kept.exe");
        QVERIFY(write(path, "the installer started last time"));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(copy).constData()) ==
                0);
        QFile file(path);
        QVERIFY(NewFile::replace(file));
        file.write("new");
        file.close();
        QCOMPARE(contentOf(path), QByteArray("new"));
        QCOMPARE(contentOf(copy), QByteArray("the installer started last time"));
    }

    // Each file gets a name of its own in place of the last XXXXXX.
    void uniqueNamesAreEachFilesOwn()
    {
        QTemporaryDir dir;
        const QString pattern = dir.filePath("XXXXXX.XXXXXX.part");
        QSet<QString> names;
        for (int i = 0; i < 20; ++i) {
            QFile file;
            QVERIFY2(NewFile::createUnique(file, pattern), qPrintable(file.errorString()));
            const QString name = QFileInfo(file.fileName()).fileName();
            QVERIFY2(QRegularExpression("^XXXXXX\\.[A-Za-z0-9]{6}\\.part$").match(name).hasMatch(),
                     qPrintable(name));
            QVERIFY(!names.contains(name));
            names.insert(name);
        }
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files).size(), 20);
    }

    // Reading the umask must not set it: while it is set to 0, a file another
    // thread creates comes out writable for everyone.
    void readingTheUmaskNeverSetsIt()
    {
        const Umask testMask{0027};
        QTemporaryDir dir;
        QTemporaryFile part(dir.filePath(".part-XXXXXX"));
        QVERIFY(part.open());
        part.close();
        part.setAutoRemove(false);
        const int before = umaskCalls;
        QCOMPARE(NewFile::permissions(), QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                             QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                             QFileDevice::ReadGroup);
        QVERIFY(NewFile::putInPlace(part.fileName(), dir.filePath("placed.pdf")));
        QCOMPARE(umaskCalls - before, 0);
    }

    void asADirectWriteWould_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 0022;
        QTest::newRow("002") << 0002;
        QTest::newRow("027") << 0027;
        QTest::newRow("077") << 0077;
    }
    void asADirectWriteWould()
    {
        QFETCH(int, mask);
        const Umask testMask{mode_t(mask)};
        QTemporaryDir dir;
        const QString direct = dir.filePath("direct.pdf");
        QVERIFY(write(direct, "direct"));
        QCOMPARE(NewFile::permissions(), QFile::permissions(direct));

        // A private temporary file, as QTemporaryFile makes it.
        QTemporaryFile part(dir.filePath(".part-XXXXXX"));
        QVERIFY(part.open());
        part.write("new");
        part.close();
        part.setAutoRemove(false);
        const QString target = dir.filePath("placed.pdf");
        QVERIFY(NewFile::putInPlace(part.fileName(), target));
        QCOMPARE(QFile::permissions(target), QFile::permissions(direct));
    }

    // Where the program means a new name, nothing that lies there is replaced
    // or written through: a link, even one that points nowhere, refuses the
    // rename as a file does, and what it points to stays as it was.
    void neverReplacesWhereTheNameMustBeFree_data()
    {
        QTest::addColumn<Before>("before");
        QTest::newRow("nothing") << Before::Nothing;
        QTest::newRow("an earlier file") << Before::File;
        QTest::newRow("a link to another file") << Before::LinkToAFile;
        QTest::newRow("a link that points nowhere") << Before::LinkToNothing;
        QTest::newRow("a folder") << Before::Folder;
    }
    void neverReplacesWhereTheNameMustBeFree()
    {
        QFETCH(Before, before);
        const bool free = before == Before::Nothing;
        const bool link = before == Before::LinkToAFile || before == Before::LinkToNothing;
        for (const QString how : {"rename", "putInPlaceIfFree", "copy"}) {
            QTemporaryDir dir;
            const QString source = dir.filePath("new.partial");
            const QString target = dir.filePath("2026-03-14.zvdb");
            const QString other = dir.filePath("elsewhere.zvdb");
            QVERIFY(write(source, "new"));
            QVERIFY(prepare(before, target, other));
            const QByteArray targetBefore = contentOf(target);
            const QByteArray otherBefore = contentOf(other);

            QString error;
            bool done = false;
            if (how == "rename")
                done = NewFile::rename(source, target, &error);
            else if (how == "putInPlaceIfFree")
                done = NewFile::putInPlaceIfFree(source, target, &error);
            else
                done = NewFile::copy(source, target, &error);

            QVERIFY2(done == free, qPrintable(how + ": " + error));
            if (free) {
                QVERIFY(!QFileInfo(target).isSymLink());
                QCOMPARE(contentOf(target), QByteArray("new"));
            } else {
                QVERIFY2(!error.isEmpty(), qPrintable(how));
                QCOMPARE(QFileInfo(target).isSymLink(), link);
                QCOMPARE(contentOf(target), targetBefore);
            }
            // A copy keeps its source, a rename moves it only when it is done.
            QCOMPARE(contentOf(source), QByteArray(how == "copy" || !done ? "new" : ""));
            QCOMPARE(contentOf(other), otherBefore);
            QCOMPARE(QFileInfo::exists(other), before == Before::LinkToAFile);
            // Nothing is left on the way.
            QCOMPARE(QDir(dir.path())
                         .entryList({"2026-03-14.zvdb.*"},
                                    QDir::AllEntries | QDir::Hidden | QDir::System),
                     QStringList());
        }
    }

    // Putting a file in place replaces a link at its name, the link itself:
    // nothing is made or changed where it pointed.
    void puttingInPlaceReplacesALinkItself_data()
    {
        QTest::addColumn<Before>("before");
        QTest::newRow("a link to another file") << Before::LinkToAFile;
        QTest::newRow("a link that points nowhere") << Before::LinkToNothing;
    }
    void puttingInPlaceReplacesALinkItself()
    {
        QFETCH(Before, before);
        QTemporaryDir dir;
        const QString partial = dir.filePath(".schedule-AbCdEf.part");
        const QString target = dir.filePath("Complete_Schedule.pdf");
        const QString other = dir.filePath("elsewhere.pdf");
        QVERIFY(write(partial, "new"));
        QVERIFY(prepare(before, target, other));
        const QByteArray otherBefore = contentOf(other);
        QString error;
        QVERIFY2(NewFile::putInPlace(partial, target, &error), qPrintable(error));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(contentOf(target), QByteArray("new"));
        QCOMPARE(contentOf(other), otherBefore);
        QCOMPARE(QFileInfo::exists(other), before == Before::LinkToAFile);
    }

    // A file reaches the disk before it takes its name: when it is synced it
    // still lies under its temporary name, and the target is the earlier
    // one. Then the folder is synced, so the rename survives a power cut too.
    void theFileIsSyncedBeforeItTakesItsName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("replacing") << "putInPlace";
        QTest::newRow("where the name is free") << "putInPlaceIfFree";
        QTest::newRow("a copy") << "copy";
        QTest::newRow("an open file") << "open file";
    }
    void theFileIsSyncedBeforeItTakesItsName()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString source = folder + "/new.partial";
        const QString target = folder + "/placed.zvdb";
        QVERIFY(write(source, "new"));
        if (how == "putInPlace" || how == "open file")
            QVERIFY(write(target, "earlier"));
        const QByteArray earlier = contentOf(target);

        // Each sync with what then lay at the target's name.
        QVector<QPair<QString, QByteArray>> synced;
        SyncLog::setWatcher([&](const QString &path) {
            if (path.startsWith(folder))
                synced.append({path, contentOf(target)});
        });
        QString error;
        bool done = false;
        QFile open(source);
        if (how == "open file" && !open.open(QIODevice::ReadWrite))
            QFAIL(qPrintable(open.errorString()));
        if (how == "putInPlace")
            done = NewFile::putInPlace(source, target, &error);
        else if (how == "open file")
            done = NewFile::putInPlace(open, target, &error);
        else if (how == "putInPlaceIfFree")
            done = NewFile::putInPlaceIfFree(source, target, &error);
        else
            done = NewFile::copy(source, target, &error);
        SyncLog::setWatcher({});
        QVERIFY2(done, qPrintable(error));
        QCOMPARE(contentOf(target), QByteArray("new"));

        int file = -1;
        int folderSync = -1;
        for (int i = 0; i < synced.size(); ++i) {
            const QString &path = synced.at(i).first;
            if (path == folder)
                folderSync = i;
            else if (file < 0 && path != target && QFileInfo(path).path() == folder)
                file = i;
        }
        QVERIFY2(file >= 0, "the file was never synced");
        QCOMPARE(synced.at(file).second, earlier);
        QVERIFY2(folderSync > file, "the folder was not synced after the file");
        QCOMPARE(synced.at(folderSync).second, QByteArray("new"));
    }

    void replacesTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("Ann-(Plan)-00-01-00.mp3");
        const QString partial = dir.filePath(".Ann-(Plan)-00-01-00.mp3.part");
        QVERIFY(write(target, "earlier export"));
        QVERIFY(write(partial, "new export"));
        QString error;
        QVERIFY2(NewFile::putInPlace(partial, target, &error), qPrintable(error));
        QCOMPARE(contentOf(target), QByteArray("new export"));
        QVERIFY(!QFileInfo::exists(partial));
    }

    // A folder in the way: nothing moves, and the reason names both files.
    void aRenameThatFailsChangesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("taken");
        QVERIFY(QDir().mkpath(target + "/inside"));
        const QString partial = dir.filePath("partial");
        QVERIFY(write(partial, "new"));
        QString error;
        QVERIFY(!NewFile::putInPlace(partial, target, &error));
        QVERIFY(error.contains(partial));
        QVERIFY(error.contains(target));
        QCOMPARE(contentOf(partial), QByteArray("new"));
        QVERIFY(QFileInfo(target + "/inside").isDir());
    }

    // A file held open under its temporary name goes in place with the
    // permissions of a direct write, given through the open file, only while
    // that name still names it: a link or another file put there meanwhile
    // is never renamed into the target's place, and what a link leads to
    // keeps its permissions.
    void anOpenFileGoesInPlaceOnlyUnderItsOwnName_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what lies at the temporary name
        QTest::newRow("the file itself") << "";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("another file") << "file";
        QTest::newRow("nothing") << "nothing";
    }
    void anOpenFileGoesInPlaceOnlyUnderItsOwnName()
    {
        QFETCH(QString, meanwhile);
        const Umask testMask{0022};
        QTemporaryDir dir;
        const QString direct = dir.filePath("direct.mp3");
        QVERIFY(write(direct, "direct"));
        const QString target = dir.filePath("export.mp3");
        QVERIFY(write(target, "earlier export"));
        const QString notes = dir.filePath("notes.txt");
        QVERIFY(write(notes, "someone's notes"));
        const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(notes, privateFile));

        QFile partial;
        QVERIFY(NewFile::createUnique(partial, dir.filePath(".export.XXXXXX.mp3.part")));
        QVERIFY(partial.write("new export") == 10);
        QVERIFY(partial.setPermissions(privateFile));
        const QString name = partial.fileName();
        if (!meanwhile.isEmpty())
            QVERIFY(QFile::remove(name));
        if (meanwhile == "link")
            QVERIFY(QFile::link(notes, name));
        else if (meanwhile == "file")
            QVERIFY(write(name, "someone else's"));

        QString error;
        const bool placed = NewFile::putInPlace(partial, target, &error);
        QVERIFY(partial.isOpen());
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(QFile::permissions(notes), privateFile);
        if (meanwhile.isEmpty()) {
            QVERIFY2(placed, qPrintable(error));
            QCOMPARE(contentOf(target), QByteArray("new export"));
            QCOMPARE(QFile::permissions(target), QFile::permissions(direct));
            QVERIFY(!QFileInfo::exists(name));
            return;
        }
        QVERIFY(!placed);
        QVERIFY2(error.contains(name), qPrintable(error));
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(contentOf(target), QByteArray("earlier export"));
        QCOMPARE(QFileInfo(name).isSymLink(), meanwhile == "link");
        QCOMPARE(QFileInfo::exists(name), meanwhile != "nothing");
    }
};

QTEST_GUILESS_MAIN(TestNewFile)
#include "test_newfile.moc"
