#include "ClientExportFolder.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mp3");
}

// Clients still in the register, each given as "first|last".
QVector<ClientRegister::ClientName> clients(const QStringList &names)
{
    QVector<ClientRegister::ClientName> found;
    for (const QString &name : names)
        found.append(
            {QString::number(found.size() + 1), name.section('|', 0, 0), name.section('|', 1)});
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
        home = std::make_unique<TempHome>();
        root = ClientExportFolder::root();
        QCOMPARE(root, ProgramFolder::path() + "/Exported Therapies");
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
        QTest::newRow("separator") << "a/b"
                                   << "c"
                                   << "a-b c";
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

    void theClientsOwnFolderGoesWithItsFiles()
    {
        writeFile(root + "/Jane Doe/Jane Doe - Morning.mp3");
        writeFile(root + "/Jane Doe/sub/more.mp3");
        QVERIFY(ClientExportFolder::remove(root, "Jane", "Doe", clients({"Other|Client"})));
        QVERIFY(!QFileInfo::exists(root + "/Jane Doe"));
        QVERIFY(QFileInfo(root).isDir());
    }

    void aMissingFolderIsNoFailure()
    {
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
        QVERIFY(QFileInfo(root).isDir());
        QVERIFY(QFileInfo(ProgramFolder::path()).isDir());
    }

    void aLinkIsNeverFollowed()
    {
        QVERIFY(QFile::link(home->path() + "/outside", root + "/Jane Doe"));
        QVERIFY(!ClientExportFolder::remove(root, "Jane", "Doe", {}));
        QVERIFY(QFileInfo(root + "/Jane Doe").isSymLink());
    }

    // Two clients of one name share the folder: it stays while one is left,
    // also when only the safe folder names agree.
    void aFolderStaysWhileAnotherClientHasTheName_data()
    {
        QTest::addColumn<QString>("remaining");
        QTest::newRow("same name") << "Jane/x|Doe";
        QTest::newRow("same folder name") << "Jane\\x|Doe";
    }
    void aFolderStaysWhileAnotherClientHasTheName()
    {
        QFETCH(QString, remaining);
        writeFile(root + "/Jane-x Doe/a.mp3");
        QVERIFY(
            !ClientExportFolder::remove(root, "Jane/x", "Doe", clients({"Bob|Baker", remaining})));
        QVERIFY(QFile::exists(root + "/Jane-x Doe/a.mp3"));
        QVERIFY(ClientExportFolder::remove(root, "Jane/x", "Doe", clients({"Bob|Baker"})));
    }
};

QTEST_GUILESS_MAIN(TestClientExportFolder)
#include "test_clientexportfolder.moc"
