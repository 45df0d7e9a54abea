/*
 * Checks what building and destroying MainWindow leaves in the program folder: the settings file,
 * the copied library, the client database's schema and rows, and the removal of leftovers from
 * exports, prints and downloads that never finished. Each test sets up its own WindowEnvironment
 * and prepares files. It then builds the window, usually in an inner scope, so that destruction
 * has ended before the checks run. Inspector reads the client database on a connection of its own.
 */
#include "DamagedFiles.h"
#include "DownloadDBUpdate.h"
#include "ExportToPDFClass.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "SchedulePdf.h"
#include "SettingsFile.h"
#include "WindowEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// What the main window's start leaves in the program folder.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Runs statements on its own connection, so it never disturbs the
    // window's default connection.
    struct Inspector
    {
        // The open's result is not checked; a failed open shows only as queries that fail, which
        // column reports through qWarning before returning an empty list.
        explicit Inspector(const QString &path)
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.open();
        }
        // All QSqlDatabase and QSqlQuery copies live only inside the constructor and column, so
        // none is still in use when the connection is removed.
        ~Inspector() { QSqlDatabase::removeDatabase(name); }

        QStringList column(const QString &sql, int index = 0) const
        {
            QStringList values;
            QSqlQuery query(QSqlDatabase::database(name));
            if (!query.exec(sql))
                qWarning("%s", qPrintable(sql));
            while (query.next())
                values << query.value(index).toString();
            return values;
        }

        // Member initializers run before the constructor body, so the name is already set when the
        // constructor opens the connection.
        const QString name = QStringLiteral("inspector");
    };

    // The Clients columns a start is expected to leave, in order; the upgrade test compares
    // against them too.
    static const QStringList &clientsColumns()
    {
        static const QStringList columns{
            "ClientID", "FirstName",   "LastName",         "Gender",    "Birthday",
            "BornCity", "CurrentCity", "Country",          "ContactNo", "Information",
            "Avatar",   "Rating",      "ClientTherapyName"};
        return columns;
    }

