/*
 * Checks wavCreatorThreadClass: the WAV header as soxi and ExportFixture::readWav read it, the
 * pitch and level of the samples, the size each list of steps gives, and each outcome lastOutcome
 * reports. Steps are "frequency:milliseconds" strings. DoWork runs them on the calling thread, and
 * start runs them on another thread when a stop has to land mid-step. Each test gets a fresh
 * TempHome from init, and the SampleRate setting written through LibraryFixture::writeSettings
 * decides the rate, 44100 Hz when it is absent or unreadable. The tests that count signals expect
 * WorkProgress once per step reached and WavFinishedCreate once per run.
 */
#include "ExportFixture.h"
#include "FatVolume.h"
#include "LibraryFixture.h"
#include "TempHome.h"
#include "ToneRule.h"
#include "WavPcmFile.h"
#include "wavCreatorThreadClass.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include <unistd.h>

using Outcome = wavCreatorThreadClass::Outcome;

namespace {

// Runs the generator on the test's thread, so its signals arrive directly.
Outcome generate(wavCreatorThreadClass &generator, const QString &path, const QStringList &steps)
{
    generator.DoWork(path, steps);
    // DoWork returns only when the run has ended, so lastOutcome describes this run.
    return generator.lastOutcome();
}

} // namespace

// The WAV writer and the tone generator: the file as other programs read it,
// the pitch of what it holds, and every way a run can end.
class TestWavCreator : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> home;
    // Every test writes to the same name inside its own fresh program folder.
    QString path() const { return home->programFolder() + "/temp.wav"; }

