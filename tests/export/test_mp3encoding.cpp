/*
 * Checks the MP3 export stage piece by piece through Mp3Naming, EncoderCommand, ExportSettings and
 * EncoderProcess, then runs the installed encoder for real. Each test gets a fresh TempHome from
 * init and drops it in cleanup, so settings written by LibraryFixture::writeSettings and folders
 * made under the exported-therapies path do not carry over from one test to the next. Table tests
 * pair a _data function with a check of the same name. The two real encodings generate a tone with
 * wavCreatorThreadClass and encode it. One compares the decoded pitch; the other compares an
 * encoding made from open files, byte for byte, against one made by file name.
 */
#include "EncoderCommand.h"
#include "EncoderProcess.h"
#include "ExportFixture.h"
#include "ExportSettings.h"
#include "HelperPrograms.h"
#include "LibraryFixture.h"
#include "Mp3Naming.h"
#include "ProgramFolder.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "wavCreatorThreadClass.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#include <unistd.h>

namespace {

using TestFiles::contentOf;
using TestFiles::write;

// Puts a link to target in place of whatever lies at path.
bool swapInLink(const QString &target, const QString &path)
{
    // The removal must succeed first, because QFile::link refuses to replace an existing file. If
    // nothing lay at path, the short circuit returns false and no link is made.
    return QFile::remove(path) && QFile::link(target, path);
}

} // namespace

// Registering these types lets QTest columns and QFETCH carry std::optional<QString> and
// WaveExportMode values.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(WaveExportMode)

// The MP3 stage without its dialog: folder and file names, the encoder's
// command line, its progress report, and a real encoding read back.
class TestMp3Encoding : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and reset in cleanup, so each test runs in its own temporary home.
    std::unique_ptr<TempHome> home;
    QString exported() const { return ProgramFolder::exportedTherapiesPath(); }

