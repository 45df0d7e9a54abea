/*
 * Tests ClientExportFolder, which builds a safe folder name from a client's first and last name
 * and removes that client's folder inside the export root. init gives each test a fresh TempHome
 * and writes sentinel files inside and around the root. cleanup then requires every sentinel to
 * still exist, so a removal that reaches too far fails the test that caused it. remove gets the
 * root, the deleted client's names and the clients still registered, and returns true only when it
 * took the folder away. The data rows cover name cleaning, folders mixed with foreign files,
 * links, reserved names and clients sharing a folder.
 */
#include "ClientExportFolder.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

void writeFile(const QString &path)
{
    // Creates the parent folders first, so a file can be placed anywhere in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper only, which is why it returns void; the failure is still
    // recorded on the running test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mp3");
}

// Clients still in the register, each given as "first|last".
QVector<ClientRecord> clients(const QStringList &names)
{
    QVector<ClientRecord> found;
    for (const QString &name : names)
        found.append(ClientRecord::named(QString::number(found.size() + 1), name.section('|', 0, 0),
                                         name.section('|', 1)));
    return found;
}

} // namespace

// Removing a deleted client's export folder: only the folder named after the
// client directly inside "Exported Therapies", whatever the stored names say.
class TestClientExportFolder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    QString root;
    // Folders and files that no client's removal may touch.
    QStringList sentinels;

