/*
 * Exercises the settings store's INI file under a throwaway home made by TempHome, so
 * ProgramFolder::path() and SettingsFile::path() lead into a fresh folder for each slot. Cases
 * either plant raw text with the helpers below or call writeDefaultsIfMissing. They then read the
 * outcome three ways: load() into an AppSettings, the text, whole and boolean readers over the
 * object SettingsFile::open() returns, and the raw bytes on disk. When a file exists, load() must
 * return true, take the default for each key it cannot read and write the completed file back. A
 * FullDisk kept alive around a call makes its writes fail, to show that no file is left half
 * written.
 */
#include "DamagedFiles.h"
#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "TempHome.h"

#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <memory>

// Each slot makes its own TempHome, so no case sees a file another case left, and the order in
// which the slots run does not matter.
class TestSettingsFile : public QObject
{
    Q_OBJECT

    // Writes Settings.ini with the given lines under [Settings].
    static void writeIni(const QStringList &lines)
    {
        // Under a fresh TempHome the program folder does not exist yet, and the open below would
        // fail without it.
        QDir().mkpath(ProgramFolder::path());
        QFile file(SettingsFile::path());
        // A failed QVERIFY here records the failure but returns only from this helper; the calling
        // slot goes on, already marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty list, or a list holding one empty string, still gives a file with the
        // [Settings] header and no keys; the rows for a missing key rely on that.
        file.write("[Settings]\n" + lines.join('\n').toUtf8() + "\n");
    }

    // Writes the bytes exactly as given, with no header, for empty or junk files. Returns true
    // only when the open succeeded and the whole array was written. It makes no folder, so callers
    // create the program folder first.
    static bool writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