private Q_SLOTS:
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    void headerAsSoxReadsIt_data()
    {
        // rate is the raw SampleRate text written to the settings, and expectedRate is what the
        // header must hold.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<quint32>("expectedRate");
        QTest::newRow("default rate") << "44100" << 44100u;
        QTest::newRow("48000 from Settings.ini") << "48000" << 48000u;
    }
    void headerAsSoxReadsIt()
    {
        QFETCH(QString, rate);
        QFETCH(quint32, expectedRate);
        LibraryFixture::writeSettings({"SampleRate=" + rate});
        wavCreatorThreadClass generator;
        QCOMPARE(generate(generator, path(), {"1000:1000"}), Outcome::Written);

        // One second of 1000 Hz: 1000 whole cycles of rate / 1000 frames.
        const qint64 frames = expectedRate;
        // soxi reports the type with -t, rate with -r, channels with -c, bits with -b, encoding
        // with -e and samples per channel with -s.
        QCOMPARE(ExportFixture::soxi("-t", path()), QString("wav"));
        QCOMPARE(ExportFixture::soxi("-r", path()), QString::number(expectedRate));
        QCOMPARE(ExportFixture::soxi("-c", path()), QString("2"));
        QCOMPARE(ExportFixture::soxi("-b", path()), QString("16"));
        QCOMPARE(ExportFixture::soxi("-e", path()), QString("Signed Integer PCM"));
        QCOMPARE(ExportFixture::soxi("-s", path()), QString::number(frames));

        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        // Two 16-bit channels make four bytes per frame after the 44-byte header: one second at
        // 44100 Hz gives 44 + 176400 = 176444 bytes.
        QCOMPARE(wav.fileSize, 44 + 4 * frames);
        QCOMPARE(wav.riff, QByteArray("RIFF"));
        QCOMPARE(wav.wave, QByteArray("WAVE"));
        QCOMPARE(wav.fmt, QByteArray("fmt "));
        QCOMPARE(wav.data, QByteArray("data"));
        // The RIFF size counts everything after its 8-byte tag and field, and the data size counts
        // everything after the header.
        QCOMPARE(wav.riffSize, quint32(wav.fileSize - 8));
        QCOMPARE(wav.dataSize, quint32(wav.fileSize - 44));
        QCOMPARE(wav.formatSize, 16u);
        QCOMPARE(wav.audioFormat, quint16(1));
        // Byte rate is rate × 4, so 48000 Hz gives 192000, and each frame is 4 bytes.
        QCOMPARE(wav.byteRate, expectedRate * 4);
        QCOMPARE(wav.blockAlign, quint16(4));
        QCOMPARE(wav.bitsPerSample, quint16(16));
    }

    void rateWithoutSettingsIs44100()
    {
        wavCreatorThreadClass generator;
        QCOMPARE(generate(generator, path(), {"440:100"}), Outcome::Written);
        // No settings file exists in this fresh home, so the default rate applies.
        QCOMPARE(ExportFixture::readWav(path()).sampleRate, 44100u);
    }

    // Whatever the waveform, the file plays the asked frequency on both sides
    // at the export level.
    void pitchLevelAndSides_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<int>("milliseconds");
        // Four seconds of 7.83 Hz holds about 31 cycles.
        QTest::newRow("7.83 Hz") << "7.83" << 4000;
        QTest::newRow("440 Hz") << "440" << 2000;
        QTest::newRow("1000 Hz") << "1000" << 2000;
        QTest::newRow("10000 Hz") << "10000" << 2000;
        // 20000 Hz is still below 22050 Hz, half of 44100 and the highest a 44100 Hz file can
        // hold.
        QTest::newRow("20000 Hz") << "20000" << 2000;
    }
    void pitchLevelAndSides()
    {
        QFETCH(QString, frequency);
        QFETCH(int, milliseconds);
        wavCreatorThreadClass generator;
        QCOMPARE(generate(generator, path(), {frequency + ":" + QString::number(milliseconds)}),
                 Outcome::Written);
        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        QVERIFY(wav.read);
        // At least the asked length: 2000 ms at 44100 Hz is 88200 frames.
        QVERIFY(wav.left.size() >= 44100 * milliseconds / 1000);

        const double expected = frequency.toDouble();
        const double measured = ExportFixture::pitch(wav.left, 44100);
        // The tolerance is 0.01 %, so 440 Hz must measure within 0.044 Hz.
        QVERIFY2(std::abs(measured - expected) <= expected * 1e-4,
                 qPrintable(QString("measured %1 Hz").arg(measured, 0, 'f', 4)));
        // Both channels carry identical samples.
        QCOMPARE(wav.left, wav.right);

        int peak = 0;
        for (qint16 sample : wav.left)
            peak = qMax(peak, std::abs(int(sample)));
        // The crest of the wave is the export level; the samples land on it
        // or, where they fall beside the crest, within 0.1 % of it.
        QVERIFY2(peak <= ToneRule::ExportPeak, qPrintable(QString::number(peak)));
        // The allowed shortfall is ExportPeak / 1000, taken in integer division.
        QVERIFY2(peak >= ToneRule::ExportPeak - ToneRule::ExportPeak / 1000,
                 qPrintable(QString::number(peak)));
    }

    void emptyListGivesTheHeaderAlone()
    {
        wavCreatorThreadClass generator;
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        QSignalSpy finished(&generator, &wavCreatorThreadClass::WavFinishedCreate);
        QCOMPARE(generate(generator, path(), {}), Outcome::Written);
        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        // With no steps, the file is the 44-byte header alone, with data size 0 and RIFF size 44 −
        // 8 = 36.
        QCOMPARE(wav.fileSize, qint64(44));
        QCOMPARE(wav.riffSize, 36u);
        QCOMPARE(wav.dataSize, 0u);
        QCOMPARE(generator.lastSampleBytes(), qint64(0));
        // No steps means no WorkProgress, yet WavFinishedCreate still fires once.
        QCOMPARE(progress.count(), 0);
        QCOMPARE(finished.count(), 1);
    }

    void progressNamesEachStepInOrder()
    {
        wavCreatorThreadClass generator;
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        // Every step is announced, even 0 Hz, which adds no samples in the next test. The
        // frequency is printed in short form, so 1000000 shows as 1e+06.
        generate(generator, path(), {"727.5:60", "10000:60", "1000000:60", "0:60"});
        QCOMPARE(progress.count(), 4);
        const QStringList texts{"Processing Frequency: 727.5 Hz", "Processing Frequency: 10000 Hz",
                                "Processing Frequency: 1e+06 Hz", "Processing Frequency: 0 Hz"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(progress.at(i).at(0).toString(), texts.at(i));
            // The second argument is the step's number, counted from 1.
            QCOMPARE(progress.at(i).at(1).toInt(), i + 1);
        }
    }

    // The file is the steps' bytes one after another: what the tone rule
    // gives for each, nothing for a step that cannot sound.
    void fileHoldsEveryStepAndNothingForSilentOnes()
    {
        // "0", "-5", "nan", "inf" and "abc" add no bytes, while "1000:0" is raised to 50 ms; every
        // step is still announced.
        const QStringList steps{"440:100",  "0:1000", "-5:1000", "nan:1000",
                                "inf:1000", "1000:0", "abc",     "250:30"};
        wavCreatorThreadClass generator;
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        QCOMPARE(generate(generator, path(), steps), Outcome::Written);
        QCOMPARE(progress.count(), steps.size());
        const qint64 expected =
            44 + ToneRule(440, 100, 44100, BothSides).byteCount() +
            ToneRule(1000, 50, 44100, BothSides).byteCount() + // below 50 ms lasts 50 ms
            ToneRule(250, 50, 44100, BothSides).byteCount();
        QCOMPARE(QFileInfo(path()).size(), expected);
        QCOMPARE(generator.lastSampleBytes(), expected - 44);
        // plannedFileSize predicts the same total from the steps alone, writing nothing.
        QCOMPARE(wavCreatorThreadClass::plannedFileSize(steps, 44100), expected);
    }

    // A rate that cannot be read is the default rate, never a silent file.
    void rateThatIsNoNumberExportsAtTheDefaultRate()
    {
        LibraryFixture::writeSettings({"SampleRate=fast"});
        wavCreatorThreadClass generator;
        QCOMPARE(generate(generator, path(), {"1000:1000"}), Outcome::Written);
        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        // The file is sized for 44100 Hz, so the unreadable rate did not yield zero samples.
        QCOMPARE(wav.fileSize, 44 + ToneRule(1000, 1000, 44100, BothSides).byteCount());
        QCOMPARE(wav.sampleRate, 44100u);
        QCOMPARE(wav.byteRate, 44100u * 4);
    }

    void stopAtTheSecondStepKeepsTheFirst()
    {
        wavCreatorThreadClass generator;
        // The handler stops the run when step 2 is announced, so step 2 adds no samples and step 3
        // never starts.
        connect(&generator, &wavCreatorThreadClass::WorkProgress, &generator,
                [&generator](const QString &, int step) {
                    if (step == 2)
                        generator.StopWork();
                });
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        QSignalSpy finished(&generator, &wavCreatorThreadClass::WavFinishedCreate);
        generator.DoWork(path(), {"1000:100", "2000:100", "3000:100"});
        QCOMPARE(generator.lastOutcome(), Outcome::Stopped);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(finished.count(), 1);
        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        QCOMPARE(wav.fileSize, 44 + ToneRule(1000, 100, 44100, BothSides).byteCount());
        // The header is rewritten to the shorter length that was actually written.
        QCOMPARE(wav.dataSize, quint32(wav.fileSize - 44));
        QCOMPARE(wav.riffSize, quint32(wav.fileSize - 8));
    }

    // A stop in the middle of a long step ends the file on a whole frame,
    // labelled with the size it has.
    void stopMidStepLeavesAValidShorterFile()
    {
        wavCreatorThreadClass generator;
        QSignalSpy finished(&generator, &wavCreatorThreadClass::WavFinishedCreate);
        const QStringList steps{"1000:600000"};
        // start runs the work on another thread and returns a future, so StopWork can arrive while
        // the ten-minute step is being written.
        QFuture<void> task = generator.start(path(), steps);
        generator.StopWork();
        task.waitForFinished();
        // QTRY_COMPARE keeps processing events until the count is 1 or it times out.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(generator.lastOutcome(), Outcome::Stopped);
        const ExportFixture::Wav wav = ExportFixture::readWav(path());
        QVERIFY(wav.fileSize < wavCreatorThreadClass::plannedFileSize(steps, 44100));
        QCOMPARE(wav.dataSize, quint32(wav.fileSize - 44));
        QCOMPARE(wav.riffSize, quint32(wav.fileSize - 8));
        // A whole frame is four bytes, so the data size is a multiple of 4 and soxi counts
        // dataSize / 4 samples.
        QCOMPARE(wav.dataSize % 4, 0u);
        QCOMPARE(ExportFixture::soxi("-s", path()), QString::number(wav.dataSize / 4));
    }

    // The file is made anew: a link left at its name, or an earlier file
    // linked from elsewhere, is never written into.
    void neverWritesThroughALink_data()
    {
        QTest::addColumn<QString>("link"); // "symbolic", "hard", "dangling"
        QTest::newRow("a link to another file") << "symbolic";
        QTest::newRow("a second name of another file") << "hard";
        QTest::newRow("a link that points nowhere") << "dangling";
    }
    void neverWritesThroughALink()
    {
        QFETCH(QString, link);
        const QString other = home->path() + "/notes.txt";
        // In the dangling case, notes.txt is never created, so the link points nowhere.
        if (link != "dangling") {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone's notes");
        }
        // A hard link makes temp.wav a second name for the notes' contents; the other two cases
        // make a symbolic link.
        if (link == "hard")
            QVERIFY(::link(QFile::encodeName(other).constData(),
                           QFile::encodeName(path()).constData()) == 0);
        else
            QVERIFY(QFile::link(other, path()));

        wavCreatorThreadClass generator;
        QCOMPARE(generate(generator, path(), {"1000:100"}), Outcome::Written);
        if (link == "dangling") {
            // The generator must not create the file a dangling link points to.
            QVERIFY(!QFileInfo::exists(other));
        } else {
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("someone's notes"));
        }
        // The name now holds a regular file of its own, sized for the one step.
        QVERIFY(!QFileInfo(path()).isSymLink());
        QCOMPARE(ExportFixture::readWav(path()).fileSize,
                 44 + ToneRule(1000, 100, 44100, BothSides).byteCount());
    }

    void fileThatCannotBeOpenedStillReportsEveryStep()
    {
        // A plain file named "file" makes any path beneath it impossible to open.
        QFile blocker(home->path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString underAFile = home->path() + "/file/temp.wav";
        wavCreatorThreadClass generator;
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        QSignalSpy finished(&generator, &wavCreatorThreadClass::WavFinishedCreate);
        // Both steps are still announced though nothing can be written, and the run ends with
        // NotOpened.
        QCOMPARE(generate(generator, underAFile, {"440:100", "880:100"}), Outcome::NotOpened);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!QFileInfo::exists(underAFile));
    }

    // Sizes past the header's 32-bit fields are refused before anything is
    // written, and an earlier file of that name does not stay to be encoded.
    void fileOverFourGigabytesIsRefused()
    {
        QFile earlier(path());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        const QStringList steps{"1000:100000000"};
        // 100000000 ms is about 27.8 hours, well past the limit.
        QVERIFY(wavCreatorThreadClass::plannedFileSize(steps, 44100) > WavPcmFile::MaxFileSize);
        wavCreatorThreadClass generator;
        QSignalSpy progress(&generator, &wavCreatorThreadClass::WorkProgress);
        QCOMPARE(generate(generator, path(), steps), Outcome::TooLarge);
        // The refusal comes before the first step: no progress is reported, and the earlier file
        // is removed.
        QCOMPARE(progress.count(), 0);
        QVERIFY(!QFileInfo::exists(path()));
        // The limit is the RIFF size field: 6 h 45 min at 44100 Hz still fit.
        QVERIFY(wavCreatorThreadClass::plannedFileSize({"1000:24347000"}, 44100) <=
                WavPcmFile::MaxFileSize);
        // The two durations, one second apart, straddle the limit.
        QVERIFY(wavCreatorThreadClass::plannedFileSize({"1000:24348000"}, 44100) >
                WavPcmFile::MaxFileSize);
    }

    void writeThatFailsLeavesNoFile()
    {
        // Skipped, with the reason unavailable gives, wherever no FAT volume can be made.
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(1);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        const QString onDrive = drive.root() + "/temp.wav";
        wavCreatorThreadClass generator;
        // Ten seconds need 1.7 MB; the volume holds less than 1 MB.
        QCOMPARE(generate(generator, onDrive, {"1000:10000"}), Outcome::WriteFailed);
        // A failed write removes the partial file rather than leaving it to be encoded.
        QVERIFY(!QFileInfo::exists(onDrive));
    }
};

QTEST_GUILESS_MAIN(TestWavCreator)
#include "test_wavcreator.moc"