private Q_SLOTS:
    void init()
    {
        // A new home per test keeps folders from one test out of the next.
        home = std::make_unique<TempHome>();
        root = ClientExportFolder::root();
        QCOMPARE(root, ProgramFolder::path() + "/Exported Therapies");
        // One sentinel lies outside the program folder and two inside it. One is in the library
        // export folder, one in another client's folder and one directly in the root.
        sentinels = QStringList{
            home->path() + "/outside/keep.mp3",    ProgramFolder::path() + "/clients.zvdb",
            ProgramFolder::path() + "/x/keep.mp3", root + "/Therapy Export/keep.mp3",
            root + "/Other Client/keep.mp3",       root + "/keep.mp3"};
        for (const QString &file : sentinels)
            writeFile(file);
    }
    void cleanup()
    {
        for (const QString &file : sentinels)
            QVERIFY2(QFile::exists(file), qPrintable(file + " was removed"));
        // Checked before the home is released, while the files can still be seen.
        home.reset();
    }

    void folderName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Jane"
                               << "Doe"
                               << "Jane Doe";
        // A path separator in a name becomes "-", so "a/b c" cannot name a sub-folder.
        QTest::newRow("separator") << "a/b"
                                   << "c"
                                   << "a-b c";
        // A name made only of dots becomes underscores, one per dot: ".." with an empty last name
        // gives "__". Dots mixed with other text stay, as in "..-x y" and ". .".
        QTest::newRow("parent") << ".."
                                << ""
                                << "__";
        QTest::newRow("parent then folder") << "../x"
                                            << "y"
                                            << "..-x y";
        QTest::newRow("dots apart") << "."
                                    << "."
                                    << ". .";
    }
    void folderName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        QCOMPARE(ClientExportFolder::name(first, last), name);
    }

    // The files the client's exports wrote: "<name>-(<queue title>)-<run
    // time>.mp3", the name cleaned as the export cleans it.
    void theClientsOwnFolderGoesWithItsFiles_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("plain") << "Jane"
                               << "Doe"
                               << QStringList{"Jane Doe-(Morning)-00-20-00.mp3",
                                              "Jane Doe-(Sleep Plan)-01-02-03.mp3"};
        // Each non-ASCII letter is replaced by "-", so "José Núñez" appears as "Jos- N--ez" in the
        // file names.
        QTest::newRow("accented name") << "José"
                                       << "Núñez" << QStringList{"Jos- N--ez-(Plan)-00-10-00.mp3"};
        QTest::newRow("empty folder") << "Jane"
                                      << "Doe" << QStringList{};
    }
    void theClientsOwnFolderGoesWithItsFiles()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, files);
        const QString folder = root + "/" + ClientExportFolder::name(first, last);
        QVERIFY(QDir().mkpath(folder));
        for (const QString &file : files)
            writeFile(folder + "/" + file);
        // The only remaining client has another name, so nothing holds the folder and remove
        // reports true.
        QVERIFY(ClientExportFolder::remove(root, first, last, clients({"Other|Client"})));
        QVERIFY(!QFileInfo::exists(folder));
        // The root itself must survive the removal of a client folder inside it.
        QVERIFY(QFileInfo(root).isDir());
    }

    // A folder holding anything that no export of this client wrote is not
    // only the client's: it stays with everything in it.
    void aFolderWithFilesOfOthersStays_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("a file the user put there") << "notes.txt";
        QTest::newRow("an MP3 not named after the client") << "song.mp3";
        QTest::newRow("another client's export") << "Jane Dole-(Plan)-00-10-00.mp3";
        QTest::newRow("the client's name, not an MP3") << "Jane Doe-(Plan)-00-10-00.wav";
        QTest::newRow("a hidden file") << ".Jane Doe-(Plan)-00-10-00.mp3";
        QTest::newRow("a sub-folder") << "more/Jane Doe-(Plan)-00-10-00.mp3";
        // The link row puts a symlink, named like one of the client's own exports, into the folder
        // and points it at the outside sentinel.
        QTest::newRow("a link") << "link";
    }
    void aFolderWithFilesOfOthersStays()
    {
        QFETCH(QString, other);
        const QString folder = root + "/Jane Doe";
        writeFile(folder + "/Jane Doe-(Plan)-00-10-00.mp3");
        if (other == "link")
            QVERIFY(QFile::link(home->path() + "/outside/keep.mp3",
                                folder + "/Jane Doe-(Link)-00-10-00.mp3"));
        else
            writeFile(folder + "/" + other);
        // An empty remaining list means no other client holds the name, so the refusal comes from
        // the foreign entry alone.
        QVERIFY(!ClientExportFolder::remove(root, "Jane", "Doe", {}));
        QVERIFY(QFile::exists(folder + "/Jane Doe-(Plan)-00-10-00.mp3"));
        // The link itself is not checked here; the file it points to is a sentinel that cleanup
        // checks.
        if (other != "link")
            QVERIFY(QFile::exists(folder + "/" + other));
    }

    // The library therapies' exports go into "Therapy Export": a client of
    // that name never takes the folder, even when all in it looks like the
    // client's exports.
    void theLibraryExportFolderIsNoClientsFolder()
    {
        // A separate root is used because the usual one holds a sentinel in "Therapy Export",
        // which would already make that folder mixed. Here the folder holds only files that match
        // the client, so only the folder's name can cause the refusal.
        const QString otherRoot = home->path() + "/other root";
        const QString folder = otherRoot + "/Therapy Export";
        writeFile(folder + "/Therapy Export-(Plan)-00-10-00.mp3");
        QVERIFY(!ClientExportFolder::remove(otherRoot, "Therapy", "Export", {}));
        QVERIFY(QFile::exists(folder + "/Therapy Export-(Plan)-00-10-00.mp3"));
    }

    void aMissingFolderIsNoFailure()
    {
        // A false result here only means nothing was removed: one client has no folder and the
        // other root does not exist.
        QVERIFY(!ClientExportFolder::remove(root, "Nobody", "Here", {}));
        QVERIFY(!ClientExportFolder::remove(home->path() + "/none", "Jane", "Doe", {}));
    }

    // Names that would reach the export root itself, its parent or another
    // folder remove nothing; every sentinel file survives (cleanup checks
    // them after each test).
    void namesNeverReachAnotherFolder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("two dots") << ".."
                                  << "";
        QTest::newRow("two dots both") << ".."
                                       << "..";
        QTest::newRow("parent then folder") << "../x"
                                            << "";
        QTest::newRow("parent of parent") << "../../outside"
                                          << "";
        QTest::newRow("one dot") << "."
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separator") << "a/b"
                                   << "";
        // Climbs out of the root and back into it, aiming at another client's folder.
        QTest::newRow("into a sibling") << "../Exported Therapies/Other"
                                        << "Client";
        QTest::newRow("backslash") << "..\\.."
                                   << "";
        QTest::newRow("absolute") << "/"
                                  << "";
    }
    void namesNeverReachAnotherFolder()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QVERIFY(!ClientExportFolder::remove(root, first, last, {}));
        // Both the root and the program folder must still be folders afterwards.
        QVERIFY(QFileInfo(root).isDir());
        QVERIFY(QFileInfo(ProgramFolder::path()).isDir());
    }

    void aLinkIsNeverFollowed()
    {
        // "Jane Doe" in the root is a link to the outside folder, which holds a sentinel.
        QVERIFY(QFile::link(home->path() + "/outside", root + "/Jane Doe"));
        QVERIFY(!ClientExportFolder::remove(root, "Jane", "Doe", {}));
        // The entry is still a link, so neither the link nor its target was removed.
        QVERIFY(QFileInfo(root + "/Jane Doe").isSymLink());
    }

    // Two clients of one name share the folder: it stays while one is left,
    // also when only the safe folder names agree.
    void aFolderStaysWhileAnotherClientHasTheName_data()
    {
        QTest::addColumn<QString>("remaining");
        // "Jane/x" and "Jane\x" both clean to "Jane-x", so a different stored name can still share
        // the folder.
        QTest::newRow("same name") << "Jane/x|Doe";
        QTest::newRow("same folder name") << "Jane\\x|Doe";
    }
    void aFolderStaysWhileAnotherClientHasTheName()
    {
        QFETCH(QString, remaining);
        const QString file = root + "/Jane-x Doe/Jane-x Doe-(Plan)-00-10-00.mp3";
        writeFile(file);
        QVERIFY(
            !ClientExportFolder::remove(root, "Jane/x", "Doe", clients({"Bob|Baker", remaining})));
        QVERIFY(QFile::exists(file));
        // Once only Bob is left, nothing shares the folder and the same call removes it.
        QVERIFY(ClientExportFolder::remove(root, "Jane/x", "Doe", clients({"Bob|Baker"})));
    }
};

QTEST_GUILESS_MAIN(TestClientExportFolder)
#include "test_clientexportfolder.moc"
