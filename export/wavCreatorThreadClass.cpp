/*
 * Renders a step list into a PCM WAV file on a pool thread or on the caller's thread. start() and
 * DoWork() both discard any untaken file and set the running flag, then call run(). run() reads
 * the rate, renders, stores the outcome and signals. StopWork() clears the atomic running flag,
 * which render() checks between steps and chunks. A fully written file is kept open under
 * writtenLock until takeWrittenFile() hands it on.
 */
#include "wavCreatorThreadClass.h"

#include "SequenceEntry.h"
#include "SettingsFile.h"
#include "TimeText.h"
#include "ToneRule.h"
#include "WavPcmFile.h"

#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent>

#include <vector>

namespace {

// A chunk of samples: small enough to stay in the cache and to stop quickly,
// large enough that each write costs little. A whole number of frames, so a
// stopped run always ends on a frame.
constexpr qint64 ChunkBytes = 512 * 1024;
// Checked at compile time, so a ChunkBytes change that splits a frame fails to build.
static_assert(ChunkBytes % ToneRule::BytesPerFrame == 0, "chunks hold whole frames");

ToneRule exportTone(const SequenceEntry &step, int sampleRate)
{
    // The size estimate and the render both build their tones here, so the planned size matches
    // what is written.
    return ToneRule(step.frequency, step.runTime, sampleRate, BothSides, ToneRule::ExportPeak);
}

} // namespace

wavCreatorThreadClass::wavCreatorThreadClass(QObject *parent) : QObject(parent) {}

wavCreatorThreadClass::~wavCreatorThreadClass() = default;

qint64 wavCreatorThreadClass::plannedFileSize(const QStringList &payload, int sampleRate)
{
    qint64 size = WavPcmFile::HeaderSize;
    for (const QString &entry : payload)
        size = saturatingAdd(size, exportTone(SequenceEntry::parse(entry), sampleRate).byteCount());
    return size;
}

QString wavCreatorThreadClass::progressText(float frequency)
{
    return QStringLiteral("Processing Frequency: ") + SequenceEntry::frequencyText(frequency);
}

void wavCreatorThreadClass::StopWork()
{
    running = false;
}

void wavCreatorThreadClass::readSettings()
{
    if (!SettingsFile::exists())
        return;
    const auto ini = SettingsFile::open();
    rate = SettingsFile::whole(*ini, SettingsKey::SampleRate);
}

QFuture<void> wavCreatorThreadClass::start(const QString &Filename, const QStringList &Payload)
{
    // Destroying a file nobody took closes it before the new run can reuse its name.
    takeWrittenFile().reset();
    running = true;
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [this, Filename, Payload] { run(Filename, Payload); });
}

void wavCreatorThreadClass::DoWork(QString Filename, QStringList Payload)
{
    takeWrittenFile().reset();
    running = true;
    run(Filename, Payload);
}

std::unique_ptr<QFile> wavCreatorThreadClass::takeWrittenFile()
{
    QMutexLocker locker(&writtenLock);
    // Moving out leaves writtenFile null, so a second call returns null.
    return std::move(writtenFile);
}

void wavCreatorThreadClass::run(const QString &fileName, const QStringList &payload)
{
    readSettings();
    // The rate is read after readSettings(), so a Settings.ini change takes effect on the next
    // run.
    outcome = render(fileName, payload, rate.load());
    emit WavFinishedCreate();
}

wavCreatorThreadClass::Outcome
wavCreatorThreadClass::render(const QString &fileName, const QStringList &payload, int sampleRate)
{
    // Refused before anything is written: the header could not state the size,
    // and an earlier file of that name must not pass for this one.
    if (plannedFileSize(payload, sampleRate) > WavPcmFile::MaxFileSize) {
        // The old file at this name is removed, so no stale file passes for this export.
        QFile::remove(fileName);
        return Outcome::TooLarge;
    }

    sampleBytes = 0;
    auto file = std::make_unique<WavPcmFile>(fileName, Channels, sampleRate, BitsPerSample);
    const bool opened = file->open();
    bool written = opened;
    bool stopped = false;
    std::vector<char> chunk;
    int step = 0;
    for (const QString &entry : payload) {
        // Once stopped, the rest of the list is passed over without progress signals.
        if (!running) {
            stopped = true;
            continue;
        }
        const SequenceEntry parsed = SequenceEntry::parse(entry);
        emit WorkProgress(progressText(parsed.frequency), ++step);
        // After a failed write, progress is still reported for each step but nothing more is
        // rendered.
        if (!written)
            continue;
        const ToneRule tone = exportTone(parsed, sampleRate);
        // The buffer is allocated once, on the first step with samples, and reused for every later
        // step.
        if (chunk.empty() && tone.byteCount() > 0)
            chunk.resize(size_t(ChunkBytes));
        for (qint64 at = 0; at < tone.byteCount(); at += ChunkBytes) {
            if (!running) {
                stopped = true;
                break;
            }
            // For a 1,200,000-byte tone, the chunks are 524288, 524288 and 151424 bytes.
            const qint64 count = qMin(ChunkBytes, tone.byteCount() - at);
            tone.render(at, chunk.data(), count);
            if (file->write(chunk.data(), count) != count) {
                written = false;
                break;
            }
            sampleBytes += count;
        }
    }
    if (!opened)
        return Outcome::NotOpened;
    // writeSizes runs first, even after a failed write, and only a complete file is rewound to its
    // start for the next reader.
    if (!file->writeSizes() || !written || (!stopped && !file->seek(0))) {
        file->remove();
        return Outcome::WriteFailed;
    }
    if (stopped) {
        // A stopped run closes its shorter but valid file and hands nothing on.
        file->finish();
        return Outcome::Stopped;
    }
    // Handed on open: the file's thread becomes the generator's own, where
    // it is taken.
    file->moveToThread(thread());
    QMutexLocker locker(&writtenLock);
    writtenFile = std::move(file);
    return Outcome::Written;
}
