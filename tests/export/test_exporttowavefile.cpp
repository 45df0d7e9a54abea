#include "ChildWidget.h"
#include "EncoderCommand.h"
#include "ExportFixture.h"
#include "ExportLeftovers.h"
#include "ExportSettings.h"
#include "ExportToWaveFile.h"
#include "FakeMessageBoxes.h"
#include "FlashStorage.h"
#include "HelperPrograms.h"
#include "LibraryFixture.h"
#include "Mp3Naming.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "wavCreatorThreadClass.h"

#include <QApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using TestFiles::contentOf;
using TestFiles::write;

QString text(const QDialog &dialog, const QString &label)
{
    return child<QLabel>(dialog, label)->text();
}

LibraryFixture::Therapy therapy(const QString &code, const QString &name,
                                const QVector<LibraryFixture::Step> &steps)
{
    return {code, name, name + " or other", "", steps, ""};
}

// Runs the dialog's own event loop as the main window does, ending it after
// limitMs should the dialog never close itself. Returns whether it closed by
// itself.
bool runUntilClosed(QDialog &dialog, int limitMs = 60000)
{
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
        forced = true;
        dialog.reject();
    });
    guard.start(limitMs);
    dialog.exec();
    return !forced;
}

// A file name quoted for the shell.
QByteArray quoted(const QString &path)
{
    return "'" + QFile::encodeName(path).replace("'", "'\\''") + "'";
}

// While it lives, the process can open one more file and no second one: the
// next descriptor it would get is the last it may have.
class OneMoreFile
{
public:
    OneMoreFile()
    {
        ::getrlimit(RLIMIT_NOFILE, &previous);
        // The lowest descriptor not in use: the one the next open gets.
        const int next = ::dup(STDERR_FILENO);
        ::close(next);
        struct rlimit limit = previous;
        limit.rlim_cur = rlim_t(next) + 1;
        set = next >= 0 && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~OneMoreFile() { ::setrlimit(RLIMIT_NOFILE, &previous); }
    OneMoreFile(const OneMoreFile &) = delete;
    OneMoreFile &operator=(const OneMoreFile &) = delete;
    bool isSet() const { return set; }

private:
    struct rlimit previous = {};
    bool set = false;
};

} // namespace

