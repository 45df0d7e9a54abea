#pragma once

#include <QFile>
#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// The tone generator of the export: renders a step list ("frequency:ms"
// entries) into a stereo 16-bit PCM WAV file with the core's tone rule at the
// export level (±29000 on both sides), in bounded chunks so that neither a
// step nor the file is ever held whole in memory.
//
// A run started with start() goes as a task on the global thread pool; the
// object itself belongs to the GUI thread, so its signals reach the dialog
// queued. StopWork, on the GUI thread, clears the running flag: the run stops
// before its next chunk, closes a valid, shorter file and reports as usual.
class wavCreatorThreadClass : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Written,     // every step is in the file
        Stopped,     // StopWork ended the run; the file is valid and shorter
        NotOpened,   // the file could not be created; nothing was written
        WriteFailed, // a write failed; the file was removed
        TooLarge     // the file would pass 4 GiB (its sizes would wrap); not written
    };

    static constexpr int Channels = 2;
    static constexpr int BitsPerSample = 16;
    static constexpr int DefaultSampleRate = 44100;

    explicit wavCreatorThreadClass(QObject *parent = nullptr);
    ~wavCreatorThreadClass() override;

    int sampleRate() const { return rate.load(); }
    // How the latest run ended; set before WavFinishedCreate is emitted.
    Outcome lastOutcome() const { return outcome.load(); }
    // The bytes of samples the latest run wrote (0: the file holds its
    // header alone); set before WavFinishedCreate is emitted.
    qint64 lastSampleBytes() const { return sampleBytes.load(); }
    // The file of the latest run when it wrote every step (Written): still
    // open, for reading and writing, at its start, so that whatever reads it
    // next reads this very file, not whatever has been put at its name since.
    // Null after any other outcome and once taken; a file nobody took is
    // closed when the next run starts.
    std::unique_ptr<QFile> takeWrittenFile();

    // The size in bytes of the file the step list gives at this rate,
    // saturated far above the 4 GiB limit.
    static qint64 plannedFileSize(const QStringList &payload, int sampleRate);
    // "Processing Frequency: 727.5 Hz"
    static QString progressText(float frequency);

    // Starts a run as a task on the global thread pool. The running flag is
    // set here, before the task begins, so a StopWork that comes before the
    // task has started still stops it.
    QFuture<void> start(const QString &Filename, const QStringList &Payload);

signals:
    // Once at the end of every run, after the file was closed.
    void WavFinishedCreate();
    // Once per step before its samples are written; Stepping counts from 1.
    void WorkProgress(QString CurrentFrequency, int Stepping);

public slots:
    // One run on the calling thread: sets the running flag, reads the rate,
    // writes the file and reports.
    void DoWork(QString Filename, QStringList Payload);
    void StopWork();
    // Takes SampleRate from Settings.ini when the file exists (a text that is
    // no rate it can hold reads as the default); otherwise the rate stays.
    void readSettings();

private:
    void run(const QString &fileName, const QStringList &payload);
    Outcome render(const QString &fileName, const QStringList &payload, int sampleRate);

    std::atomic_bool running{true};
    std::atomic_int rate{DefaultSampleRate};
    std::atomic<Outcome> outcome{Outcome::Written};
    std::atomic<qint64> sampleBytes{0};
    QMutex writtenLock;
    std::unique_ptr<QFile> writtenFile;
};
