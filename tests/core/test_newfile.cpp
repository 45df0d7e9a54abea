#include "FatVolume.h"
#include "FullFolder.h"
#include "NewFile.h"
#include "SyncLog.h"
#include "TemporaryNamePlant.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include <fcntl.h>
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

// Stand-ins for file systems that offer less: while a test sets one of these
// to an error code, the call of that name fails with it, as it does on such a
// file system; at 0 it is made as the system call itself.
static std::atomic_int fchmodRefusal{0};
static std::atomic_int renameat2Refusal{0};
static std::atomic_int linkRefusal{0};

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (const int code = fchmodRefusal) {
        errno = code;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

// Run once, at the next rename or new link the system is asked to make,
// just before it is made: a test switches a name there, after the program's
// last look at it.
static std::function<void()> beforeRename;

static void switchNames()
{
    if (beforeRename)
        std::exchange(beforeRename, nullptr)();
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags) noexcept
{
    if (const int code = renameat2Refusal) {
        errno = code;
        return -1;
    }
    switchNames();
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    switchNames();
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to,
                      int flags) noexcept
{
    if (const int code = linkRefusal) {
        errno = code;
        return -1;
    }
    switchNames();
    return int(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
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
    HardLink, // a second name of `other`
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
    case Before::HardLink:
        return write(other, "someone else's") && ::link(QFile::encodeName(other).constData(),
                                                        QFile::encodeName(path).constData()) == 0;
    case Before::Folder:
        return QDir().mkpath(path);
    }
    return false;
}

// What of the rename that never replaces the file system offers.
enum class Offers
{
    Everything,
    NoRenameat2, // renameat2 refused with EINVAL, as older file systems do
    NoLinks      // and link refused with EPERM too, as on FUSE FAT
};

// While it lives, the system calls fail as on a file system offering that.
class FileSystemOffering
{
public:
    explicit FileSystemOffering(Offers offers)
    {
        renameat2Refusal = offers == Offers::Everything ? 0 : EINVAL;
        linkRefusal = offers == Offers::NoLinks ? EPERM : 0;
    }
    ~FileSystemOffering()
    {
        renameat2Refusal = 0;
        linkRefusal = 0;
    }
    FileSystemOffering(const FileSystemOffering &) = delete;
    FileSystemOffering &operator=(const FileSystemOffering &) = delete;
};

// While it lives, fchmod() fails with that code.
class RefusedPermissions
{
public:
    explicit RefusedPermissions(int code) { fchmodRefusal = code; }
    ~RefusedPermissions() { fchmodRefusal = 0; }
    RefusedPermissions(const RefusedPermissions &) = delete;
    RefusedPermissions &operator=(const RefusedPermissions &) = delete;
};

const QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Offers)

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
    // rename as a file does, and what it points to stays as it was. The same
    // holds where the file system lacks the system's no-replace rename or
    // hard links, and there too the file leaves its old name.
    void neverReplacesWhereTheNameMustBeFree_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<Offers>("offers");
        const std::pair<const char *, Offers> systems[] = {
            {"", Offers::Everything},
            {", no renameat2", Offers::NoRenameat2},
            {", no renameat2 or links", Offers::NoLinks},
        };
        const std::pair<const char *, Before> befores[] = {
            {"nothing", Before::Nothing},
            {"an earlier file", Before::File},
            {"a link to another file", Before::LinkToAFile},
            {"a link that points nowhere", Before::LinkToNothing},
            {"a folder", Before::Folder},
        };
        for (const auto &[system, offers] : systems) {
            for (const auto &[name, before] : befores)
                QTest::newRow(qPrintable(QString(name) + system)) << before << offers;
        }
    }
    void neverReplacesWhereTheNameMustBeFree()
    {
        QFETCH(Before, before);
        QFETCH(Offers, offers);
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
            {
                const FileSystemOffering system(offers);
                if (how == "rename")
                    done = NewFile::rename(source, target, &error);
                else if (how == "putInPlaceIfFree")
                    done = NewFile::putInPlaceIfFree(source, target, &error);
                else
                    done = NewFile::copy(source, target, &error);
            }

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

    // A writer that writes into a device, as a PDF writer does, fills a new
    // file of its own, which then takes the target's name: whatever lay
    // there is replaced itself, never written through, and the file is one
    // of its own with the permissions of a direct write. A writer that fails
    // or a folder in the way leaves the target as it was; nothing is left
    // beside it either way.
    void aFileWrittenThroughReplacesWhatLiesThere_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("placed");
        QTest::newRow("nothing") << Before::Nothing << true << true;
        QTest::newRow("an earlier file") << Before::File << true << true;
        QTest::newRow("a link to another file") << Before::LinkToAFile << true << true;
        QTest::newRow("a link that points nowhere") << Before::LinkToNothing << true << true;
        QTest::newRow("a hard link to another file") << Before::HardLink << true << true;
        QTest::newRow("a folder") << Before::Folder << true << false;
        QTest::newRow("a writer that fails") << Before::File << false << false;
    }
    void aFileWrittenThroughReplacesWhatLiesThere()
    {
        QFETCH(Before, before);
        QFETCH(bool, writes);
        QFETCH(bool, placed);
        const Umask testMask{0022};
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = dir.filePath("DOZU.pdf");
        const QString other = elsewhere.filePath("letter.txt");
        QVERIFY(prepare(before, target, other));
        if (QFileInfo::exists(other))
            QVERIFY(QFile::setPermissions(other, PrivateFile));
        const QByteArray targetBefore = contentOf(target);
        const QStringList entriesBefore =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        int calls = 0;
        QString error;
        const bool done = NewFile::writeThrough(
            target,
            [&](QIODevice &device) {
                ++calls;
                // Private while it is incomplete.
                const QStringList parts =
                    QDir(dir.path()).entryList({".DOZU.pdf.*.part"}, QDir::Files | QDir::Hidden);
                if (parts.size() != 1 || QFile::permissions(dir.filePath(parts.first())) !=
                                             (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadUser | QFileDevice::WriteUser))
                    return false;
                return writes && device.write("new") == 3;
            },
            &error);

        QCOMPARE(done, placed);
        QCOMPARE(calls, 1);
        if (before == Before::LinkToAFile || before == Before::HardLink) {
            QCOMPARE(contentOf(other), QByteArray("someone else's"));
            QCOMPARE(QFile::permissions(other), PrivateFile);
        }
        QCOMPARE(QFileInfo::exists(other),
                 before == Before::LinkToAFile || before == Before::HardLink);
        if (!placed) {
            QVERIFY(!error.isEmpty());
            QCOMPARE(contentOf(target), targetBefore);
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                entriesBefore);
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        struct stat placedFile = {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &placedFile), 0);
        QVERIFY(S_ISREG(placedFile.st_mode));
        QCOMPARE(int(placedFile.st_nlink), 1);
        QCOMPARE(int(placedFile.st_mode & 07777), 0644);
        QCOMPARE(contentOf(target), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"DOZU.pdf"});
    }

    // Whatever is put at the temporary name while the file is written there
    // (a link to someone's file, a FIFO) is never opened: nothing is written
    // through it, nothing waits on it, and it never takes the target's
    // place. The writer's bytes go to the file it was given, which is then
    // not put in place; the earlier target stays and the failure is told.
    void whatIsPutAtTheTemporaryNameIsNeverOpened_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("beforeWriting");
        QTest::newRow("a link, before the first byte") << "link" << true;
        QTest::newRow("a link, once all is written") << "link" << false;
        QTest::newRow("a FIFO, before the first byte") << "fifo" << true;
        QTest::newRow("a FIFO, once all is written") << "fifo" << false;
    }
    void whatIsPutAtTheTemporaryNameIsNeverOpened()
    {
        QFETCH(QString, planted);
        QFETCH(bool, beforeWriting);
        QTemporaryDir dir;
        const QString target = dir.filePath("Complete_Schedule.pdf");
        const QString notes = dir.filePath("notes.txt");
        QVERIFY(write(target, "earlier"));
        QVERIFY(write(notes, "someone's notes"));
        QString partial;
        const auto plant = [&] {
            partial = TemporaryNamePlant::replace(dir.path(), ".Complete_Schedule.pdf.*.part",
                                                  planted == "link" ? notes : QString());
            return !partial.isEmpty();
        };
        QString error;
        const bool done = NewFile::writeThrough(
            target,
            [&](QIODevice &device) {
                if (beforeWriting && !plant())
                    return false;
                const bool written = device.write("the new schedule") == 16;
                return written && (beforeWriting || plant());
            },
            &error);

        QVERIFY(!partial.isEmpty());
        QVERIFY(!done);
        QVERIFY2(error.contains(partial), qPrintable(error));
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(contentOf(target), QByteArray("earlier"));
        QVERIFY(!QFileInfo(target).isSymLink());
    }

    // A disk that is full, or fills up part-way: the writer's later writes
    // are refused too, the file is never put in place, the earlier target
    // stays whole and the system's reason is told.
    void aFullDiskKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("bytesBeforeFull");
        QTest::newRow("full from the start") << 0;
        QTest::newRow("filling up part-way") << 16384;
    }
    void aFullDiskKeepsTheEarlierFile()
    {
        QFETCH(int, bytesBeforeFull);
        QTemporaryDir dir;
        const QString target = dir.filePath("DOZU.pdf");
        QVERIFY(write(target, "%PDF-earlier"));
        std::unique_ptr<FullFolder> full;
        if (bytesBeforeFull == 0)
            full = std::make_unique<FullFolder>(dir.path());
        QVector<qint64> written;
        QString error;
        const bool done = NewFile::writeThrough(
            target,
            [&](QIODevice &device) {
                written << device.write(QByteArray(bytesBeforeFull, 'x'));
                if (!full)
                    full = std::make_unique<FullFolder>(dir.path());
                written << device.write(QByteArray(4096, 'y'));
                // A writer that takes no notice goes on; nothing more reaches the file.
                written << device.write(QByteArray(100, 'z'));
                return true;
            },
            &error);
        const bool refused = full->refusedAWrite();
        full.reset();

        QVERIFY(refused);
        QVERIFY(!done);
        QCOMPARE(written, (QVector<qint64>{bytesBeforeFull, -1, -1}));
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
        QCOMPARE(contentOf(target), QByteArray("%PDF-earlier"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"DOZU.pdf"});
    }

    // A link at the temporary name is never opened to be put in place:
    // neither the permissions nor the sync reach the file it points to, and
    // nothing takes the target's place.
    void aLinkAtTheTemporaryNameIsNeverFollowed()
    {
        const Umask testMask{0022};
        for (const bool replacing : {true, false}) {
            QTemporaryDir dir;
            const QString partial = dir.filePath(".schedule-AbCdEf.part");
            const QString target = dir.filePath("Complete_Schedule.pdf");
            const QString notes = dir.filePath("notes.txt");
            QVERIFY(write(notes, "someone's notes"));
            QVERIFY(QFile::setPermissions(notes, PrivateFile));
            QVERIFY(QFile::link(notes, partial));
            if (replacing)
                QVERIFY(write(target, "earlier"));

            QString error;
            const bool placed = replacing ? NewFile::putInPlace(partial, target, &error)
                                          : NewFile::putInPlaceIfFree(partial, target, &error);

            QVERIFY(!placed);
            QVERIFY2(error.contains(partial), qPrintable(error));
            QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
            QCOMPARE(QFile::permissions(notes), PrivateFile);
            QVERIFY(QFileInfo(partial).isSymLink());
            QCOMPARE(QFileInfo::exists(target), replacing);
            QCOMPARE(contentOf(target), QByteArray(replacing ? "earlier" : ""));
        }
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

    // A file put in place by its name gets its permissions through the file
    // it syncs, and is renamed only while the name still names that file: a
    // link or another file put there while it was being written to the disk
    // is neither changed nor moved into the target's place.
    void aFileSwappedAtItsNameIsNeverChangedNorMoved_data()
    {
        QTest::addColumn<QString>("meanwhile"); // what is put at the temporary name
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("another file") << "file";
        QTest::newRow("nothing") << "nothing";
    }
    void aFileSwappedAtItsNameIsNeverChangedNorMoved()
    {
        QFETCH(QString, meanwhile);
        const Umask testMask{0022};
        for (const bool replacing : {true, false}) {
            QTemporaryDir dir;
            const QString folder = QFileInfo(dir.path()).canonicalFilePath();
            const QString partial = folder + "/.schedule-AbCdEf.part";
            const QString target = folder + "/Complete_Schedule.pdf";
            const QString notes = folder + "/notes.txt";
            QVERIFY(write(partial, "new"));
            QVERIFY(QFile::setPermissions(partial, PrivateFile));
            QVERIFY(write(notes, "someone's notes"));
            QVERIFY(QFile::setPermissions(notes, PrivateFile));
            if (replacing)
                QVERIFY(write(target, "earlier"));

            bool swapped = false;
            SyncLog::setWatcher([&](const QString &path) {
                if (path != partial || swapped)
                    return;
                swapped = true;
                QFile::remove(partial);
                if (meanwhile == "link") {
                    QFile::link(notes, partial);
                } else if (meanwhile == "file") {
                    write(partial, "someone else's");
                    QFile::setPermissions(partial, PrivateFile);
                }
            });
            QString error;
            const bool placed = replacing ? NewFile::putInPlace(partial, target, &error)
                                          : NewFile::putInPlaceIfFree(partial, target, &error);
            SyncLog::setWatcher({});
            QVERIFY(swapped);

            QVERIFY(!placed);
            QVERIFY2(error.contains(partial), qPrintable(error));
            QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
            QCOMPARE(QFile::permissions(notes), PrivateFile);
            QVERIFY(!QFileInfo(target).isSymLink());
            QCOMPARE(QFileInfo::exists(target), replacing);
            QCOMPARE(contentOf(target), QByteArray(replacing ? "earlier" : ""));
            QCOMPARE(QFileInfo(partial).isSymLink(), meanwhile == "link");
            QCOMPARE(QFileInfo::exists(partial), meanwhile != "nothing");
            if (meanwhile == "file") {
                QCOMPARE(contentOf(partial), QByteArray("someone else's"));
                QCOMPARE(QFile::permissions(partial), PrivateFile);
            }
        }
    }

    // An entry switched in at the temporary name after the last look at it,
    // as the rename is made (a link to a user's file, a FIFO), is renamed
    // into the target's place by the system; it never stays there: it goes
    // back to the temporary name, nothing is put in place, and the failure
    // names the temporary file. Nothing of the program's is left.
    void aNameSwitchedDuringTheRenameNeverStaysInPlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Offers>("offers");
        QTest::addColumn<bool>("link");
        const std::tuple<const char *, QString, Offers> ways[] = {
            {"printed through", "writeThrough", Offers::Everything},
            {"an open file", "open file", Offers::Everything},
            {"by name", "putInPlace", Offers::Everything},
            {"by name where free", "putInPlaceIfFree", Offers::Everything},
            {"by name where free, no renameat2", "putInPlaceIfFree", Offers::NoRenameat2},
            {"by name where free, no renameat2 or links", "putInPlaceIfFree", Offers::NoLinks},
        };
        for (const auto &[name, how, offers] : ways) {
            QTest::newRow(qPrintable(QString(name) + ", a link")) << how << offers << true;
            QTest::newRow(qPrintable(QString(name) + ", a FIFO")) << how << offers << false;
        }
    }
    void aNameSwitchedDuringTheRenameNeverStaysInPlace()
    {
        QFETCH(QString, how);
        QFETCH(Offers, offers);
        QFETCH(bool, link);
        QTemporaryDir dir;
        const QString target = dir.filePath("DOZU.pdf");
        const QString notes = dir.filePath("notes.txt");
        QVERIFY(write(notes, "someone's notes"));
        QString planted;
        beforeRename = [&] {
            planted =
                TemporaryNamePlant::replace(dir.path(), ".DOZU.pdf.*.part", link ? notes : "");
        };

        QString error;
        bool done = false;
        {
            const FileSystemOffering system(offers);
            if (how == "writeThrough") {
                done = NewFile::writeThrough(
                    target, [](QIODevice &device) { return device.write("new") == 3; }, &error);
            } else {
                QFile partial;
                QVERIFY(NewFile::createUnique(partial, dir.filePath(".DOZU.pdf.XXXXXX.part"),
                                              QIODevice::ReadWrite));
                QCOMPARE(partial.write("new"), qint64(3));
                if (how == "open file") {
                    done = NewFile::putInPlace(partial, target, &error);
                } else {
                    partial.close();
                    done = how == "putInPlace"
                               ? NewFile::putInPlace(partial.fileName(), target, &error)
                               : NewFile::putInPlaceIfFree(partial.fileName(), target, &error);
                }
            }
        }
        beforeRename = nullptr;

        QVERIFY2(!planted.isEmpty(), "nothing was switched");
        QVERIFY2(!done, "a switched name was put in place");
        QVERIFY2(error.contains(planted), qPrintable(error));
        struct stat entry = {};
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &entry), -1);
        QCOMPARE(::lstat(QFile::encodeName(planted).constData(), &entry), 0);
        QVERIFY(link ? S_ISLNK(entry.st_mode) : S_ISFIFO(entry.st_mode));
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            (QStringList{QFileInfo(planted).fileName(), "notes.txt"}));
    }

    // What a print killed half-way leaves beside its document goes, and
    // only that: a file of exactly the name writeThrough() gives it. A link
    // of that name stays, and so does what it leads to.
    void onlyThePrintsOwnLeftoversGo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the print's temporary file") << ".DOZU.pdf.a1B2c3.part" << true;
        QTest::newRow("without the six characters") << ".DOZU.pdf.part" << false;
        QTest::newRow("seven characters") << ".DOZU.pdf.a1B2c3d.part" << false;
        QTest::newRow("another character") << ".DOZU.pdf.a1B2-3.part" << false;
        QTest::newRow("not hidden") << "DOZU.pdf.a1B2c3.part" << false;
        QTest::newRow("another document's") << ".Other.pdf.a1B2c3.part" << false;
        QTest::newRow("the document itself") << "DOZU.pdf" << false;
        QTest::newRow("a link of that name") << "link:.DOZU.pdf.a1B2c3.part" << false;
    }
    void onlyThePrintsOwnLeftoversGo()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString letter = elsewhere.filePath("letter.txt");
        QVERIFY(write(letter, "a user's letter"));
        const bool link = name.startsWith("link:");
        const QString path = dir.filePath(link ? name.mid(5) : name);
        QVERIFY(link ? QFile::link(letter, path) : write(path, "x"));
        NewFile::removeLeftovers(dir.filePath("DOZU.pdf"));
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(contentOf(letter), QByteArray("a user's letter"));
    }

    // A file system without permissions (FAT and exFAT, FUSE file systems
    // that leave chmod out) refuses to set them: the file goes in place all
    // the same. A chmod that fails otherwise is a fault of the disk, and
    // the file stays where it was.
    void aFileSystemWithoutPermissionsIsNoFault_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("placed");
        QTest::newRow("not implemented (FUSE)") << ENOSYS << true;
        QTest::newRow("not permitted (FAT, exFAT)") << EPERM << true;
        QTest::newRow("not supported") << EOPNOTSUPP << true;
        QTest::newRow("input/output error") << EIO << false;
    }
    void aFileSystemWithoutPermissionsIsNoFault()
    {
        QFETCH(int, code);
        QFETCH(bool, placed);
        for (const bool open : {true, false}) {
            QTemporaryDir dir;
            const QString partial = dir.filePath(".export.AbCdEf.mp3.part");
            const QString target = dir.filePath("export.mp3");
            QVERIFY(write(target, "earlier export"));
            QFile file(partial);
            QVERIFY(NewFile::create(file, QIODevice::ReadWrite));
            QCOMPARE(file.write("new export"), qint64(10));
            if (!open)
                file.close();

            QString error;
            bool done = false;
            {
                const RefusedPermissions refused(code);
                done = open ? NewFile::putInPlace(file, target, &error)
                            : NewFile::putInPlace(partial, target, &error);
            }
            const QString how = open ? "open file: " : "by name: ";
            QVERIFY2(done == placed, qPrintable(how + error));
            if (placed) {
                QCOMPARE(contentOf(target), QByteArray("new export"));
                QVERIFY(!QFileInfo::exists(partial));
            } else {
                QVERIFY2(error.contains(partial), qPrintable(how + error));
                QVERIFY2(error.contains(qt_error_string(code)), qPrintable(how + error));
                QCOMPARE(contentOf(target), QByteArray("earlier export"));
                QCOMPARE(contentOf(partial), QByteArray("new export"));
            }
        }
    }

    // On a real FAT volume (no permissions, no renameat2, no hard links)
    // each way of putting a file in place works, and leaves the file under
    // its new name only.
    void everyWayWorksOnAFatVolume_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rename") << "rename";
        QTest::newRow("where the name is free") << "putInPlaceIfFree";
        QTest::newRow("a copy") << "copy";
        QTest::newRow("replacing") << "putInPlace";
        QTest::newRow("an open file") << "open file";
    }
    void everyWayWorksOnAFatVolume()
    {
        QFETCH(QString, how);
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(4);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        const QString source = drive.root() + "/new.partial";
        const QString target = drive.root() + "/export.mp3";
        QVERIFY(write(source, "new"));
        if (how == "putInPlace" || how == "open file")
            QVERIFY(write(target, "earlier"));

        QString error;
        bool done = false;
        QFile open(source);
        if (how == "open file" && !open.open(QIODevice::ReadWrite))
            QFAIL(qPrintable(open.errorString()));
        if (how == "rename")
            done = NewFile::rename(source, target, &error);
        else if (how == "putInPlaceIfFree")
            done = NewFile::putInPlaceIfFree(source, target, &error);
        else if (how == "copy")
            done = NewFile::copy(source, target, &error);
        else if (how == "putInPlace")
            done = NewFile::putInPlace(source, target, &error);
        else
            done = NewFile::putInPlace(open, target, &error);
        open.close();
        QVERIFY2(done, qPrintable(error));
        QCOMPARE(contentOf(target), QByteArray("new"));
        QStringList expected{"export.mp3"};
        if (how == "copy")
            expected.append("new.partial");
        QCOMPARE(
            QDir(drive.root())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            expected);
    }

    // A copy the disk fills up in the middle of is removed: neither the
    // target nor the temporary file stays on the full volume, and the
    // reason is the system's.
    void aCopyCutShortLeavesNothing()
    {
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(1);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        QTemporaryDir dir;
        // Two copy chunks and more; the volume holds less than one.
        const QString source = dir.filePath("library.zvdb");
        QVERIFY(write(source, QByteArray(2 * 1024 * 1024 + 4096, 'L')));
        const QString target = drive.root() + "/library.zvdb";
        QString error;
        QVERIFY(!NewFile::copy(source, target, &error));
        QVERIFY2(error.contains(target), qPrintable(error));
        // The system's refusal (fusefat's is EPERM), not a short write's
        // "Unknown error".
        QVERIFY2(!error.endsWith("Unknown error"), qPrintable(error));
        QCOMPARE(
            QDir(drive.root())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNewFile)
#include "test_newfile.moc"