// The export dialog: what it compiles and shows, the whole road to an MP3
// file, and every way it can fail or be cancelled.
class TestExportToWaveFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeMessageBoxes> boxes;
    QStringList therapies;
    QStringList clientIds;

    // The temporary WAV files in the program folder.
    static QStringList temporaryWavs()
    {
        return QDir(ProgramFolder::path()).entryList({"temp*.wav"}, QDir::Files | QDir::Hidden);
    }
    // The unfinished encodings in an export folder, and the bytes they hold.
    static QStringList partials(const QString &folder)
    {
        QStringList found;
        for (const QFileInfo &file :
             QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (Mp3Naming::isPartialName(file.fileName()))
                found << file.filePath();
        }
        return found;
    }
    static qint64 partialBytes(const QString &folder)
    {
        qint64 bytes = 0;
        for (const QString &path : partials(folder))
            bytes += QFileInfo(path).size();
        return bytes;
    }
    QString exported() const { return ProgramFolder::exportedTherapiesPath(); }

    void writeClients(const QVector<LibraryFixture::Client> &clients)
    {
        clientIds = LibraryFixture::makeClients(clients);
    }

    // Clicks Start and waits until the export has ended one way or another.
    void exportAndWait(ExportToWaveFile &dialog)
    {
        child<QToolButton>(dialog, "toolButton_StartExportOperation")->click();
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog, "button_Done")->isEnabled(), 60000);
    }

    static void writeSettings(int sampleRate)
    {
        LibraryFixture::writeSettings({"UseHPF=true", "HPFValue=20000", "UseLPF=true",
                                       "LPFValue=20", "UseSHS=true",
                                       "SampleRate=" + QString::number(sampleRate), "SampleSize=16",
                                       "EncoderMode=1", "EncoderKBPS=256"});
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        boxes = std::make_unique<FakeMessageBoxes>();
        writeSettings(44100);
        therapies = LibraryFixture::makeLibrary(
            {therapy(
                 "C001", "Alpha",
                 {{"20", 100}, {"1000", 500}, {"20000", 100}, {"19.99", 100}, {"20000.5", 100}}),
             therapy("C002", "Beta", {{"1000", 500}, {"1000", 700}}),
             therapy("C003", "Short", {{"1000", 300}})});
        writeClients(
            {{"Ann", "Lee", "Morning", {therapies.at(0), therapies.at(1), therapies.at(0)}},
             {"Bo", "Ray", "Evening", {therapies.at(2)}},
             {"Cy", "<Empty>", "", {}}});
    }
    void cleanup()
    {
        boxes.reset();
        home.reset();
    }

    // Every picture and sound the two export dialogs use is in the resources.
    void resourcesExist_data()
    {
        QTest::addColumn<QString>("resource");
        for (const char *name :
             {"Import.png", "Warning.png", "Bell.png", "add.png", "Zelvan.png", "Refresh.png",
              "remove.png", "bin.png", "Folder.png", "flashdrive.png", "notify.mp3"})
            QTest::newRow(name) << QString(":/assets/") + name;
    }
    void resourcesExist()
    {
        QFETCH(QString, resource);
        QVERIFY(QFileInfo(resource).size() > 0);
    }

    void compilesTheQueueThroughTheFilter_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("skipped");
        QTest::addColumn<QString>("runTime");
        QTest::newRow("limits and duplicates")
            << QStringList{"UseHPF=true", "HPFValue=20000", "UseLPF=true", "LPFValue=20",
                           "UseSHS=true"}
            << "4"
            << "8"
            << "00:00:01";
        QTest::newRow("duplicates kept")
            << QStringList{"UseHPF=true", "HPFValue=20000", "UseLPF=true", "LPFValue=20",
                           "UseSHS=false"}
            << "8"
            << "4"
            << "00:00:02";
        // Whole numbers only: "20.5" reads as 0, so 19.99 Hz passes.
        QTest::newRow("limit with a fraction")
            << QStringList{"UseHPF=false", "UseLPF=true", "LPFValue=20.5", "UseSHS=true"} << "6"
            << "6"
            << "00:00:01";
        QTest::newRow("no settings file") << QStringList() << "12"
                                          << "0"
                                          << "00:00:03";
    }
    void compilesTheQueueThroughTheFilter()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, count);
        QFETCH(QString, skipped);
        QFETCH(QString, runTime);
        QFile::remove(ProgramFolder::settingsPath());
        if (!settings.isEmpty())
            LibraryFixture::writeSettings(settings);
        ExportToWaveFile dialog(clientIds.at(0), "Morning", "Ann Lee", "Morning",
                                WaveExportMode::ClientQueue, 0, 0);
        QCOMPARE(text(dialog, "Label_FrequencyCount"), count);
        QCOMPARE(text(dialog, "Label_SkippedCount"), skipped);
        QCOMPARE(text(dialog, "Label_TreatmentRunTime"), runTime);
        QCOMPARE(dialog.steps().size(), count.toInt());
        QCOMPARE(boxes->count(), 0);
    }

    void showsTheRecordAndTheSettings()
    {
        ExportToWaveFile client(clientIds.at(0), "Morning", "Ann Lee", "Morning",
                                WaveExportMode::ClientQueue, 0, 0);
        QVERIFY(text(client, "MainHeaderLabel").contains("Export Ann Lee's Therapy to File"));
        QCOMPARE(text(client, "Label_ClientName"), QString("Ann Lee"));
        QCOMPARE(text(client, "Label_TherapyName"), QString("Morning"));
        QCOMPARE(text(client, "Label_ExoSampleRate"), QString("44100 Hz "));
        QCOMPARE(text(client, "Label_ExoSampleSize"), QString("16 Bit"));
        QCOMPARE(text(client, "Label_ExoMode"), QString("Fast @ 256 kbps"));
        QCOMPARE(text(client, "Label_MP3Processing"), QString("Encoder Initialised"));
        QCOMPARE(client.windowTitle(), QString("Export Therapy To File"));

        ExportToWaveFile single(therapies.at(1), "C002", "Beta", "Beta",
                                WaveExportMode::LibraryTherapy, 0, 0);
        QVERIFY(text(single, "MainHeaderLabel").contains("Exporting Beta to File"));
        QCOMPARE(text(single, "Label_ClientNameHeader"), QString("Scientific Name"));
        QCOMPARE(text(single, "Label_TherapyNameHEader"), QString("Other Name / Definition"));
        QCOMPARE(text(single, "Label_FrequencyCount"), QString("2"));

        QFile::remove(ProgramFolder::settingsPath());
        ExportToWaveFile pending(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                 WaveExportMode::ClientQueue, 0, 0);
        QCOMPARE(text(pending, "Label_ExoSampleRate"), QString("Pending"));
        QCOMPARE(text(pending, "Label_ExoMode"), QString("Pending"));
    }

    void emptyQueueIsRefusedWithTheClientsName()
    {
        ExportToWaveFile dialog(clientIds.at(2), "", "Cy <Empty>", "", WaveExportMode::ClientQueue,
                                0, 0);
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("No therapy available"));
        QCOMPARE(boxes->last().text,
                 QString("<b>Cy &lt;Empty&gt;</b> has no therapy sequence to export...<br/><br/>"
                         "Please compile a therapy sequence for Cy &lt;Empty&gt; first."));
        QCOMPARE(boxes->last().picture, QString(":/assets/Warning.png"));
        QCOMPARE(boxes->last().pictureSize, 50);
        QVERIFY(runUntilClosed(dialog, 5000));
    }

    void missingTherapyIsRefused()
    {
        ExportToWaveFile dialog("999", "C999", "Gone", "Gone", WaveExportMode::LibraryTherapy, 0,
                                0);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith("<b>Gone</b> has no therapy to export..."));
        QVERIFY(runUntilClosed(dialog, 5000));
    }

    void emptyQueueInABatchClosesSilently()
    {
        ExportToWaveFile dialog(clientIds.at(2), "", "Cy <Empty>", "", WaveExportMode::BatchClient,
                                3, 2);
        QCOMPARE(text(dialog, "label_BatchStatus"), QString("Exporting Sequence 3 / 3"));
        QVERIFY(runUntilClosed(dialog, 5000));
        QCOMPARE(boxes->count(), 0);
        QVERIFY(!dialog.batchCancelled);
    }

    // The whole road: compiled, rendered, encoded into the client's folder,
    // the temporary WAV file gone, the tone intact at the rate the settings
    // give: its pitch, its length and the rate it decodes at.
    //
    // Here "/dev/fd/0" opens the WAV file anew at its start; where it is the
    // handed descriptor itself (the BSDs, macOS) the encoder reads from
    // wherever that stands, as the wrapper below does: a WAV file not given
    // back at its start loses its header there, and is read as raw samples
    // at the encoder's default rate.
    void exportsAnMp3IntoTheClientsFolder_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<bool>("fromTheDescriptor");
        QTest::newRow("plain name") << "Bo"
                                    << "Bo Ray"
                                    << "Bo Ray-(Evening)-00-00-00.mp3" << 44100 << false;
        QTest::newRow("name that climbs out")
            << "../.."
            << "..-.. Ray"
            << "----- Ray-(Evening)-00-00-00.mp3" << 44100 << false;
        QTest::newRow("at 48000 Hz") << "Bo"
                                     << "Bo Ray"
                                     << "Bo Ray-(Evening)-00-00-00.mp3" << 48000 << false;
        QTest::newRow("at 48000 Hz, read from where the descriptor stands")
            << "Bo"
            << "Bo Ray"
            << "Bo Ray-(Evening)-00-00-00.mp3" << 48000 << true;
    }
    void exportsAnMp3IntoTheClientsFolder()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QFETCH(int, sampleRate);
        QFETCH(bool, fromTheDescriptor);
        writeSettings(sampleRate);
        std::unique_ptr<ExportFixture::ProgramSurroundings> surroundings;
        if (fromTheDescriptor) {
            const QByteArray lame = QFile::encodeName(QStandardPaths::findExecutable("lame"));
            const QByteArray cat = QFile::encodeName(QStandardPaths::findExecutable("cat"));
            QVERIFY(!lame.isEmpty() && !cat.isEmpty());
            const QString install = home->path() + "/install";
            QVERIFY(QDir().mkpath(install));
            // Copies its standard input as it stands, then encodes the copy.
            QVERIFY(ExportFixture::writeEncoderScript(
                install, "copy=\"${0%/*}/read.wav\"\n" + cat +
                             " > \"$copy\" || exit 1\n"
                             "for a do\n"
                             "    shift\n"
                             "    if [ \"$a\" = /dev/fd/0 ]; then a=\"$copy\"; fi\n"
                             "    set -- \"$@\" \"$a\"\n"
                             "done\n"
                             "exec " +
                             lame + " \"$@\""));
            surroundings = std::make_unique<ExportFixture::ProgramSurroundings>(
                install, home->path() + "/bin");
        }
        ExportToWaveFile dialog(clientIds.at(1), "Evening", firstName + " Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        child<QToolButton>(dialog, "toolButton_Notify")->setChecked(true);
        exportAndWait(dialog);

        const QString mp3 = exported() + "/" + folder + "/" + fileName;
        QCOMPARE(dialog.mp3Path(), mp3);
        QVERIFY2(QFileInfo(mp3).size() > 0, qPrintable(text(dialog, "Label_MP3Processing")));
        QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Finished Encoding Therapy..."));
        QCOMPARE(text(dialog, "Label_WaveProccessing"), QString("Compile Operation Complete"));
        QCOMPARE(child<QProgressBar>(dialog, "progressBar_LAMECallback")->value(), 100);
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#00AA00"));
        QVERIFY(!child<QToolButton>(dialog, "toolButton_StartExportOperation")->isEnabled());
        QVERIFY(temporaryWavs().isEmpty());
        // The bell was on: our own sound, from the resources, at full volume.
        const QList<QMediaPlayer *> players = dialog.findChildren<QMediaPlayer *>();
        QCOMPARE(players.size(), 1);
        QCOMPARE(players.first()->volume(), 100);
        QCOMPARE(players.first()->currentMedia().request().url(), QUrl("qrc:/assets/notify.mp3"));
        QCOMPARE(players.first()->state(), QMediaPlayer::PlayingState);

        surroundings.reset(); // the decoder is the one on the search path
        const ExportFixture::Wav decoded = ExportFixture::decodeMp3(mp3);
        QVERIFY(decoded.read);
        QCOMPARE(int(decoded.sampleRate), sampleRate);
        // 300 ms; the encoder's frames may add a little.
        const double seconds = double(decoded.left.size()) / sampleRate;
        QVERIFY2(seconds >= 0.3 && seconds < 0.3 + 1500.0 / sampleRate,
                 qPrintable(QString::number(seconds)));
        const double measured = ExportFixture::pitch(decoded.left, sampleRate);
        QVERIFY2(std::abs(measured - 1000) < 1000 * 1e-3, qPrintable(QString::number(measured)));
    }

    void libraryTherapyGoesToTherapyExport()
    {
        ExportToWaveFile dialog(therapies.at(2), "C003", "Short", "Short",
                                WaveExportMode::LibraryTherapy, 0, 0);
        exportAndWait(dialog);
        QVERIFY(QFileInfo(exported() + "/Therapy Export/(C003)-Short-00-00-00.mp3").size() > 0);
    }

    // The encoder can be missing, fail to start, or fail: red, no MP3 file,
    // no notification, and the export can be started again.
    void failedEncodingIsShownAndLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("encoder"); // empty: none anywhere
        QTest::newRow("no encoder") << QByteArray();
        QTest::newRow("encoder exits 1")
            << QByteArray("for last; do :; done; echo partial > \"$last\"; exit 1");
        QTest::newRow("encoder that cannot start") << QByteArray("not a program");
        QTest::newRow("encoder writes nothing") << QByteArray("exit 0");
    }
    void failedEncodingIsShownAndLeavesNoFile()
    {
        QFETCH(QByteArray, encoder);
        const QString install = home->path() + "/install";
        const QString emptyPath = home->path() + "/bin";
        QDir().mkpath(emptyPath);
        ExportFixture::ProgramSurroundings surroundings(install, emptyPath);
        if (encoder == "not a program") {
            // Executable, but nothing the system can start.
            QFile program(install + "/lame");
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write(QByteArray(64, '\x01'));
            program.close();
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else if (!encoder.isEmpty()) {
            QVERIFY(ExportFixture::writeEncoderScript(install, encoder));
        }

        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        if (encoder.isEmpty()) {
            QVERIFY(text(dialog, "Label_MP3Processing").contains("ERROR: Encoder Not Found..."));
            QVERIFY(!child<QProgressBar>(dialog, "progressBar_LAMECallback")->isEnabled());
        }
        child<QToolButton>(dialog, "toolButton_Notify")->setChecked(true);
        exportAndWait(dialog);

        QVERIFY(text(dialog, "Label_MP3Processing").contains("#FF0000"));
        QVERIFY(text(dialog, "Label_MP3Processing").contains("ERROR"));
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QVERIFY(child<QToolButton>(dialog, "toolButton_StartExportOperation")->isEnabled());
        QVERIFY(!QFileInfo::exists(exported() + "/Bo Ray/Bo Ray-(Evening)-00-00-00.mp3"));
        QVERIFY(temporaryWavs().isEmpty());
        QCOMPARE(dialog.findChildren<QMediaPlayer *>().size(), 0);
    }

    // Steps that cannot sound (0 Hz, with the lower limit off) give no
    // samples: never an MP3 reported as finished, even from an encoder that
    // would make one.
    void anExportWithoutSoundIsAFailure()
    {
        LibraryFixture::writeSettings({"UseHPF=false", "UseLPF=false", "UseSHS=false",
                                       "SampleRate=44100", "EncoderMode=1", "EncoderKBPS=256"});
        LibraryFixture::makeLibrary({therapy("C020", "Silent", {{"0", 1000}, {"0", 500}})});
        writeClients({{"Em", "Still", "Quiet", {"1"}}});
        const QString install = home->path() + "/install";
        QDir().mkpath(install);
        ExportFixture::ProgramSurroundings surroundings(install, home->path() + "/bin");
        QVERIFY(ExportFixture::writeEncoderScript(
            install, "for last; do :; done; echo encoded > \"$last\"; exit 0"));

        ExportToWaveFile dialog(clientIds.at(0), "Quiet", "Em Still", "Quiet",
                                WaveExportMode::ClientQueue, 0, 0);
        exportAndWait(dialog);

        QVERIFY2(text(dialog, "Label_WaveProccessing").contains("#FF0000"),
                 qPrintable(text(dialog, "Label_WaveProccessing")));
        QVERIFY(text(dialog, "Label_WaveProccessing").contains("no sound"));
        QVERIFY(text(dialog, "Label_MP3Processing").contains("#FF0000"));
        QVERIFY(!text(dialog, "Label_MP3Processing").contains("Finished"));
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QVERIFY(!QFileInfo::exists(exported() + "/Em Still"));
        QVERIFY(temporaryWavs().isEmpty());
    }

    // A therapy too long for one WAV file (over 4 GB).
    void wavThatCannotBeWrittenIsNotEncoded()
    {
        LibraryFixture::makeLibrary({therapy("C030", "Endless", {{"1000", 100000000}})});
        writeClients({{"Al", "Long", "Forever", {"1"}}});
        ExportToWaveFile dialog(clientIds.at(0), "Forever", "Al Long", "Forever",
                                WaveExportMode::ClientQueue, 0, 0);
        exportAndWait(dialog);
        QVERIFY(text(dialog, "Label_WaveProccessing").contains("ERROR"));
        QVERIFY(text(dialog, "Label_MP3Processing").contains("ERROR"));
        QVERIFY(!QDir(exported() + "/Al Long").exists());
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QVERIFY(temporaryWavs().isEmpty());
    }

    // A link named temp.wav (the name exports of earlier versions wrote) is
    // never written through: the export makes its own new file, and what the
    // link leads to stays as it was.
    void aLinkNamedTempWavIsNeverWrittenThrough_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("a link to another file") << true;
        QTest::newRow("a second name of another file") << false;
    }
    void aLinkNamedTempWavIsNeverWrittenThrough()
    {
        QFETCH(bool, symbolic);
        const QString other = home->path() + "/notes.txt";
        const QString link = ProgramFolder::filePath("temp.wav");
        QVERIFY(write(other, "someone's notes"));
        if (symbolic)
            QVERIFY(QFile::link(other, link));
        else
            QVERIFY(::link(QFile::encodeName(other).constData(),
                           QFile::encodeName(link).constData()) == 0);

        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        exportAndWait(dialog);
        QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Finished Encoding Therapy..."));
        QVERIFY(QFileInfo(exported() + "/Bo Ray/Bo Ray-(Evening)-00-00-00.mp3").size() > 0);
        QCOMPARE(contentOf(other), QByteArray("someone's notes"));
    }

    // The temporary WAV file cannot be made (here: the process may open no
    // file beyond the export's lock): the run ends there, in red, with its
    // lock given back, Finish and Start free, and a batch's dialog closes by
    // itself.
    void wavThatCannotBeMadeEndsTheRun_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("one client") << false;
        QTest::newRow("in a batch") << true;
    }
    void wavThatCannotBeMadeEndsTheRun()
    {
        QFETCH(bool, batch);
        // Everything a dialog opens once per process (fonts, the database
        // driver) is open before the limit.
        {
            ExportToWaveFile warmUp(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                    WaveExportMode::ClientQueue, 0, 0);
        }
        std::unique_ptr<ExportToWaveFile> dialog;
        auto make = [&](WaveExportMode mode) {
            dialog = std::make_unique<ExportToWaveFile>(clientIds.at(1), "Evening", "Bo Ray",
                                                        "Evening", mode, 3, 0);
        };
        if (batch) {
            // The batch starts as the dialog is made.
            OneMoreFile limit;
            QVERIFY(limit.isSet());
            make(WaveExportMode::BatchClient);
        } else {
            make(WaveExportMode::ClientQueue);
            OneMoreFile limit;
            QVERIFY(limit.isSet());
            child<QToolButton>(*dialog, "toolButton_StartExportOperation")->click();
        }

        QVERIFY2(text(*dialog, "Label_WaveProccessing")
                     .contains("ERROR: The WAV file could not be created..."),
                 qPrintable(text(*dialog, "Label_WaveProccessing")));
        QVERIFY(text(*dialog, "Label_WaveProccessing").contains("#FF0000"));
        QVERIFY(text(*dialog, "Label_MP3Processing").contains("ERROR: Nothing was encoded..."));
        QVERIFY(child<QPushButton>(*dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QVERIFY(child<QPushButton>(*dialog, "button_Done")->isEnabled());
        QVERIFY(child<QToolButton>(*dialog, "toolButton_StartExportOperation")->isEnabled());
        // No export holds the lock any more: a clean-up may run.
        QVERIFY(ExportLeftovers::removeAll());
        if (batch)
            QVERIFY(runUntilClosed(*dialog, 20000));
        QVERIFY(temporaryWavs().isEmpty());
        QVERIFY(!QDir(exported() + "/Bo Ray").exists());
    }

    // A link someone left at the MP3 file's name is never written through.
    // One that leads out of the export folder is refused before the encoder
    // runs, and the status line and the log say why; one that points nowhere
    // is replaced by the export itself.
    void aLinkAtTheMp3FilesNameIsNeverWrittenThrough_data()
    {
        QTest::addColumn<bool>("toAFile"); // else to nothing
        QTest::newRow("a link to someone's file") << true;
        QTest::newRow("a link that points nowhere") << false;
    }
    void aLinkAtTheMp3FilesNameIsNeverWrittenThrough()
    {
        QFETCH(bool, toAFile);
        const QString install = home->path() + "/install";
        ExportFixture::ProgramSurroundings surroundings(install,
                                                        QString::fromLocal8Bit(qgetenv("PATH")));
        QVERIFY(ExportFixture::writeEncoderScript(
            install, "for last; do :; done; echo whole > \"$last\"; exit 0"));
        const QString folder = exported() + "/Bo Ray";
        const QString mp3 = folder + "/Bo Ray-(Evening)-00-00-00.mp3";
        QVERIFY(QDir().mkpath(folder));
        const QString notes = home->path() + "/notes.txt";
        const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
        if (toAFile) {
            QVERIFY(write(notes, "someone's notes"));
            QVERIFY(QFile::setPermissions(notes, privateFile));
        }
        QVERIFY(QFile::link(notes, mp3));
        if (toAFile)
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("^The MP3 file " + QRegularExpression::escape(mp3) +
                                   " was not made: a file Zelvan did not make stands at that "
                                   "name, a link to " +
                                   QRegularExpression::escape(notes) + "\\.$"));

        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        exportAndWait(dialog);

        QVERIFY(partials(folder).isEmpty());
        QVERIFY(temporaryWavs().isEmpty());
        if (!toAFile) {
            QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Finished Encoding Therapy..."));
            QVERIFY(!QFileInfo(mp3).isSymLink());
            QCOMPARE(contentOf(mp3), QByteArray("whole\n"));
            QVERIFY(!QFileInfo::exists(notes));
            return;
        }
        QVERIFY2(text(dialog, "Label_MP3Processing")
                     .contains("ERROR: A file Zelvan did not make has the MP3 file's name..."),
                 qPrintable(text(dialog, "Label_MP3Processing")));
        QVERIFY(text(dialog, "Label_MP3Processing").contains("#FF0000"));
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QCOMPARE(QFileInfo(mp3).symLinkTarget(), notes);
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(QFile::permissions(notes), privateFile);
    }

    // The encoder reads the WAV file the generator wrote and writes into the
    // file the export made for it, never either by its name: a link swapped
    // in at either name as the encoder starts gives it no other sound to
    // encode, receives nothing, and never takes the export's place.
    void aLinkSwappedInWhileEncodingIsNeverFollowed_data()
    {
        QTest::addColumn<QString>("swapped"); // "wav" or "mp3"
        QTest::newRow("at the WAV file's name") << "wav";
        QTest::newRow("at the MP3 file's name") << "mp3";
    }
    void aLinkSwappedInWhileEncodingIsNeverFollowed()
    {
        QFETCH(QString, swapped);
        const QString lame = HelperPrograms::locateMp3Encoder();
        QVERIFY2(!lame.isEmpty(), "lame is not installed (scripts/install-deps.sh)");
        const QString folder = exported() + "/Bo Ray";
        const QString mp3 = folder + "/Bo Ray-(Evening)-00-00-00.mp3";
        QVERIFY(write(mp3, "earlier export\n"));
        // Someone else's sound, and someone's private notes.
        const QString otherSound = home->path() + "/other.wav";
        {
            wavCreatorThreadClass other;
            other.DoWork(otherSound, {"440:2000"});
        }
        const QByteArray otherContent = contentOf(otherSound);
        const QString notes = home->path() + "/notes.txt";
        QVERIFY(write(notes, "someone's notes"));
        const QFileDevice::Permissions privateFile = QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ReadUser | QFileDevice::WriteUser;
        QVERIFY(QFile::setPermissions(notes, privateFile));

        // The stand-in puts the link in place of the file, then runs the
        // encoder with what it was given.
        const QString target = swapped == "wav" ? otherSound : notes;
        const QString pattern =
            swapped == "wav" ? ProgramFolder::path() + "/temp.exporting-" : folder + "/.";
        const QByteArray suffix = swapped == "wav" ? "*.wav" : "*.mp3.part";
        const QString install = home->path() + "/install";
        ExportFixture::ProgramSurroundings surroundings(install,
                                                        QString::fromLocal8Bit(qgetenv("PATH")));
        QVERIFY(ExportFixture::writeEncoderScript(
            install, "for f in " + quoted(pattern) + suffix + "; do rm -f \"$f\"; ln -s " +
                         quoted(target) + " \"$f\"; done\nexec " + quoted(lame) + " \"$@\""));

        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        exportAndWait(dialog);

        QCOMPARE(contentOf(otherSound), otherContent);
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(QFile::permissions(notes), privateFile);
        QVERIFY(!QFileInfo(mp3).isSymLink());
        QVERIFY(partials(folder).isEmpty());
        QVERIFY(temporaryWavs().isEmpty());
        if (swapped == "mp3") {
            // What the encoder wrote has no name left to take the export's
            // place from: the export fails and the earlier one stays.
            QVERIFY(text(dialog, "Label_MP3Processing")
                        .contains("ERROR: The MP3 file could not be saved..."));
            QCOMPARE(contentOf(mp3), QByteArray("earlier export\n"));
            return;
        }
        QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Finished Encoding Therapy..."));
        // Byte for byte what the encoder makes of the therapy's own sound.
        const QString ownSound = home->path() + "/own.wav";
        const QString reference = home->path() + "/reference.mp3";
        {
            wavCreatorThreadClass own;
            own.DoWork(ownSound, dialog.steps());
        }
        QProcess byName;
        byName.start(lame, EncoderCommand::arguments(ExportSettings::read(), ownSound, reference));
        QVERIFY(byName.waitForFinished(60000));
        QCOMPARE(byName.exitCode(), 0);
        QVERIFY(QFileInfo(reference).size() > 0);
        QVERIFY(contentOf(mp3) == contentOf(reference));
    }

    void cancelWhileGenerating()
    {
        LibraryFixture::makeLibrary({therapy("C010", "Long", {{"1000", 600000}})});
        writeClients({{"Di", "Long", "All day", {"1"}}});
        ExportToWaveFile dialog(clientIds.at(0), "All day", "Di Long", "All day",
                                WaveExportMode::ClientQueue, 0, 0);
        auto *start = child<QToolButton>(dialog, "toolButton_StartExportOperation");
        start->click();
        child<QPushButton>(dialog, "button_Cancel")->click();
        // Start again only once the stopped run has reported.
        QVERIFY(!start->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), 30000);
        QVERIFY(child<QPushButton>(dialog, "button_Done")->isEnabled());
        QVERIFY(child<QPushButton>(dialog, "button_Done")->styleSheet().contains("#FF0000"));
        QVERIFY(temporaryWavs().isEmpty());
        QVERIFY(!QDir(exported() + "/Di Long").exists());
        QVERIFY(dialog.isVisible() == false || dialog.result() == 0);
    }

    void cancelWhileEncodingRemovesThePartialFile()
    {
        const QString install = home->path() + "/install";
        ExportFixture::ProgramSurroundings surroundings(install,
                                                        QString::fromLocal8Bit(qgetenv("PATH")));
        QVERIFY(ExportFixture::writeEncoderScript(
            install, "for last; do :; done; echo partial > \"$last\"; exec sleep 30"));
        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::ClientQueue, 0, 0);
        child<QToolButton>(dialog, "toolButton_Notify")->setChecked(true);
        child<QToolButton>(dialog, "toolButton_StartExportOperation")->click();
        const QString folder = exported() + "/Bo Ray";
        const QString mp3 = folder + "/Bo Ray-(Evening)-00-00-00.mp3";
        QTRY_VERIFY_WITH_TIMEOUT(partialBytes(folder) > 0, 30000);
        QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Encoding Therapy..."));

        child<QPushButton>(dialog, "button_Cancel")->click();
        QCOMPARE(text(dialog, "Label_MP3Processing"), QString("Cancelled Encoding..."));
        QVERIFY(partials(folder).isEmpty());
        QVERIFY(!QFileInfo::exists(mp3));
        QVERIFY(temporaryWavs().isEmpty());
        QVERIFY(child<QPushButton>(dialog, "button_Done")->isEnabled());
        QVERIFY(child<QToolButton>(dialog, "toolButton_StartExportOperation")->isEnabled());
        QCOMPARE(dialog.findChildren<QMediaPlayer *>().size(), 0);
    }

    // Until the encoder has succeeded, nothing lies under the export's name:
    // an export killed part-way leaves no short file that the flash dialog
    // would offer, and an earlier export of the same name stays until the
    // new one takes its place.
    void anUnfinishedEncodingNeverTakesTheExportsName_data()
    {
        QTest::addColumn<QByteArray>("encoder");
        QTest::addColumn<QByteArray>("finalContent");
        QTest::newRow("still encoding")
            << QByteArray("for last; do :; done; echo partial > \"$last\"; exec sleep 30")
            << QByteArray("earlier export\n");
        QTest::newRow("encoder fails half-way")
            << QByteArray("for last; do :; done; echo partial > \"$last\"; exit 1")
            << QByteArray("earlier export\n");
        QTest::newRow("encoder succeeds")
            << QByteArray("for last; do :; done; echo whole > \"$last\"; exit 0")
            << QByteArray("whole\n");
    }
    void anUnfinishedEncodingNeverTakesTheExportsName()
    {
        QFETCH(QByteArray, encoder);
        QFETCH(QByteArray, finalContent);
        const QString install = home->path() + "/install";
        ExportFixture::ProgramSurroundings surroundings(install,
                                                        QString::fromLocal8Bit(qgetenv("PATH")));
        QVERIFY(ExportFixture::writeEncoderScript(install, encoder));
        const QString folder = exported() + "/Bo Ray";
        const QString mp3 = folder + "/Bo Ray-(Evening)-00-00-00.mp3";
        QVERIFY(write(mp3, "earlier export\n"));

        {
            ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                    WaveExportMode::ClientQueue, 0, 0);
            auto *done = child<QPushButton>(dialog, "button_Done");
            child<QToolButton>(dialog, "toolButton_StartExportOperation")->click();
            QTRY_VERIFY_WITH_TIMEOUT(partialBytes(folder) > 0 || done->isEnabled(), 30000);
            if (!partials(folder).isEmpty()) {
                // Mid-encoding: the export's own name still holds the earlier
                // file, and the flash dialog offers nothing unfinished.
                QCOMPARE(contentOf(mp3), QByteArray("earlier export\n"));
                QCOMPARE(FlashStorage::findMp3Files(exported()), QStringList{mp3});
            }
            // A stuck encoder is ended as the dialog goes.
            if (!encoder.contains("sleep"))
                QTRY_VERIFY_WITH_TIMEOUT(done->isEnabled(), 30000);
        }
        QCOMPARE(contentOf(mp3), finalContent);
        QVERIFY(partials(folder).isEmpty());
        QVERIFY(temporaryWavs().isEmpty());
    }

    // A killed export leaves its temporary WAV file and an unfinished
    // encoding; the next export removes both, and nothing else.
    void theNextExportRemovesWhatAKilledOneLeft()
    {
        const QString ann = exported() + "/Ann Lee/";
        const QStringList leftovers{
            ProgramFolder::filePath("temp.exporting-a1B2c3.wav"),
            ProgramFolder::filePath("temp.wav"),
            ann + ".Ann Lee-(Morning)-00-30-09.k3Qx9a.mp3.part",
            exported() + "/.Dot Kim/.-Dot Kim-(Night)-00-01-00.a1B2c3.mp3.part",
            exported() + "/Therapy Export/.(C1)-X-00-01-00.Zz9Zz9.mp3.part"};
        const QStringList kept{ann + "Ann Lee-(Morning)-00-30-09.mp3",
                               ann + "notes.part",
                               ann + ".mp3.part",
                               ann + "x.mp3.part",
                               ann + ".notes.mp3.part",
                               ann + ".Ann Lee-(Morning)-00-30-09.mp3.part",
                               ann + "Ann Lee-(Morning)-00-30-09.mp3.part",
                               ann + "temp.wav",
                               ProgramFolder::filePath("temp.exporting-Backup1.wav"),
                               ProgramFolder::filePath("my temp.wav"),
                               home->path() + "/elsewhere/.x.mp3.part"};
        for (const QString &path : leftovers + kept)
            QVERIFY(write(path, "x"));
        // A link to a folder outside: nothing is removed through it.
        QVERIFY(QFile::link(home->path() + "/elsewhere", exported() + "/Linked"));

        ExportToWaveFile dialog(therapies.at(2), "C003", "Short", "Short",
                                WaveExportMode::LibraryTherapy, 0, 0);
        exportAndWait(dialog);
        QVERIFY(QFileInfo(exported() + "/Therapy Export/(C003)-Short-00-00-00.mp3").size() > 0);
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    // Closing the dialog mid-run waits for the generator and leaves nothing.
    void destroyedWhileGenerating()
    {
        LibraryFixture::makeLibrary({therapy("C010", "Long", {{"1000", 600000}})});
        writeClients({{"Di", "Long", "All day", {"1"}}});
        {
            ExportToWaveFile dialog(clientIds.at(0), "All day", "Di Long", "All day",
                                    WaveExportMode::ClientQueue, 0, 0);
            child<QToolButton>(dialog, "toolButton_StartExportOperation")->click();
        }
        QVERIFY(temporaryWavs().isEmpty());
        QVERIFY(!QDir(exported() + "/Di Long").exists());
    }

    // Cancel in a batch only marks the batch: this client's export still
    // ends with its MP3 file, and the dialog closes by itself.
    void cancelInABatchLetsTheExportFinish()
    {
        ExportToWaveFile dialog(clientIds.at(1), "Evening", "Bo Ray", "Evening",
                                WaveExportMode::BatchClient, 3, 1);
        QCOMPARE(text(dialog, "label_BatchStatus"), QString("Exporting Sequence 2 / 3"));
        QCOMPARE(dialog.windowTitle(), QString("Batch Exporting all Client Therapies to Files"));
        QVERIFY(child<QToolButton>(dialog, "toolButton_StartExportOperation")->isHidden());
        QVERIFY(child<QPushButton>(dialog, "button_Done")->isHidden());
        QVERIFY(child<QToolButton>(dialog, "toolButton_Notify")->isHidden());
        QTimer::singleShot(0, &dialog,
                           [&] { child<QPushButton>(dialog, "button_Cancel")->click(); });
        QVERIFY(runUntilClosed(dialog));
        QVERIFY(dialog.batchCancelled);
        QCOMPARE(text(dialog, "label_BatchStatus"),
                 QString("Canceling batch export operation after this sequence completed..."));
        QVERIFY(QFileInfo(exported() + "/Bo Ray/Bo Ray-(Evening)-00-00-00.mp3").size() > 0);
    }
};

QTEST_MAIN(TestExportToWaveFile)
#include "test_exporttowavefile.moc"
