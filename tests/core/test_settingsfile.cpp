#include "ProgramFolder.h"
#include "SettingsFile.h"
#include "TempHome.h"

#include <QtTest>

class TestSettingsFile : public QObject
{
    Q_OBJECT

    // Writes Settings.ini with the given lines under [Settings].
    static void writeIni(const QStringList &lines)
    {
        QDir().mkpath(ProgramFolder::path());
        QFile file(SettingsFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Settings]\n" + lines.join('\n').toUtf8() + "\n");
    }

    static QByteArray fileText()
    {
        QFile file(SettingsFile::path());
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

private Q_SLOTS:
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
        QCOMPARE(SettingsFile::defaults().size(), 21);
    }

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

    void anExistingFileIsLeftAlone()
    {
        TempHome home;
        writeIni({"UseHPF=false", "Prefix=XY"});
        const QByteArray before = fileText();
        QVERIFY(SettingsFile::writeDefaultsIfMissing());
        QCOMPARE(fileText(), before);
    }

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
        QTest::newRow("empty") << "WinSleepOverride=" << false;
        QTest::newRow("missing") << "" << false;
    }
    void booleanSpellings()
    {
        QFETCH(QString, line);
        QFETCH(bool, expected);
        TempHome home;
        writeIni({line});
        AppSettings s;
        s.WinSleepOverride = !expected;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.WinSleepOverride, expected);
    }

    void aFileWithOnlySomeKeys()
    {
        TempHome home;
        writeIni({"UseHPF=true", "HPFValue=15000.5", "Amplitude=50"});
        AppSettings s; // starts with NotifyDiskUsage true and DiskSize 3
        QVERIFY(SettingsFile::load(s));
        QVERIFY(s.UseHPF);
        QCOMPARE(s.HPFValue, 15000.5);
        QCOMPARE(s.Amplitude, 50);
        QVERIFY(!s.UseLPF);
        QCOMPARE(s.LPFValue, 0.0);
        QVERIFY(!s.UseSHS && !s.UsingVisualFilters && !s.WinSleepOverride);
        QVERIFY(!s.startFullScreen && !s.ShowRifeTable);
        QVERIFY(!s.NotifyDiskUsage);
        QCOMPARE(s.DiskSize, qint16(0));
        QCOMPARE(s.SnapshotDays, 15);
    }

    void numbersThatDoNotParse_data()
    {
        QTest::addColumn<QString>("hpf");
        QTest::addColumn<double>("expected");
        QTest::newRow("words") << "high" << 0.0;
        QTest::newRow("comma") << "20000,5" << 0.0; // the INI reader makes a list of it
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("decimal") << "19999.75" << 19999.75;
        QTest::newRow("whole") << "18000" << 18000.0;
    }
    void numbersThatDoNotParse()
    {
        QFETCH(QString, hpf);
        QFETCH(double, expected);
        TempHome home;
        writeIni({"UseHPF=true", "HPFValue=" + hpf, "Amplitude=lots", "LPFValue=30"});
        AppSettings s;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.HPFValue, expected);
        QCOMPARE(s.Amplitude, 0);
        QCOMPARE(s.LPFValue, 30.0); // the others read normally
    }

    void snapshotDays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << "" << 15;
        QTest::newRow("empty") << "SnapshotDays=" << 15;
        QTest::newRow("words") << "SnapshotDays=two weeks" << 15;
        QTest::newRow("zero") << "SnapshotDays=0" << 15;
        QTest::newRow("negative") << "SnapshotDays=-3" << 15;
        QTest::newRow("101") << "SnapshotDays=101" << 15;
        QTest::newRow("decimal") << "SnapshotDays=7.5" << 15;
        QTest::newRow("huge") << "SnapshotDays=99999999999" << 15;
        QTest::newRow("1") << "SnapshotDays=1" << 1;
        QTest::newRow("30") << "SnapshotDays=30" << 30;
        QTest::newRow("100") << "SnapshotDays=100" << 100;
    }
    void snapshotDays()
    {
        QFETCH(QString, line);
        QFETCH(int, expected);
        TempHome home;
        writeIni({line});
        AppSettings s;
        s.SnapshotDays = 55;
        QVERIFY(SettingsFile::load(s));
        QCOMPARE(s.SnapshotDays, expected);
    }

    void diskSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("6") << "6" << 6;
        QTest::newRow("9") << "9" << 9;
        QTest::newRow("words") << "big" << 0;
        QTest::newRow("beyond 16 bits") << "65539" << 0; // must not wrap round to 3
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

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settingsfile.moc"