private Q_SLOTS:
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    // Together the rows show the naming rule. Client and batch modes give "name-(therapy)-time",
    // library mode gives "(code)-name-time", and colons in the run time become dashes. Each
    // accented letter, slash, backslash, colon, question mark, dot, tab or line feed becomes one
    // dash, while letters, digits, spaces and parentheses stay.
    void fileNames_data()
    {
        QTest::addColumn<WaveExportMode>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownTherapy");
        QTest::addColumn<QString>("runTime");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("client") << WaveExportMode::ClientQueue << ""
                                << "Jane Doe"
                                << "Detox Plan"
                                << "01:23:45"
                                << "Jane Doe-(Detox Plan)-01-23-45.mp3";
        // Library mode leaves the shown therapy out: "Aloe" appears nowhere in the expected name.
        QTest::newRow("library therapy") << WaveExportMode::LibraryTherapy << "C123"
                                         << "Aloe vera"
                                         << "Aloe"
                                         << "00:45:00"
                                         << "(C123)-Aloe vera-00-45-00.mp3";
        QTest::newRow("batch like client") << WaveExportMode::BatchClient << ""
                                           << "Ann Lee"
                                           << "Morning"
                                           << "00:00:05"
                                           << "Ann Lee-(Morning)-00-00-05.mp3";
        QTest::newRow("accents and punctuation") << WaveExportMode::ClientQueue << ""
                                                 << "José Peña"
                                                 << "Plan: A/B?"
                                                 << "00:01:00"
                                                 << "Jos- Pe-a-(Plan- A-B-)-00-01-00.mp3";
        // Each of the five characters of "../.." becomes a dash inside the parentheses, and the
        // empty therapy adds nothing.
        QTest::newRow("path parts") << WaveExportMode::LibraryTherapy << "../.."
                                    << "x\\y"
                                    << ""
                                    << "00:00:01"
                                    << "(-----)-x-y-00-00-01.mp3";
        QTest::newRow("tab and line feed") << WaveExportMode::ClientQueue << ""
                                           << "Ann\tLee"
                                           << "A\nB"
                                           << "00:00:01"
                                           << "Ann-Lee-(A-B)-00-00-01.mp3";
    }
    void fileNames()
    {
        QFETCH(WaveExportMode, mode);
        QFETCH(QString, code);
        QFETCH(QString, shownName);
        QFETCH(QString, shownTherapy);
        QFETCH(QString, runTime);
        QFETCH(QString, fileName);
        // Only the two steps together are checked: dirtyName assembles the raw text for the mode,
        // and MP3NameCompiler turns that text into the file name.
        QCOMPARE(Mp3Naming::MP3NameCompiler(
                     Mp3Naming::dirtyName(mode, code, shownName, shownTherapy, runTime)),
                 fileName);
    }

    // The folder keeps the client's name as it is, unless it would leave
    // "Exported Therapies" or name another folder.
    void folders_data()
    {
        QTest::addColumn<WaveExportMode>("mode");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("folder");
        // Every library therapy shares one folder, whatever its name.
        QTest::newRow("library therapy") << WaveExportMode::LibraryTherapy << "Aloe vera"
                                         << "Therapy Export";
        QTest::newRow("client") << WaveExportMode::ClientQueue << "José Peña"
                                << "José Peña";
        QTest::newRow("batch") << WaveExportMode::BatchClient << "Ann Lee"
                               << "Ann Lee";
        // Slashes become dashes but dots stay, so "../../etc" is one folder name, not a path.
        QTest::newRow("separators") << WaveExportMode::ClientQueue << "../../etc"
                                    << "..-..-etc";
        // A name made only of dots turns each dot into an underscore, so ".." gives "__" and
        // cannot mean the parent folder.
        QTest::newRow("parent") << WaveExportMode::ClientQueue << ".."
                                << "__";
        // A blank name becomes an underscore rather than a folder named by a space.
        QTest::newRow("blank") << WaveExportMode::BatchClient << " "
                               << "_";
    }
    void folders()
    {
        QFETCH(WaveExportMode, mode);
        QFETCH(QString, displayName);
        QFETCH(QString, folder);
        // Every folder sits directly under the exported path and ends in a slash, ready for a file
        // name to be appended.
        QCOMPARE(Mp3Naming::folder(mode, displayName), exported() + "/" + folder + "/");
    }

    // An unfinished encoding: hidden, beside the export, never named *.mp3,
    // each export's its own, and left open for the encoder.
    void partialNames()
    {
        // The folder has to exist first, since newPartialFile creates its file inside it.
        const QString folder = exported() + "/Jane Doe";
        QVERIFY(QDir().mkpath(folder));
        const QString mp3 = folder + "/Jane Doe-(Detox Plan)-01-23-45.mp3";
        QFile partial;
        QFile other;
        // Two calls for the same MP3 name must both succeed, each opening its own file.
        QVERIFY(Mp3Naming::newPartialFile(mp3, partial));
        QVERIFY(Mp3Naming::newPartialFile(mp3, other));
        QVERIFY(partial.isOpen() && partial.isWritable());
        // The expected shape is the MP3's folder, a dot, the MP3 name without ".mp3", a dot, six
        // letters or digits, then ".mp3.part".
        QVERIFY(QRegularExpression("^" + QRegularExpression::escape(folder) +
                                   "/\\.Jane Doe-\\(Detox Plan\\)-01-23-45\\.[A-Za-z0-9]{6}"
                                   "\\.mp3\\.part$")
                    .match(partial.fileName())
                    .hasMatch());
        QVERIFY(other.fileName() != partial.fileName());
        // The new file is empty, and the first one still exists after the second was made, so
        // neither call removed the other's file.
        QCOMPARE(QFileInfo(partial.fileName()).size(), qint64(0));
        QVERIFY(QFileInfo::exists(other.fileName()));
        QVERIFY(Mp3Naming::isPartialName(QFileInfo(partial.fileName()).fileName()));
    }

    // Only the shape newPartialFile gives: a hidden file of someone else's
    // that merely ends in ".mp3.part" is not an unfinished encoding.
    void partialNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("partial");
        QTest::newRow("a client's export")
            << ".Jane Doe-(Detox Plan)-01-23-45.k3Qx9a.mp3.part" << true;
        QTest::newRow("a library therapy's") << ".(C1)-X-00-01-00.Zz9Zz9.mp3.part" << true;
        // A dash right after the leading dot is still a name an export could have.
        QTest::newRow("a hidden client's") << ".-Dot Kim-(Night)-00-01-00.a1B2c3.mp3.part" << true;
        QTest::newRow("a user's hidden notes") << ".notes.mp3.part" << false;
        QTest::newRow("without the six characters")
            << ".Jane Doe-(Detox Plan)-01-23-45.mp3.part" << false;
        QTest::newRow("five characters") << ".Jane Doe-(Plan)-00-00-01.k3Qx9.mp3.part" << false;
        QTest::newRow("seven characters") << ".Jane Doe-(Plan)-00-00-01.k3Qx9ab.mp3.part" << false;
        QTest::newRow("a sign among the six")
            << ".Jane Doe-(Plan)-00-00-01.k3Q-9a.mp3.part" << false;
        // The part before the six characters must be a name an export could give: a dot or an
        // exclamation mark in it, or an empty part, rules the file out.
        QTest::newRow("a dot in the name") << ".my.notes.k3Qx9a.mp3.part" << false;
        QTest::newRow("a name no export has") << ".notes!.k3Qx9a.mp3.part" << false;
        QTest::newRow("nothing before the six") << "..k3Qx9a.mp3.part" << false;
        QTest::newRow("not hidden") << "Jane Doe-(Plan)-00-00-01.k3Qx9a.mp3.part" << false;
        QTest::newRow("a finished export") << "Jane Doe-(Detox Plan)-01-23-45.mp3" << false;
        QTest::newRow("another .part file") << "notes.part" << false;
        QTest::newRow(".mp3.part alone") << ".mp3.part" << false;
        QTest::newRow("a hidden MP3 file") << ".x.mp3" << false;
        // The name must end exactly in ".mp3.part"; anything appended after it fails the rule.
        QTest::newRow("something after it")
            << ".Jane Doe-(Plan)-00-00-01.k3Qx9a.mp3.part.bak" << false;
    }
    void partialNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, partial);
        QCOMPARE(Mp3Naming::isPartialName(name), partial);
    }

    void encoderArguments_data()
    {
        // Each settings row is a list of key=value lines for LibraryFixture::writeSettings; the
        // options are what must appear between the progress option and the fixed tail.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("options");
        // EncoderMode 1 gives -f and 0 gives -h, and the bit rate follows -b.
        QTest::newRow("defaults") << QStringList{"EncoderMode=1", "EncoderKBPS=256"}
                                  << QStringList{"-f", "-b", "256"};
        QTest::newRow("better encoding")
            << QStringList{"EncoderMode=0", "EncoderKBPS=128"} << QStringList{"-h", "-b", "128"};
        // A value that is missing or cannot be read is its default (mode 1, 256 kbps).
        QTest::newRow("mode not a number")
            << QStringList{"EncoderMode=x", "EncoderKBPS=320"} << QStringList{"-f", "-b", "320"};
        QTest::newRow("no bit rate")
            << QStringList{"EncoderMode=1"} << QStringList{"-f", "-b", "256"};
        QTest::newRow("bit rate not a number")
            << QStringList{"EncoderMode=1", "EncoderKBPS=fast"} << QStringList{"-f", "-b", "256"};
        // With no settings file at all there is no mode flag, unlike a file whose EncoderMode is
        // unreadable, which still gives -f.
        QTest::newRow("no settings file") << QStringList() << QStringList{"-b", "256"};
    }
    void encoderArguments()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, options);
        // Skipping the write for the empty row leaves the fresh home without a settings file,
        // which that row needs.
        if (!settings.isEmpty())
            LibraryFixture::writeSettings(settings);
        // Everything but the mode flag and bit rate is fixed, and the two paths come last, input
        // before output. --disptime 1 asks the encoder for a progress line every second, which
        // parseProgress reads.
        const QStringList expected = QStringList{"--disptime", "1"} + options +
                                     QStringList{"-V", "0", "-k", "-q", "0", "/in.wav", "/out.mp3"};
        QCOMPARE(EncoderCommand::arguments(ExportSettings::read(), "/in.wav", "/out.mp3"),
                 expected);
    }

    void modeLabels_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("label");
        QTest::newRow("fast") << QStringList{"EncoderMode=1", "EncoderKBPS=256"}
                              << "Fast @ 256 kbps";
        QTest::newRow("best") << QStringList{"EncoderMode=0", "EncoderKBPS=192"}
                              << "Best @ 192 kbps";
        // A missing bit rate shows as the default 256, matching what arguments passes to the
        // encoder.
        QTest::newRow("no bit rate") << QStringList{"EncoderMode=1"} << "Fast @ 256 kbps";
    }
    void modeLabels()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, label);
        LibraryFixture::writeSettings(settings);
        QCOMPARE(ExportSettings::read().modeLabel(), label);
    }

    void progressReport_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("maximum");
        QTest::addColumn<std::optional<QString>>("elapsed");
        QTest::addColumn<std::optional<QString>>("total");
        const std::optional<QString> none;
        // In the whole line, the counts are the numbers around the first slash, and elapsed and
        // total are the first pair of times after the first bar.
        QTest::newRow("whole line")
            << QByteArray(
                   "\r  1234/5678 (22%)|    0:01/    0:05|    0:01/    0:05|   8.7x|    0:04 \n")
            << std::optional<QString>("1234") << std::optional<QString>("5678")
            << std::optional<QString>("0:01") << std::optional<QString>("0:05");
        QTest::newRow("one-digit percent")
            << QByteArray("\r     9/116    (  8%)|    0:00/    0:00|")
            << std::optional<QString>("9") << std::optional<QString>("116") << none << none;
        // Counts must follow a line break. With none, nothing is reported. In "header\r\n" it is
        // the empty piece between the carriage return and the line feed that is read, so the
        // counts after it are ignored.
        QTest::newRow("no line break")
            << QByteArray("1234/5678 (22%)| 0:01/ 0:05|") << none << none << none << none;
        QTest::newRow("empty second piece")
            << QByteArray("header\r\n1/2 (1%)| 0:01/ 0:02|") << none << none << none << none;
        // Header lines with no counts in them give no fields at all.
        QTest::newRow("header text")
            << QByteArray("LAME 3.100\nEncoding t.wav to k.mp3\n") << none << none << none << none;
        QTest::newRow("no elapsed part")
            << QByteArray("\n10/20 (50%)|") << std::optional<QString>("10")
            << std::optional<QString>("20") << none << none;
        // An elapsed time is reported once it ends in a slash, even before any total follows.
        QTest::newRow("elapsed without total")
            << QByteArray("\n10/20 (50%)| 0:03/") << std::optional<QString>("10")
            << std::optional<QString>("20") << std::optional<QString>("0:03") << none;
        // The explicit length keeps the bytes after the embedded NUL in the array, so the row
        // shows the parser stopping there rather than the literal.
        QTest::newRow("text after a NUL is ignored")
            << QByteArray("\n10/20 (50%)|\0 0:03/ 0:09|", 27) << std::optional<QString>("10")
            << std::optional<QString>("20") << none << none;
    }
    void progressReport()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, maximum);
        QFETCH(std::optional<QString>, elapsed);
        QFETCH(std::optional<QString>, total);
        // Each field is an optional string compared whole, so a wrong value fails and so does a
        // value where none is expected.
        const EncoderCommand::Progress progress = EncoderCommand::parseProgress(chunk);
        QCOMPARE(progress.current, current);
        QCOMPARE(progress.maximum, maximum);
        QCOMPARE(progress.elapsed, elapsed);
        QCOMPARE(progress.total, total);
    }

    // Debian's lame takes the command line as built and makes an MP3 that
    // decodes to the tone that went in.
    void realEncodingKeepsThePitch()
    {
        const QString encoder = HelperPrograms::locateMp3Encoder();
        // A missing encoder fails the test rather than skipping it.
        QVERIFY2(!encoder.isEmpty(), "lame is not installed (scripts/install-deps.sh)");
        // Written before the tone is made, so the generator and ExportSettings both read a 44100
        // Hz rate.
        LibraryFixture::writeSettings({"EncoderMode=1", "EncoderKBPS=256", "SampleRate=44100"});
        const QString wav = home->programFolder() + "/temp.wav";
        const QString mp3 = home->programFolder() + "/tone.mp3";
        wavCreatorThreadClass generator;
        // A step is "frequency:milliseconds": two seconds of 440 Hz is 88200 frames at 44100 Hz.
        generator.DoWork(wav, {"440:2000"});
        QCOMPARE(generator.lastOutcome(), wavCreatorThreadClass::Outcome::Written);

        QProcess lame;
        lame.start(encoder, EncoderCommand::arguments(ExportSettings::read(), wav, mp3));
        // Waits up to 60 seconds; false means the encoder did not finish within that time.
        QVERIFY(lame.waitForFinished(60000));
        QCOMPARE(lame.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lame.exitCode(), 0);

        const ExportFixture::Wav decoded = ExportFixture::decodeMp3(mp3);
        QVERIFY(decoded.read);
        QCOMPARE(decoded.sampleRate, 44100u);
        // The decoded length may differ from 88200 frames by fewer than 2000, which allows for
        // extra or missing frames at the ends of decoded MP3 audio.
        QVERIFY(std::abs(decoded.left.size() - 88200) < 2000);
        const double measured = ExportFixture::pitch(decoded.left, 44100);
        // The tolerance is 0.05 %: 440 × 5e-4 = 0.22 Hz, so the pitch must fall between 439.78 and
        // 440.22 Hz.
        QVERIFY2(std::abs(measured - 440) < 440 * 5e-4,
                 qPrintable(QString("measured %1 Hz").arg(measured, 0, 'f', 3)));
    }

    // The encoder is handed the WAV file the generator wrote and the file
    // made for the MP3 file, both open: links put at both their names before
    // it starts are neither read nor written. What it makes is byte for byte
    // what it makes of the WAV file by name, the header a VBR file's length
    // and seeking depend on included, and it reports its progress as the
    // export dialog reads it.
    void theEncoderReadsAndWritesTheOpenFiles()
    {
        const QString encoder = HelperPrograms::locateMp3Encoder();
        QVERIFY2(!encoder.isEmpty(), "lame is not installed (scripts/install-deps.sh)");
        LibraryFixture::writeSettings({"EncoderMode=1", "EncoderKBPS=256", "SampleRate=44100"});
        const ExportSettings settings = ExportSettings::read();
        const QString folder = home->programFolder();
        const QString wav = folder + "/temp.exporting-a1B2c3.wav";
        wavCreatorThreadClass generator;
        generator.DoWork(wav, {"440:2000"});
        QCOMPARE(generator.lastOutcome(), wavCreatorThreadClass::Outcome::Written);
        // takeWrittenFile hands over the still-open WAV file once, and the second call must return
        // nothing.
        const std::unique_ptr<QFile> wavFile = generator.takeWrittenFile();
        QVERIFY(wavFile && wavFile->isOpen());
        QVERIFY(!generator.takeWrittenFile());

        QProcess byName;
        // The reference reads the WAV file by name while the name still leads to the generated
        // tone, before a link replaces it.
        byName.start(encoder, EncoderCommand::arguments(settings, wav, folder + "/reference.mp3"));
        QVERIFY(byName.waitForFinished(60000));
        QCOMPARE(byName.exitCode(), 0);
        const QByteArray reference = contentOf(folder + "/reference.mp3");
        // More than 1000 bytes shows the reference holds encoded audio and not only a header.
        QVERIFY(reference.size() > 1000);

        QVERIFY(QDir().mkpath(exported() + "/Jane Doe"));
        QFile partial;
        QVERIFY(Mp3Naming::newPartialFile(exported() + "/Jane Doe/Jane Doe-(Plan)-00-00-02.mp3",
                                          partial));
        // A second name to read the encoding back by once its own is gone.
        const QString kept = folder + "/kept.mp3";
        // A hard link gives the partial file's contents a second name. Once swapInLink removes the
        // partial name, the encoder's output can still be read through kept.
        QVERIFY(::link(QFile::encodeName(partial.fileName()).constData(),
                       QFile::encodeName(kept).constData()) == 0);
        // Someone else's sound and someone's notes at the two names.
        const QString otherSound = home->path() + "/other.wav";
        wavCreatorThreadClass other;
        // 300 ms of 1000 Hz, so anything encoded from it could not match the 440 Hz reference.
        other.DoWork(otherSound, {"1000:300"});
        const QByteArray otherContent = contentOf(otherSound);
        const QString notes = home->path() + "/notes.txt";
        QVERIFY(write(notes, "someone's notes"));
        // After these swaps, both names lead to other files; only the already open handles still
        // reach the tone and the partial file.
        QVERIFY(swapInLink(otherSound, wav));
        QVERIFY(swapInLink(notes, partial.fileName()));

        // EncoderProcess gives the encoder its standard input and output as file names, so the
        // encoder never opens either path itself.
        EncoderProcess process(*wavFile, partial);
        QCOMPARE(process.inputName(), QString("/dev/fd/0"));
        QCOMPARE(process.outputName(), QString("/dev/fd/1"));
        process.start(
            encoder, EncoderCommand::arguments(settings, process.inputName(), process.outputName()),
            QIODevice::ReadOnly);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        // Both linked files are unchanged, so nothing was read or written through the names.
        QCOMPARE(contentOf(notes), QByteArray("someone's notes"));
        QCOMPARE(contentOf(otherSound), otherContent);
        // Read through the open handle, which still reaches the encoder's output after its name
        // was taken.
        QCOMPARE(partial.size(), qint64(reference.size()));
        QVERIFY(contentOf(kept) == reference);
        const QByteArray report = process.readAllStandardError();
        // The pattern is the count-and-percent part of the progress line parseProgress reads; on
        // failure the whole report is printed.
        QVERIFY2(QRegularExpression("\\d+/\\d+ +\\( *\\d+%\\)\\|")
                     .match(QString::fromUtf8(report))
                     .hasMatch(),
                 report.constData());
    }
};

QTEST_GUILESS_MAIN(TestMp3Encoding)
#include "test_mp3encoding.moc"