private Q_SLOTS:
    void firstStartOnAnEmptyHome()
    {
        WindowEnvironment environment;
        const QByteArray shipped = "shipped library bytes";
        environment.putInstallFile("iX.zvdb", shipped);
        // The home starts without a program folder, so every file checked below comes from this
        // start.
        QVERIFY(!QFileInfo::exists(ProgramFolder::path()));
        {
            // The inner scope destroys the window before anything is read.
            MainWindow window;
        }
        QVERIFY(QFileInfo(ProgramFolder::path()).isDir());

        QSettings ini(ProgramFolder::settingsPath(), QSettings::IniFormat);
        ini.beginGroup("Settings");
        // Exactly 21 keys in the Settings group, each holding its default value.
        QCOMPARE(ini.childKeys().size(), 21);
        for (const auto &key : SettingsFile::defaults())
            QCOMPARE(ini.value(key.first).toString(), key.second);

        // The library is a byte-for-byte copy of the installed file.
        QCOMPARE(WindowEnvironment::readFile(ProgramFolder::libraryPath()), shipped);

        Inspector clients(ProgramFolder::clientDatabasePath());
        // In SQLite, auto_vacuum 1 means full auto-vacuum.
        QCOMPARE(clients.column("PRAGMA auto_vacuum"), QStringList{"1"});
        QCOMPARE(clients.column("PRAGMA table_info(Clients)", 1), clientsColumns());
        QCOMPARE(clients.column("PRAGMA table_info(ClientsTherapyQueList)", 1),
                 (QStringList{"HiveID", "ClientID", "TherapyID"}));
        QCOMPARE(clients.column("SELECT COUNT(*) FROM Clients"), QStringList{"0"});
    }

    void anExistingLibraryIsKept()
    {
        WindowEnvironment environment;
        environment.putInstallFile("iX.zvdb", "newer shipped library");
        const QByteArray own = "the user's own library";
        // The user's library already exists, so two starts must keep it even though the installed
        // file differs.
        WindowEnvironment::writeFile(ProgramFolder::libraryPath(), own);
        {
            MainWindow first;
        }
        {
            MainWindow second;
        }
        QCOMPARE(WindowEnvironment::readFile(ProgramFolder::libraryPath()), own);
    }

    // A link at the library's name, even one that points nowhere, gets no
    // copy of the shipped library through it.
    void aLinkAtTheLibraryGetsNoCopyThroughIt()
    {
        WindowEnvironment environment;
        environment.putInstallFile("iX.zvdb", "shipped library bytes");
        QTemporaryDir outside;
        const QString nowhere = outside.filePath("library.zvdb");
        QVERIFY(QDir().mkpath(ProgramFolder::path()));
        // A dangling link inside the program folder, pointing into a temporary folder outside it.
        QVERIFY(QFile::link(nowhere, ProgramFolder::libraryPath()));
        {
            MainWindow window;
        }
        // Nothing was written through the link: the target folder stays empty, the link stays a
        // link, and no other entry starting with the library's name, hidden or not, sits beside
        // it.
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(QFileInfo(ProgramFolder::libraryPath()).isSymLink());
        QCOMPARE(QDir(ProgramFolder::path())
                     .entryList({"iX.zvdb*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{"iX.zvdb"});
    }

    void noShippedLibraryLeavesNone()
    {
        WindowEnvironment environment;
        // No installed library was put in place, so there is nothing to copy.
        MainWindow window;
        QVERIFY(QFileInfo::exists(ProgramFolder::clientDatabasePath()));
        QVERIFY(!QFileInfo::exists(ProgramFolder::libraryPath()));
        // Opening the missing library fails and still creates nothing.
        QVERIFY(!window.OpenDictionaryDb());
        window.CloseDictionaryDb();
        // Checking again after the close also catches a file created by the open attempt itself.
        QVERIFY(!QFileInfo::exists(ProgramFolder::libraryPath()));
    }

    void existingSettingsAreNotOverwritten()
    {
        WindowEnvironment environment;
        // The settings file holds only Amplitude, at a value other than its default.
        environment.writeSettings({{"Amplitude", "40"}});
        {
            MainWindow window;
            QCOMPARE(window.settings().Amplitude, 40);
        }
        // Only the missing keys were added, with their defaults.
        QSettings ini(ProgramFolder::settingsPath(), QSettings::IniFormat);
        // 21 keys in all: the one written plus the 20 added on start.
        QCOMPARE(ini.allKeys().size(), 21);
        QCOMPARE(ini.value("Settings/Amplitude").toString(), QString("40"));
        QCOMPARE(ini.value("Settings/UseHPF").toString(), QString("true"));
    }

    // A first start on a full disk writes no settings file at all (never an
    // empty one), and works with the defaults.
    void aFirstStartOnAFullDiskUsesTheDefaults()
    {
        WindowEnvironment environment;
        QDir().mkpath(ProgramFolder::path());
        QVERIFY(DamagedFiles::writeRegister(ProgramFolder::clientDatabasePath(), 2));
        AppSettings inForce;
        {
            // The window is built and destroyed while this object lives.
            FullDisk full;
            MainWindow window;
            // Copied while the window exists, for the checks after its destruction.
            inForce = window.settings();
        }
        QVERIFY(!QFileInfo::exists(ProgramFolder::settingsPath()));
        QCOMPARE(environment.boxes.count(), 0);
        // No message box was shown, and the defaults are in force: all filters and the table on, a
        // limit of 20000, an amplitude of 100.
        QVERIFY(inForce.UseHPF && inForce.UseLPF && inForce.UseSHS && inForce.ShowRifeTable);
        QCOMPARE(inForce.HPFValue, 20000.0);
        QCOMPARE(inForce.Amplitude, 100);
    }

    void anOlderClientDatabaseIsUpgraded()
    {
        WindowEnvironment environment;
        QDir().mkpath(ProgramFolder::path());
        {
            Inspector old(ProgramFolder::clientDatabasePath());
            QSqlQuery query(QSqlDatabase::database(old.name));
            // The older Clients layout, without ClientTherapyName, holding rows 7 and 12.
            QVERIFY(query.exec(
                "CREATE TABLE Clients (ClientID INTEGER PRIMARY KEY AUTOINCREMENT, FirstName "
                "VARCHAR(30), LastName VARCHAR(30), Gender VARCHAR(15), Birthday TEXT, BornCity "
                "TEXT, CurrentCity TEXT, Country TEXT, ContactNo VARCHAR(15), Information TEXT, "
                "Avatar BLOB, Rating VARCHAR(1) DEFAULT 0 NOT NULL)"));
            QVERIFY(query.exec("INSERT INTO Clients (ClientID, FirstName) VALUES (7, 'Ada')"));
            QVERIFY(query.exec("INSERT INTO Clients (ClientID, FirstName) VALUES (12, 'Ben')"));
        }
        // A second start on the upgraded database must neither fail nor alter it again.
        for (int start = 0; start < 2; ++start) {
            MainWindow window;
        }
        Inspector clients(ProgramFolder::clientDatabasePath());
        QCOMPARE(clients.column("PRAGMA table_info(Clients)", 1), clientsColumns());
        // Both rows keep their ids and names, and the new column is NULL for each, shown as
        // 'null'.
        QCOMPARE(clients.column("SELECT ClientID || ':' || FirstName || ':' || "
                                "IFNULL(ClientTherapyName, 'null') FROM Clients ORDER BY ClientID"),
                 (QStringList{"7:Ada:null", "12:Ben:null"}));
        // The queue table is created empty.
        QCOMPARE(clients.column("SELECT COUNT(*) FROM ClientsTherapyQueList"), QStringList{"0"});
        QCOMPARE(environment.boxes.count(), 0);
    }

    // An export the last session never finished (the program killed while
    // encoding) leaves its temporary WAV file and a hidden unfinished
    // encoding; the start removes them and keeps every finished export.
    void leftoversOfAnUnfinishedExportGo()
    {
        WindowEnvironment environment;
        const QString folder = ProgramFolder::exportedTherapiesPath() + "/Ann Lee/";
        // The temporary WAV file goes in the program folder, the hidden unfinished encoding goes
        // beside the finished exports, and a finished export sits in the same folder.
        const QString wav = ProgramFolder::filePath("temp.exporting-Qx7bN2.wav");
        const QString partial = folder + ".Ann Lee-(Plan)-00-30-09.Qx7bN2.mp3.part";
        const QString finished = folder + "Ann Lee-(Plan)-00-10-00.mp3";
        for (const QString &path : {wav, partial, finished}) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            WindowEnvironment::writeFile(path, "x");
        }
        {
            MainWindow window;
        }
        QVERIFY(!QFileInfo::exists(wav));
        QVERIFY(!QFileInfo::exists(partial));
        // The finished export keeps its single byte unchanged.
        QCOMPARE(WindowEnvironment::readFile(finished), QByteArray("x"));
    }

    // A print or a download the program was killed during leaves hidden
    // temporary files beside the document or the installer; the start
    // removes them and keeps the finished files.
    void leftoversOfAnUnfinishedPrintOrDownloadGo()
    {
        WindowEnvironment environment;
        const QString documents = ExportToPDFClass::outputFolder() + "/";
        const QString schedules = SchedulePdf::outputFolder() + "/";
        // Hidden .part files beside each PDF folder's document, and a .partial file beside the
        // installer; the list after it holds the finished files, which must survive.
        const QStringList leftovers{documents + ".DOZU.pdf.Qx7bN2.part",
                                    schedules + ".Complete_Schedule.pdf.a1B2c3.part",
                                    DownloadDBUpdate::InstallerPath() + ".partial"};
        const QStringList kept{documents + "DOZU.pdf", schedules + "Complete_Schedule.pdf",
                               DownloadDBUpdate::InstallerPath()};
        for (const QString &path : leftovers + kept) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            WindowEnvironment::writeFile(path, "x");
        }
        {
            MainWindow window;
        }
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QCOMPARE(WindowEnvironment::readFile(path), QByteArray("x"));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