    // Reads the raw bytes from disk, past any settings object's cache. A file that is absent or
    // cannot be opened gives an empty array, so a before-and-after comparison still works when no
    // regular file is there, as in the folder case of aFailedWriteLeavesTheOldFile.
    static QByteArray fileText()
    {
        QFile file(SettingsFile::path());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

private Q_SLOTS:
    // The comparison is byte for byte, so the order of the defaults table, booleans spelt as true
    // and numbers written without decimals all show up here. writeDefaultsIfMissing must also
    // create the program folder it writes into.
    void firstStartWritesTheDefaultsInOrder()
    {
        TempHome home; // no program folder at all yet
        QVERIFY(!QFileInfo::exists(ProgramFolder::path()));

        QVERIFY(SettingsFile::writeDefaultsIfMissing());

        // Straight from the disk, not through any settings object's cache.
        const QByteArray expected = "[Settings]\n"
                                    "UseHPF=true\n"
                                    "HPFValue=20000\n"
                                    "UseLPF=true\n"
                                    "LPFValue=20\n"
                                    "UseSHS=true\n"
                                    "OpenFlashDrive=true\n"
                                    "ShowOnlyClientsTherapyInList=true\n"
                                    "UsingVisualFilters=true\n"
                                    "WinSleepOverride=true\n"
                                    "startFullScreen=true\n"
                                    "ShowRifeTable=true\n"
                                    "SampleRate=44100\n"
                                    "SampleSize=16\n"
                                    "Amplitude=100\n"
                                    "EncoderMode=1\n"
                                    "EncoderKBPS=256\n"
                                    "SnapshotDays=15\n"
                                    "Prefix=C\n"
                                    "AutoIncrementPrefix=true\n"
                                    "NotifyDiskUsage=true\n"
                                    "DiskSize=3\n";
        QCOMPARE(fileText(), expected);
        // The expected text has 21 key lines, one per entry of defaults(), so a key added to the
        // table must also be added to the text above.
        QCOMPARE(SettingsFile::defaults().size(), 21);
    }

    // Writing the defaults and loading must agree at once: load() replaces the preset Amplitude 7
    // with the file's 100, and a reader opened afterwards gets the same texts, whole numbers and
    // booleans.
    void defaultsAreInForceAtOnce()
    {
        TempHome home;
        SettingsFile::writeDefaultsIfMissing();
        AppSettings s;
        s.Amplitude = 7; // must be replaced by the file's value
        QVERIFY(SettingsFile::load(s));
        QVERIFY(s.UseHPF && s.UseLPF && s.UseSHS);
        QCOMPARE(s.HPFValue, 20000.0);
        QCOMPARE(s.LPFValue, 20.0);
        QVERIFY(s.UsingVisualFilters && s.WinSleepOverride && s.startFullScreen && s.ShowRifeTable);
        QCOMPARE(s.SnapshotDays, 15);
        QCOMPARE(s.Amplitude, 100);
        QVERIFY(s.NotifyDiskUsage);
        QCOMPARE(s.DiskSize, qint16(3));

        // Other readers see the same file through their own settings object.
        const auto ini = SettingsFile::open();
        QCOMPARE(SettingsFile::text(*ini, "Prefix"), QString("C"));
        QCOMPARE(SettingsFile::whole(*ini, "SampleRate"), 44100);
        QVERIFY(SettingsFile::boolean(*ini, "AutoIncrementPrefix"));
    }

    // When any file is present, writeDefaultsIfMissing reports success and changes nothing, even
    // if the file holds only two keys; completing a partial file is load()'s work, not this
    // call's.
    void anExistingFileIsLeftAlone()
    {
        TempHome home;
        writeIni({"UseHPF=false", "Prefix=XY"});
        const QByteArray before = fileText();
        QVERIFY(SettingsFile::writeDefaultsIfMissing());
        QCOMPARE(fileText(), before);
    }

    // With no file, load() returns false, leaves the fields the caller set untouched (here UseHPF
    // true and Amplitude 42) and creates no file of its own.
    void withoutAFileNothingIsLoaded()
    {
        TempHome home;
        AppSettings s;
        s.UseHPF = true;
        s.Amplitude = 42;
        QVERIFY(!SettingsFile::load(s));
        QVERIFY(s.UseHPF);
        QCOMPARE(s.Amplitude, 42);
        QVERIFY(!QFileInfo::exists(SettingsFile::path())); // and none was made
    }

    // Each row is one line written under [Settings], paired with the value WinSleepOverride must
    // have after load(). The comparison ignores case, as the False and fAlSe rows show, and any
    // other text counts as true.
    void booleanSpellings_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "WinSleepOverride=true" << true;
        QTest::newRow("TRUE") << "WinSleepOverride=TRUE" << true;
        QTest::newRow("yes") << "WinSleepOverride=yes" << true;
        QTest::newRow("1") << "WinSleepOverride=1" << true;
        QTest::newRow("2") << "WinSleepOverride=2" << true;
        QTest::newRow("no") << "WinSleepOverride=no" << true; // only 0/false/empty are false
        QTest::newRow("0") << "WinSleepOverride=0" << false;
        QTest::newRow("false") << "WinSleepOverride=false" << false;
        QTest::newRow("False") << "WinSleepOverride=False" << false;
        QTest::newRow("fAlSe") << "WinSleepOverride=fAlSe" << false;
        // Nothing to read: the default, as a cut-off or missing line must not
        // switch anything off.
        QTest::newRow("empty") << "WinSleepOverride=" << true;
        // An empty string writes a blank line after the header, so the key is absent.
        QTest::newRow("missing") << "" << true;
    }
    void booleanSpellings()
    {
        QFETCH(QString, line);
        QFETCH(bool, expected);
        TempHome home;
        writeIni({line});
        AppSettings s;
        // The field starts as the opposite of the expected value, so a load() that left it alone
        // fails every row.
        s.WinSleepOverride = !expected;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.WinSleepOverride, expected);
    }

    // Keys that are present are read as written, a decimal HPFValue included, and absent keys take
    // their defaults. load() then adds the absent keys to the file without changing the texts of
    // those present.
    void aFileWithOnlySomeKeys()
    {
        TempHome home;
        writeIni({"UseHPF=false", "HPFValue=15000.5", "Amplitude=50", "Prefix="});
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        // Those it has read as written ...
        QVERIFY(!s.UseHPF);
        QCOMPARE(s.HPFValue, 15000.5);
        QCOMPARE(s.Amplitude, 50);
        // ... the missing ones read as their defaults, not as false or 0.
        QVERIFY(s.UseLPF);
        QCOMPARE(s.LPFValue, 20.0);
        QVERIFY(s.UseSHS && s.UsingVisualFilters && s.WinSleepOverride);
        QVERIFY(s.startFullScreen && s.ShowRifeTable && s.NotifyDiskUsage);
        QCOMPARE(s.DiskSize, qint16(3));
        QCOMPARE(s.SnapshotDays, 15);
        // And the file was completed, keeping what it had.
        QSettings ini(SettingsFile::path(), QSettings::IniFormat);
        ini.beginGroup("Settings");
        // The 4 keys written plus the 17 that load() adds give the 21 of the defaults table.
        QCOMPARE(ini.childKeys().size(), 21);
        QCOMPARE(ini.value("UseHPF").toString(), QString("false"));
        QCOMPARE(ini.value("Amplitude").toString(), QString("50"));
        QCOMPARE(ini.value("Prefix").toString(), QString("")); // an empty prefix is one
        QCOMPARE(ini.value("UseLPF").toString(), QString("true"));
        QCOMPARE(ini.value("EncoderKBPS").toString(), QString("256"));
    }

    // A file that was cut to nothing or filled with junk plays at full volume
    // with the filters on, and is written back whole.
    void emptyOrJunkFilesGiveTheDefaults_data()
    {
        // Four damaged shapes: a zero-byte file, a header with no keys, 4000 random bytes, and a
        // file whose last lines were cut short.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("group only") << QByteArray("[Settings]\n");
        QByteArray junk(4000, Qt::Uninitialized);
        // A fixed seed gives the same junk on every run, so a failing row can be repeated.
        QRandomGenerator rng(9);
        for (char &c : junk)
            c = char(rng.bounded(256));
        QTest::newRow("junk") << junk;
        // UseHPF and Amplitude are empty and read as their defaults. HPFValue holds the complete
        // number 2, which is in range and read as 2, so this row alone expects HPFValue 2.0 in the
        // slot below.
        QTest::newRow("cut-off lines") << QByteArray("[Settings]\nUseHPF=\nAmplitude=\nHPFValue=2");
    }
    void emptyOrJunkFilesGiveTheDefaults()
    {
        QFETCH(QByteArray, content);
        TempHome home;
        // writeBytes makes no folder, so it is made here.
        QDir().mkpath(ProgramFolder::path());
        QVERIFY(writeBytes(SettingsFile::path(), content));
        AppSettings s;
        // 0 is a valid Amplitude, so only a load that actually reads the default 100 passes.
        s.Amplitude = 0;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.Amplitude, 100);
        QVERIFY(s.UseHPF && s.UseLPF && s.UseSHS);
        QCOMPARE(s.HPFValue,
                 QTest::currentDataTag() == QByteArray("cut-off lines") ? 2.0 : 20000.0);
        QCOMPARE(s.LPFValue, 20.0);

        // Written back: another reader finds every key readable.
        const auto ini = SettingsFile::open();
        // defaults() gives name and text pairs. Each name must be in the rewritten file, and its
        // text must pass the same range check that load() applies.
        for (const auto &key : SettingsFile::defaults()) {
            bool found = ini->contains(key.first);
            QVERIFY2(found, qPrintable(key.first));
            QVERIFY(SettingsFile::isReadable(key.first, SettingsFile::text(*ini, key.first)));
        }
        QVERIFY(SettingsFile::repair()); // nothing left to mend
    }

    // Keys outside the defaults table keep their texts, commas included, through load()'s rewrite.
    // The empty UseHPF becomes its default text and the valid Amplitude 40 stays.
    void otherKeysAndTheirTextsAreKept()
    {
        TempHome home;
        writeIni({"UseHPF=", "Amplitude=40", "WebSearchAddress=https://search.example/?q=a,b",
                  "UpdateServer=http://updates.example"});
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        const auto ini = SettingsFile::open();
        QCOMPARE(SettingsFile::text(*ini, "WebSearchAddress"),
                 QString("https://search.example/?q=a,b"));
        QCOMPARE(SettingsFile::text(*ini, "UpdateServer"), QString("http://updates.example"));
        QCOMPARE(SettingsFile::text(*ini, "UseHPF"), QString("true"));
        QCOMPARE(SettingsFile::text(*ini, "Amplitude"), QString("40"));
    }

    // Nothing is lost when the write fails: the old file stays byte for byte,
    // and the values in force are still the defaults.
    void aFailedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("folder in its place") << "folder";
    }
    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(QString, cause);
        TempHome home;
        // A folder at the file's path makes every write fail and gives nothing to read, so load()
        // returns all defaults: Amplitude 100 and UseLPF true. In the full-disk case, 40 and false
        // come from the file.
        if (cause == "folder")
            QVERIFY(QDir().mkpath(SettingsFile::path() + "/inside"));
        else
            writeIni({"Amplitude=40", "UseLPF=false"});
        const QByteArray before = fileText();
        // Listing the folder before and after shows that a failed write leaves no temporary file
        // beside the settings file.
        const QStringList entriesBefore = QDir(ProgramFolder::path()).entryList(QDir::AllEntries);
        AppSettings s;
        bool loaded = false;
        bool saved = true;
        QString error;
        // load() tries to write the completed file, fails and logs this warning once;
        // ignoreMessage hides it and fails the slot if it never comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^The settings file .* could not be corrected: .+"));
        {
            // The FullDisk lives only in this block, so the file checks after it read from a
            // working disk.
            std::unique_ptr<FullDisk> full;
            if (cause == "full disk")
                full = std::make_unique<FullDisk>();
            loaded = SettingsFile::load(s);
            // store() takes key and text pairs and fills the error text when it fails.
            saved = SettingsFile::store({{"UseHPF", "false"}}, &error);
        }
        QVERIFY(loaded);
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileText(), before);
        QCOMPARE(QDir(ProgramFolder::path()).entryList(QDir::AllEntries), entriesBefore);
        QCOMPARE(s.Amplitude, cause == "folder" ? 100 : 40);
        QCOMPARE(s.UseLPF, cause == "folder");
        QVERIFY(s.UseHPF && s.UseSHS);
        QCOMPARE(s.HPFValue, 20000.0);
    }

    // With no file and a full disk, writeDefaultsIfMissing returns false and leaves no file at
    // all, empty or partial. loadDefaults still fills an AppSettings from the table with no file
    // present.
    void theDefaultsAreNeverHalfWritten()
    {
        TempHome home;
        QDir().mkpath(ProgramFolder::path());
        bool written = true;
        {
            FullDisk full;
            written = SettingsFile::writeDefaultsIfMissing();
        }
        QVERIFY(!written);
        // No empty file that every later start would read.
        QCOMPARE(QDir(ProgramFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        AppSettings s;
        SettingsFile::loadDefaults(s);
        QVERIFY(s.UseHPF && s.UseLPF && s.UseSHS && s.WinSleepOverride && s.ShowRifeTable);
        QCOMPARE(s.HPFValue, 20000.0);
        QCOMPARE(s.LPFValue, 20.0);
        QCOMPARE(s.Amplitude, 100);
        QCOMPARE(s.DiskSize, qint16(3));
    }

    // store() sets only the named keys, keeps the other texts and adds no key, so the count stays
    // at the 21 of the defaults.
    void saveSetsKeysAndKeepsTheRest()
    {
        TempHome home;
        QVERIFY(SettingsFile::writeDefaultsIfMissing());
        QString error;
        QVERIFY2(SettingsFile::store({{"UseSHS", "false"}, {"Prefix", "Q,1"}}, &error),
                 qPrintable(error));
        const auto ini = SettingsFile::open();
        QCOMPARE(SettingsFile::text(*ini, "UseSHS"), QString("false"));
        // Prefix Q,1 reads back as one text with its comma, not as a list.
        QCOMPARE(SettingsFile::text(*ini, "Prefix"), QString("Q,1"));
        QCOMPARE(SettingsFile::text(*ini, "HPFValue"), QString("20000"));
        QCOMPARE(ini->childKeys().size(), 21);
    }

    // Whatever a caller saves, every reader gets back exactly that text.
    void savedTextsReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "abc123";
        QTest::newRow("empty") << "";
        QTest::newRow("address") << "https://search.example/find?q=";
        QTest::newRow("comma") << "a,b";
        QTest::newRow("blanks around") << "  two words  ";
        QTest::newRow("quote and backslash") << "say \"hi\" C:\\temp";
        QTest::newRow("semicolon and hash") << "a;b #c";
        // QSettings keeps typed values as text starting with @, so plain text starting with @ must
        // not come back as such a value.
        QTest::newRow("at sign first") << "@Invalid()";
        QTest::newRow("beyond ASCII") << QString::fromUtf8("Zoë – ünï € 😀");
        // An escape character placed right before the letters af checks that an escaped control
        // character does not take the hex-looking letters after it along with it.
        QTest::newRow("control and hex after it") << QString("\x1b") + "af\tb\nc\r";
    }
    // Each value is stored both under a key outside the table and under Prefix, and must read back
    // unchanged under both without disturbing Amplitude. A second store with nothing to set must
    // leave the bytes as they were.
    void savedTextsReadBackUnchanged()
    {
        QFETCH(QString, value);
        TempHome home;
        QVERIFY(SettingsFile::writeDefaultsIfMissing());
        QVERIFY(SettingsFile::store({{"WebSearchAddress", value}, {"Prefix", value}}));
        const auto ini = SettingsFile::open();
        QCOMPARE(SettingsFile::text(*ini, "WebSearchAddress"), value);
        QCOMPARE(SettingsFile::text(*ini, "Prefix"), value);
        QCOMPARE(SettingsFile::text(*ini, "Amplitude"), QString("100"));
        // Saving again changes nothing.
        const QByteArray once = fileText();
        QVERIFY(SettingsFile::store({}));
        QCOMPARE(fileText(), once);
    }

    // Each row holds an HPFValue text and the number load() must give for it. Anything that does
    // not read as one finite number in range gives the default 20000.
    void numbersThatDoNotParse_data()
    {
        QTest::addColumn<QString>("hpf");
        QTest::addColumn<double>("expected");
        // Not a number: the default limit, never 0 Hz.
        QTest::newRow("words") << "high" << 20000.0;
        QTest::newRow("comma") << "20000,5" << 20000.0; // the INI reader makes a list of it
        QTest::newRow("nan") << "nan" << 20000.0;
        QTest::newRow("inf") << "inf" << 20000.0;
        QTest::newRow("decimal") << "19999.75" << 19999.75;
        QTest::newRow("whole") << "18000" << 18000.0;
    }
    // Amplitude lots falls back to 100 while LPFValue 30 is kept, so one bad key does not reset
    // the others.
    void numbersThatDoNotParse()
    {
        QFETCH(QString, hpf);
        QFETCH(double, expected);
        TempHome home;
        writeIni({"UseHPF=true", "HPFValue=" + hpf, "Amplitude=lots", "LPFValue=30"});
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.HPFValue, expected);
        QCOMPARE(s.Amplitude, 100);
        QCOMPARE(s.LPFValue, 30.0); // the others read normally
    }

    // SnapshotDays accepts whole numbers from 1 to 999. An empty text, words, 0, negatives, 1000,
    // decimals and a number too big for an int all give 15.
    void snapshotDays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << "" << 15;
        QTest::newRow("empty") << "SnapshotDays=" << 15;
        QTest::newRow("words") << "SnapshotDays=two weeks" << 15;
        QTest::newRow("zero") << "SnapshotDays=0" << 15;
        QTest::newRow("negative") << "SnapshotDays=-3" << 15;
        QTest::newRow("1000") << "SnapshotDays=1000" << 15;
        QTest::newRow("decimal") << "SnapshotDays=7.5" << 15;
        QTest::newRow("huge") << "SnapshotDays=99999999999" << 15;
        QTest::newRow("1") << "SnapshotDays=1" << 1;
        QTest::newRow("30") << "SnapshotDays=30" << 30;
        QTest::newRow("100") << "SnapshotDays=100" << 100;
        // The settings dialog stores up to 999 as typed.
        QTest::newRow("101") << "SnapshotDays=101" << 101;
        QTest::newRow("999") << "SnapshotDays=999" << 999;
    }
    void snapshotDays()
    {
        QFETCH(QString, line);
        QFETCH(int, expected);
        TempHome home;
        writeIni({line});
        AppSettings s;
        // No row expects 55, so a field that load() never set fails every row.
        s.SnapshotDays = 55;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.SnapshotDays, expected);
    }

    // Every number reads within its range, else as its default, and load()
    // writes the default back: a hand-edited file can neither silence
    // playback, drop every step, make an empty export nor pick no item.
    void numbersOutsideTheirRange_data()
    {
        // Each row holds a key, the text in the file, and the text every reader must then see;
        // equal texts mean the value is in range. Each limit is tried on both sides: SampleRate
        // 7999 and 384001 fall back to 44100, while 8000 and 384000 stay.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("amplitude below") << "Amplitude"
                                         << "-20"
                                         << "100";
        QTest::newRow("amplitude above") << "Amplitude"
                                         << "101"
                                         << "100";
        QTest::newRow("amplitude 0") << "Amplitude"
                                     << "0"
                                     << "0";
        QTest::newRow("amplitude 100") << "Amplitude"
                                       << "100"
                                       << "100";
        QTest::newRow("upper limit negative") << "HPFValue"
                                              << "-1"
                                              << "20000";
        // 3000000000 is more than an int holds (2147483647), so a limit read as a whole number
        // could wrap; here it gives 20000.
        QTest::newRow("upper limit beyond a whole number") << "HPFValue"
                                                           << "3000000000"
                                                           << "20000";
        QTest::newRow("upper limit 0") << "HPFValue"
                                       << "0"
                                       << "0";
        QTest::newRow("lower limit negative") << "LPFValue"
                                              << "-0.5"
                                              << "20";
        QTest::newRow("sample rate 0") << "SampleRate"
                                       << "0"
                                       << "44100";
        QTest::newRow("sample rate too low") << "SampleRate"
                                             << "7999"
                                             << "44100";
        QTest::newRow("sample rate 8000") << "SampleRate"
                                          << "8000"
                                          << "8000";
        QTest::newRow("sample rate 384000") << "SampleRate"
                                            << "384000"
                                            << "384000";
        QTest::newRow("sample rate too high") << "SampleRate"
                                              << "384001"
                                              << "44100";
        QTest::newRow("sample size 8") << "SampleSize"
                                       << "8"
                                       << "16";
        QTest::newRow("encoder mode 2") << "EncoderMode"
                                        << "2"
                                        << "1";
        QTest::newRow("encoder mode 0") << "EncoderMode"
                                        << "0"
                                        << "0";
        QTest::newRow("bit rate 0") << "EncoderKBPS"
                                    << "0"
                                    << "256";
        QTest::newRow("bit rate 999") << "EncoderKBPS"
                                      << "999"
                                      << "256";
        QTest::newRow("bit rate 320") << "EncoderKBPS"
                                      << "320"
                                      << "320";
        QTest::newRow("disk size 99") << "DiskSize"
                                      << "99"
                                      << "3";
        QTest::newRow("disk size -1") << "DiskSize"
                                      << "-1"
                                      << "3";
        QTest::newRow("disk size 6") << "DiskSize"
                                     << "6"
                                     << "6";
        QTest::newRow("disk size 0") << "DiskSize"
                                     << "0"
                                     << "0";
    }
    // isReadable must accept exactly the texts that stay. The readers from open() must give the
    // corrected text and its whole number even before load() runs, and load() must both use that
    // value and write it to the file.
    void numbersOutsideTheirRange()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        TempHome home;
        writeIni({key + "=" + stored});
        QCOMPARE(SettingsFile::isReadable(key, stored), stored == read);
        {
            // This reader is dropped at the end of the block, before load() rewrites the file.
            const auto ini = SettingsFile::open();
            QCOMPARE(SettingsFile::text(*ini, key), read);
            // For the row LPFValue -0.5, the corrected text is 20, so whole() must give 20.
            QCOMPARE(SettingsFile::whole(*ini, key), int(read.toDouble()));
        }
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        // Only these four keys have a field compared here; the others are checked through the file
        // alone.
        if (key == "Amplitude")
            QCOMPARE(s.Amplitude, read.toInt());
        else if (key == "HPFValue")
            QCOMPARE(s.HPFValue, read.toDouble());
        else if (key == "LPFValue")
            QCOMPARE(s.LPFValue, read.toDouble());
        else if (key == "DiskSize")
            QCOMPARE(int(s.DiskSize), read.toInt());
        // Written back as read, so that the settings dialog shows and saves it.
        QSettings ini(SettingsFile::path(), QSettings::IniFormat);
        QCOMPARE(ini.value("Settings/" + key).toString(), read);
    }

    // The table holds a default for every key that its own range accepts.
    void everyDefaultIsWithinItsRange()
    {
        // keys() and defaults() must have the same length, and each key's default text must pass
        // that key's own range check.
        QCOMPARE(SettingsFile::keys().size(), SettingsFile::defaults().size());
        for (const SettingsFile::Key &key : SettingsFile::keys())
            QVERIFY2(SettingsFile::isReadable(key.name, key.defaultText), key.name);
    }

    // DiskSize keeps values up to 6. The values 7 and 9, a word, and 65539, which needs more than
    // 16 bits, all read as the default 3.
    void diskSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("6") << "6" << 6;
        QTest::newRow("7, one past the last threshold") << "7" << 3;
        QTest::newRow("9") << "9" << 3;
        QTest::newRow("words") << "big" << 3;
        QTest::newRow("beyond 16 bits") << "65539" << 3; // must not wrap round
    }
    void diskSize()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        TempHome home;
        writeIni({"DiskSize=" + text});
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(int(s.DiskSize), expected);
    }
};

// Runs the slots with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
