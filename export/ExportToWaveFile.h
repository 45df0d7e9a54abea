#pragma once

#include "ExportLeftovers.h"
#include "ExportMode.h"
#include "ExportSettings.h"
#include "QueueCompiler.h"
#include "wavCreatorThreadClass.h"

#include <QDialog>
#include <QFile>
#include <QFuture>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class ExportToWaveFile;
}

// The export of a step list to audio files: compiles the selected client's
// queue, one library therapy or one client of a batch over every client (see
// WaveExportMode) through the frequency filter, renders it to a temporary
// WAV file of its own in the program folder on the global thread pool, and
// encodes that to an MP3 file under "Exported Therapies" with the external
// encoder.
//
// In a batch the export starts from the constructor and the dialog closes
// itself when the encoder has ended; its cancel button only sets
// batchCancelled, which the main window reads after the dialog has closed.
class ExportToWaveFile : public QDialog
{
    Q_OBJECT

public:
    bool batchCancelled = false;

    ExportToWaveFile(const QString &recordId, const QString &code, const QString &displayName,
                     const QString &otherName, WaveExportMode mode, int batchCount, int batchIndex,
                     QWidget *parent = nullptr);
    ~ExportToWaveFile() override;

    // The MP3 file of the latest encoding; empty before the first.
    QString mp3Path() const { return mp3FilePath; }
    const QStringList &steps() const { return stepList; }

signals:
    // Asks the tone generator to stop.
    void SendStop();

public slots:
    void onProgressChanged(QString CurrentFrequency, int progress);
    void WavFinishedCreate();
    void on_button_Done_clicked();
    void on_toolButton_StartExportOperation_clicked();
    void getSettings();
    QString msToTime(int msecs);
    void on_button_Cancel_clicked();
    void cleanUp();
    void CompileTherapySingle();
    void CompileTherapy();
    void CompileClientTherapyAuto();

    // The encoding stage.
    void checkIfLAMEisAvailable();
    void CreateMP3WithLAME();
    QString MP3NameCompiler(QString DirtyName);
    void GetLAMECallbackProgress();
    void encodingProgressHelper(QString MAX, QString CURRENT);
    void LAMEHasFinished(QProcess::ProcessState state);
    void NotifyOnFinish();

private:
    void compile(const CompiledQueue &compiled);
    void showEncodingFailure(const QString &text);
    void endEncoding(bool succeeded);
    void stopEncoder();
    bool encoded() const;
    // The end of a run, whatever its outcome: its temporary files gone, and
    // other exports' clean-ups free to run again.
    void endRun();
    // Closes the dialog as soon as its own event loop runs.
    void closeSoon();
    void setDoneBorder(const char *colour);

    Ui::ExportToWaveFile *ui;
    QProcess *encoderProcess = nullptr;
    wavCreatorThreadClass generator;
    QString mp3FilePath;

    WaveExportMode exportMode = WaveExportMode::ClientQueue;
    qint64 recordId = 0;
    QString displayName;
    QString codeArgument;
    QString batchCount;
    QString batchPosition;
    QStringList stepList;
    FilterCounts dropped;
    ExportSettings settings;
    bool wavGenerating = false;
    bool mp3Encoding = false;
    bool exportCancelled = false;
    bool batchAutoStart = false;
    // The run's temporary files: the WAV file the generator renders into and
    // the encoder reads, and the file the encoder writes until it has
    // succeeded. Empty until made. The encoder is handed both open, as the
    // generator and this export made them, never by their names.
    QString wavPath;
    QString partialMp3Path;
    std::unique_ptr<QFile> wavFile;
    std::unique_ptr<QFile> partialMp3;
    std::unique_ptr<ExportLeftovers::RunningExport> runningExport;
    QFuture<void> generatorTask;
};
