/*
 * Turns a compiled step list into an MP3 file in two stages that always run in order. The start
 * button makes a temporary WAV path and hands it with the step list to the generator on the thread
 * pool. The generator's end comes back through WavFinishedCreate, which either shows a failure or
 * takes the written file and starts the external encoder as a child process. The encoder's state
 * changes drive LAMEHasFinished, which moves the partial MP3 into place or shows a failure. Both
 * ends meet in endEncoding, and every run ends in endRun. The flags wavGenerating, mp3Encoding and
 * exportCancelled are shared by the buttons, the generator's end and the destructor to tell what
 * is still running.
 */
#include "ExportToWaveFile.h"
#include "ui_ExportToWaveFile.h"

#include "EncoderCommand.h"
#include "EncoderProcess.h"
#include "ExportCompilation.h"
#include "ExportLeftovers.h"
#include "FileNames.h"
#include "HelperPrograms.h"
#include "MessageBoxes.h"
#include "Mp3Naming.h"
#include "NewFile.h"
#include "ProgramFolder.h"
#include "TimeText.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QTimer>

namespace {

// The sound NotifyOnFinish plays after a successful encoding.
const QString NotificationSound = QStringLiteral("qrc:/assets/notify.mp3");

// A status label's text in red. The text is the program's own, never a name.
QString red(const QString &text)
{
    return QStringLiteral("<span style=\"color:#FF0000;\">") + text + QStringLiteral("</span>");
}

// Only failed outcomes reach this. Any outcome other than TooLarge and NotOpened, WriteFailed
// included, gets the generic write error.
QString wavFailureText(wavCreatorThreadClass::Outcome outcome)
{
    switch (outcome) {
    case wavCreatorThreadClass::Outcome::TooLarge:
        return ExportToWaveFile::tr(
            "ERROR: The therapy is too long for one WAV file (over 4 GB)...");
    case wavCreatorThreadClass::Outcome::NotOpened:
        return ExportToWaveFile::tr("ERROR: The WAV file could not be created...");
    default:
        return ExportToWaveFile::tr("ERROR: The WAV file could not be written...");
    }
}

} // namespace

ExportToWaveFile::ExportToWaveFile(const QString &recordId, const QString &code,
                                   const QString &displayName, const QString &otherName,
                                   WaveExportMode mode, int batchCount, int batchIndex,
                                   QWidget *parent)
    : QDialog(parent), ui(new Ui::ExportToWaveFile)
{
    ui->setupUi(this);
    // A title bar only: the dialog ends through its own buttons (or Escape).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The header is rich text, so the name is HTML-escaped: a name holding "<" or "&" shows as
    // typed instead of being read as markup.
    ui->MainHeaderLabel->setTextFormat(Qt::RichText);
    ui->MainHeaderLabel->setText(
        tr("Export %1's Therapy to File").arg(displayName.toHtmlEscaped()));
    // The plain labels keep the names unescaped; CreateMP3WithLAME reads them back to build the
    // MP3 file's name.
    ui->Label_ClientName->setText(displayName);
    ui->Label_TherapyName->setText(otherName);

    // With no ok flag given, an id that is not a decimal number becomes 0.
    this->recordId = recordId.toLongLong(nullptr, 10);
    this->displayName = displayName;
    exportMode = mode;
    codeArgument = code;

    // These connections come before any compile, so a batch export started from this constructor
    // already reports its progress and its end here.
    connect(&generator, &wavCreatorThreadClass::WorkProgress, this,
            &ExportToWaveFile::onProgressChanged);
    connect(this, &ExportToWaveFile::SendStop, &generator, &wavCreatorThreadClass::StopWork);
    connect(&generator, &wavCreatorThreadClass::WavFinishedCreate, this,
            &ExportToWaveFile::WavFinishedCreate);

    // Settings go first, because every compile passes settings.filter to the queue compiler.
    getSettings();
    checkIfLAMEisAvailable();

    switch (mode) {
    case WaveExportMode::ClientQueue:
        CompileTherapy();
        break;
    case WaveExportMode::LibraryTherapy:
        ui->MainHeaderLabel->setText(tr("Exporting %1 to File").arg(displayName.toHtmlEscaped()));
        ui->Label_ClientNameHeader->setText(tr("Scientific Name"));
        ui->Label_TherapyNameHEader->setText(tr("Other Name / Definition"));
        CompileTherapySingle();
        break;
    case WaveExportMode::BatchClient:
        // batchIndex counts from zero and the label from one: index 2 of 5 shows "3 / 5".
        this->batchCount = QString::number(batchCount);
        batchPosition = QString::number(batchIndex + 1);
        ui->label_BatchStatus->setStyleSheet(
            QStringLiteral("color: rgb(85, 170, 0); font: 75 12pt 'Segoe UI SemiBold';"));
        ui->label_BatchStatus->setText(tr("Exporting Sequence ") + batchPosition +
                                       QStringLiteral(" / ") + this->batchCount);
        CompileClientTherapyAuto();
        // compile sets batchAutoStart only for a non-empty step list; an empty one has already
        // asked for the dialog to close.
        if (batchAutoStart)
            on_toolButton_StartExportOperation_clicked();
        break;
    }
}

ExportToWaveFile::~ExportToWaveFile()
{
    // The generator renders into this object's members: its run ends first.
    if (generatorTask.isStarted()) {
        emit SendStop();
        // Blocks until the pool thread's run returns, so the generator is never written to after
        // this object is gone.
        generatorTask.waitForFinished();
    }
    // An encoder still running would leave half an MP3 file behind. Its end
    // is no longer reported: the form is about to go.
    if (encoderProcess)
        disconnect(encoderProcess, nullptr, this, nullptr);
    // Kills an encoder still running and removes its partial file, then endRun drops every
    // temporary file and the running-export marker.
    stopEncoder();
    endRun();
    delete ui;
}

// ---- Settings and compilation ------------------------------------------------

void ExportToWaveFile::getSettings()
{
    settings = ExportSettings::read();
    // When no settings are found, the labels keep the texts from the form.
    if (!settings.found)
        return;
    ui->Label_ExoSampleRate->setText(settings.sampleRate + QStringLiteral(" Hz "));
    ui->Label_ExoSampleSize->setText(settings.sampleSize + QStringLiteral(" Bit"));
    ui->Label_ExoMode->setText(settings.modeLabel());
}

QString ExportToWaveFile::msToTime(int msecs)
{
    // The :: prefix calls the free function of the same name, not this member again.
    return ::msToTime(msecs);
}

void ExportToWaveFile::CompileTherapy()
{
    compile(ExportCompilation::clientQueue(recordId, settings.filter));
}

void ExportToWaveFile::CompileTherapySingle()
{
    compile(ExportCompilation::singleTherapy(recordId, settings.filter));
}

void ExportToWaveFile::CompileClientTherapyAuto()
{
    // A batch starts and closes itself, so the buttons that would start, finish or notify are
    // hidden.
    ui->toolButton_Notify->hide();
    ui->button_Done->hide();
    ui->toolButton_StartExportOperation->hide();
    setWindowTitle(tr("Batch Exporting all Client Therapies to Files"));
    compile(ExportCompilation::clientQueue(recordId, settings.filter));
}

void ExportToWaveFile::compile(const CompiledQueue &compiled)
{
    stepList = compiled.steps;
    dropped = compiled.counts;
    ui->Label_TreatmentRunTime->setText(::msToTime(compiled.totalMs));
    // The skipped count sums the three filter counts: 2 over range, 1 under range and 3 duplicates
    // show 6.
    ui->Label_SkippedCount->setText(
        QString::number(dropped.overRange + dropped.underRange + dropped.duplicates));
    ui->Label_FrequencyCount->setText(QString::number(stepList.size()));

    if (exportMode == WaveExportMode::BatchClient)
        batchAutoStart = !stepList.isEmpty();
    if (!stepList.isEmpty())
        return;

    // In a batch an empty queue closes the dialog without a message box; otherwise a warning names
    // the client or therapy.
    if (exportMode != WaveExportMode::BatchClient) {
        const QString name = displayName.toHtmlEscaped();
        const QString text =
            exportMode == WaveExportMode::LibraryTherapy
                ? tr("<b>%1</b> has no therapy to export...<br/><br/>Please compile a therapy "
                     "sequence for %1 first.")
                : tr("<b>%1</b> has no therapy sequence to export...<br/><br/>Please compile a "
                     "therapy sequence for %1 first.");
        MessageBoxes::Box box(tr("No therapy available"), text.arg(name),
                              MessageBoxes::warningPicture(), 50);
        box.textFormat = Qt::RichText;
        MessageBoxes::instance().warning(box);
    }
    // This runs from the constructor, before the caller has shown the dialog, so a direct close
    // would come too early; the close is queued instead.
    closeSoon();
}

void ExportToWaveFile::closeSoon()
{
    // With this as the context object, the queued close is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, &QWidget::close);
}

// ---- Generation ----------------------------------------------------------------

void ExportToWaveFile::on_toolButton_StartExportOperation_clicked()
{
    // A second click while either stage runs does nothing.
    if (wavGenerating || mp3Encoding)
        return;
    // Grey replaces the green or red border a previous run left.
    setDoneBorder("rgb(168, 168, 168);");
    QDir().mkpath(ProgramFolder::exportedTherapiesPath());
    // What an export that never ended left behind goes before this one,
    // unless another export is running.
    runningExport.reset();
    // The marker this dialog may still hold from an earlier run is dropped first. A new one is
    // then taken, so other exports' clean-ups hold off while this run lives.
    ExportLeftovers::removeAll();
    runningExport = std::make_unique<ExportLeftovers::RunningExport>();
    QString reason;
    wavPath = ExportLeftovers::newTemporaryWav(&reason);
    // No generator is started. endEncoding(false) re-enables Start and Finish with a red border,
    // and in a batch closes the dialog.
    if (wavPath.isEmpty()) {
        qWarning().noquote() << "The temporary WAV file could not be made:" << reason;
        ui->Label_WaveProccessing->setText(
            red(wavFailureText(wavCreatorThreadClass::Outcome::NotOpened)));
        ui->Label_MP3Processing->setText(red(tr("ERROR: Nothing was encoded...")));
        endEncoding(false);
        return;
    }
    // The future is kept so that the destructor can wait for the run.
    generatorTask = generator.start(wavPath, stepList);
    wavGenerating = true;
    exportCancelled = false;
    ui->button_Done->setEnabled(false);
    ui->toolButton_StartExportOperation->setEnabled(false);
    ui->progressBar_WaveOut->reset();
    // The bar's maximum is the number of steps; the generator's progress value is read against
    // that count.
    ui->progressBar_WaveOut->setRange(0, stepList.size());
}

void ExportToWaveFile::onProgressChanged(QString CurrentFrequency, int progress)
{
    ui->Label_WaveProccessing->setText(CurrentFrequency);
    ui->progressBar_WaveOut->setValue(progress);
}

void ExportToWaveFile::WavFinishedCreate()
{
    ui->Label_WaveProccessing->setText(tr("Compile Operation Complete"));
    wavGenerating = false;
    const wavCreatorThreadClass::Outcome outcome = generator.lastOutcome();
    // A cancel already re-enabled Finish. endRun removes the file the generator may have written
    // after the cancel, and Start comes back.
    if (exportCancelled) {
        // A stopped run: its file is not encoded.
        endRun();
        ui->toolButton_StartExportOperation->setEnabled(true);
        return;
    }
    QString failure;
    // The checks run in order: a failed outcome, then a file with no sound samples, then the
    // hand-over of the open file. A null hand-over counts as a write failure.
    if (outcome != wavCreatorThreadClass::Outcome::Written)
        failure = wavFailureText(outcome);
    else if (generator.lastSampleBytes() == 0)
        // Steps that all last no time give a file without a sound: an MP3 of
        // it would be an export of nothing.
        failure = tr("ERROR: The therapy gave no sound to export...");
    else if (!(wavFile = generator.takeWrittenFile()))
        failure = wavFailureText(wavCreatorThreadClass::Outcome::WriteFailed);
    if (!failure.isEmpty()) {
        ui->Label_WaveProccessing->setText(red(failure));
        ui->Label_MP3Processing->setText(red(tr("ERROR: Nothing was encoded...")));
        endEncoding(false);
        return;
    }
    // The WAV file stays open in wavFile, because the encoder is handed the open file.
    CreateMP3WithLAME();
}

// The path stays: a generator still running (a cancel that has not reached
// it yet) may make the file again, and the end of its run removes it then.
void ExportToWaveFile::cleanUp()
{
    if (!wavPath.isEmpty())
        QFile::remove(wavPath);
}

// Runs after every export, cancelled, failed or encoded. After a success partialMp3Path is already
// empty, so the MP3 just put in place is not removed.
void ExportToWaveFile::endRun()
{
    cleanUp();
    wavFile.reset();
    partialMp3.reset();
    if (!partialMp3Path.isEmpty())
        QFile::remove(partialMp3Path);
    wavPath.clear();
    partialMp3Path.clear();
    runningExport.reset();
}

// ---- Encoding ------------------------------------------------------------------

void ExportToWaveFile::checkIfLAMEisAvailable()
{
    // This only sets the labels; CreateMP3WithLAME looks for the encoder again.
    if (!HelperPrograms::locateMp3Encoder().isEmpty()) {
        ui->Label_MP3Processing->setText(tr("Encoder Initialised"));
        ui->progressBar_LAMECallback->setEnabled(true);
    } else {
        ui->Label_MP3Processing->setTextFormat(Qt::RichText);
        ui->Label_MP3Processing->setText(red(QStringLiteral("ERROR: Encoder Not Found...")));
        ui->progressBar_LAMECallback->setEnabled(false);
    }
}

QString ExportToWaveFile::MP3NameCompiler(QString DirtyName)
{
    return Mp3Naming::MP3NameCompiler(DirtyName);
}

void ExportToWaveFile::CreateMP3WithLAME()
{
    qDebug() << "Now Converting wav file to mp3 using External LAME encoding...";
    // The file name is built from the label texts, the shown run time included, so the labels must
    // hold the current compile's values.
    const QString folder = Mp3Naming::folder(exportMode, displayName);
    const QString fileName = MP3NameCompiler(
        Mp3Naming::dirtyName(exportMode, codeArgument, ui->Label_ClientName->text(),
                             ui->Label_TherapyName->text(), ui->Label_TreatmentRunTime->text()));
    mp3FilePath.clear();

    // The encoder is looked up again, so one gone since the dialog opened is reported here.
    const QString encoder = HelperPrograms::locateMp3Encoder();
    if (encoder.isEmpty()) {
        showEncodingFailure(QStringLiteral("ERROR: Encoder Not Found..."));
        return;
    }
    // The folder is one level inside "Exported Therapies", the file directly
    // in it, whatever the names held.
    if (!QDir().mkpath(folder) ||
        !FileNames::liesDirectlyInside(folder, ProgramFolder::exportedTherapiesPath())) {
        showEncodingFailure(tr("ERROR: The export folder could not be created..."));
        return;
    }
    mp3FilePath = folder + fileName;
    if (!FileNames::liesDirectlyInside(mp3FilePath, folder)) {
        // The file name is one cleaned name: only a link left at it leads
        // out of the folder. The program makes no links, so that one is
        // someone else's: nothing is written at its name or through it.
        qWarning().noquote() << QStringLiteral("The MP3 file %1 was not made: a file Zelvan did "
                                               "not make stands at that name, a link to %2.")
                                    .arg(mp3FilePath, QFileInfo(mp3FilePath).symLinkTarget());
        mp3FilePath.clear();
        showEncodingFailure(tr("ERROR: A file Zelvan did not make has the MP3 file's name..."));
        return;
    }
    // The encoder writes beside the export, into a file of this export's
    // own; an earlier export of the same name stays until this one has
    // succeeded and takes its place.
    partialMp3 = std::make_unique<QFile>();
    // The partial file is created next to mp3FilePath. The encoder writes there, and putInPlace
    // later moves it over the final name.
    if (!Mp3Naming::newPartialFile(mp3FilePath, *partialMp3)) {
        qWarning().noquote() << "The file for the encoder could not be made:"
                             << partialMp3->errorString();
        partialMp3.reset();
        showEncodingFailure(tr("ERROR: The MP3 file could not be saved..."));
        return;
    }
    // The path is kept apart from the QFile so that stopEncoder and endRun can remove the file by
    // name.
    partialMp3Path = partialMp3->fileName();

    // The process is parented to this dialog, so Qt deletes it together with the dialog.
    auto *process = new EncoderProcess(*wavFile, *partialMp3, this);
    encoderProcess = process;
    encoderProcess->setWorkingDirectory(QDir::currentPath());
    // stateChanged reports both the start and the end. A process that fails to start also returns
    // to NotRunning, so LAMEHasFinished handles that end as well.
    connect(encoderProcess, &QProcess::stateChanged, this, &ExportToWaveFile::LAMEHasFinished);
    connect(encoderProcess, &QProcess::readyReadStandardError, this,
            &ExportToWaveFile::GetLAMECallbackProgress);
    // The encoder gets the names the EncoderProcess gives the two open files, not their paths; its
    // progress is read from standard error.
    encoderProcess->start(
        encoder, EncoderCommand::arguments(settings, process->inputName(), process->outputName()),
        QIODevice::ReadOnly);
}

void ExportToWaveFile::GetLAMECallbackProgress()
{
    // The placeholders are set on every chunk and stay shown until a chunk yields an elapsed time.
    ui->statusRunTime->setText(tr("Calculating Runtime..."));
    ui->statusTotalTime->setText(tr("Calculating Total Time..."));
    if (!encoderProcess)
        return;
    const EncoderCommand::Progress progress =
        EncoderCommand::parseProgress(encoderProcess->readAllStandardError());
    // The bar moves only when a chunk yields both the maximum and the current value.
    if (progress.maximum && progress.current)
        encodingProgressHelper(*progress.maximum, *progress.current);
    if (progress.elapsed) {
        ui->statusRunTime->setText(tr("Elapsed Operation Time: ") + *progress.elapsed);
        if (progress.total)
            ui->statusTotalTime->setText(tr("Total Operation Time: ") + *progress.total);
    }
}

void ExportToWaveFile::encodingProgressHelper(QString MAX, QString CURRENT)
{
    // A text that is not a number gives 0; a range of 0 to 0 shows as a busy bar.
    ui->progressBar_LAMECallback->setRange(0, MAX.toInt(nullptr, 10));
    ui->progressBar_LAMECallback->setValue(CURRENT.toInt(nullptr, 10));
}

bool ExportToWaveFile::encoded() const
{
    // A success needs a normal exit, exit code 0 and a non-empty partial file. An empty file
    // therefore fails even after a clean exit.
    if (!encoderProcess || encoderProcess->exitStatus() != QProcess::NormalExit ||
        encoderProcess->exitCode() != 0)
        return false;
    // The file the encoder was handed, whatever lies at its name now.
    return partialMp3 && partialMp3->size() > 0;
}

void ExportToWaveFile::LAMEHasFinished(QProcess::ProcessState state)
{
    switch (state) {
    case QProcess::Starting:
        // A 0 to 0 range shows a busy bar until the first progress arrives.
        ui->progressBar_LAMECallback->setRange(0, 0);
        ui->Label_MP3Processing->setText(tr("Encoding Therapy..."));
        mp3Encoding = true;
        break;
    case QProcess::Running:
        break;
    case QProcess::NotRunning:
        // Disconnecting first stops any further state or stderr signal of this process from
        // reaching the dialog.
        disconnect(encoderProcess, nullptr, this, nullptr);
        if (!encoded()) {
            showEncodingFailure(tr("ERROR: Encoding Failed..."));
        } else if (QString reason; !NewFile::putInPlace(*partialMp3, mp3FilePath, &reason)) {
            qWarning().noquote() << reason;
            showEncodingFailure(tr("ERROR: The MP3 file could not be saved..."));
        } else {
            // Clearing the path keeps endRun from removing the file that was just moved into
            // place.
            partialMp3Path.clear();
            ui->Label_MP3Processing->setText(tr("Finished Encoding Therapy..."));
            ui->statusTotalTime->clear();
            ui->statusRunTime->clear();
            endEncoding(true);
        }
        break;
    }
}

void ExportToWaveFile::showEncodingFailure(const QString &text)
{
    ui->Label_MP3Processing->setTextFormat(Qt::RichText);
    ui->Label_MP3Processing->setText(red(text));
    ui->statusTotalTime->clear();
    ui->statusRunTime->clear();
    endEncoding(false);
}

// The end of an export, encoded or not: Finish enabled with a green or red
// border, the temporary files gone, and in a batch the dialog closed.
void ExportToWaveFile::endEncoding(bool succeeded)
{
    ui->button_Done->setEnabled(true);
    if (succeeded) {
        ui->progressBar_LAMECallback->setRange(0, 100);
        ui->progressBar_LAMECallback->setValue(100);
        setDoneBorder("#00AA00;");
        // The notification plays only after a success, and only when the notify button is checked.
        if (ui->toolButton_Notify->isChecked())
            NotifyOnFinish();
    } else {
        ui->progressBar_LAMECallback->setRange(0, 100);
        ui->progressBar_LAMECallback->reset();
        setDoneBorder("#FF0000;");
        // Nothing was made: the export can be started again.
        ui->toolButton_StartExportOperation->setEnabled(true);
    }
    mp3Encoding = false;
    endRun();
    // A batch dialog closes after each export, succeeded or not.
    if (exportMode == WaveExportMode::BatchClient)
        closeSoon();
}

void ExportToWaveFile::NotifyOnFinish()
{
    // A cancelled export plays no sound.
    if (exportCancelled)
        return;
    // The playlist and player are parented to the dialog; each notification adds one pair, which
    // lives until the dialog goes.
    auto *playlist = new QMediaPlaylist(this);
    playlist->addMedia(QUrl(NotificationSound));
    auto *player = new QMediaPlayer(this);
    player->setPlaylist(playlist);
    player->setVolume(100);
    player->play();
}

void ExportToWaveFile::setDoneBorder(const char *colour)
{
    // For "#00AA00;" the sheet reads "#button_Done {border-color: #00AA00;}", so each colour
    // passed carries its own semicolon.
    ui->button_Done->setStyleSheet(QStringLiteral("#button_Done {border-color: ") +
                                   QLatin1String(colour) + QStringLiteral("}"));
}

// ---- Cancel and finish -----------------------------------------------------------

void ExportToWaveFile::stopEncoder()
{
    if (!encoderProcess || encoderProcess->state() == QProcess::NotRunning)
        return;
    qDebug() << "LAME Is active";
    // QProcess::close kills the process; its half-written partial file is then removed.
    encoderProcess->close();
    if (!partialMp3Path.isEmpty())
        QFile::remove(partialMp3Path);
}

void ExportToWaveFile::on_button_Cancel_clicked()
{
    // A batch is not stopped here: the current sequence runs on, and the flag is read once the
    // dialog has closed.
    if (exportMode == WaveExportMode::BatchClient) {
        qDebug() << "Cancel Signal received in Class";
        batchCancelled = true;
        ui->button_Cancel->setEnabled(false);
        ui->label_BatchStatus->setStyleSheet(
            QStringLiteral("color: rgb(170, 0, 0); font: 75 12pt 'Segoe UI SemiBold';"));
        ui->label_BatchStatus->setText(
            tr("Canceling batch export operation after this sequence completed..."));
        return;
    }
    // A generator asked to stop still reports its end, and the run ends
    // there; otherwise it ends here.
    const bool generatorStopping = wavGenerating;
    if (wavGenerating) {
        exportCancelled = true;
        emit SendStop();
        wavGenerating = false;
        ui->progressBar_WaveOut->reset();
    } else if (!mp3Encoding) {
        close();
        return;
    } else {
        exportCancelled = true;
    }

    // The encoder is stopped whether it was encoding or the generator stage was cancelled.
    if (encoderProcess && encoderProcess->state() != QProcess::NotRunning) {
        stopEncoder();
        mp3Encoding = false;
        ui->Label_MP3Processing->setText(tr("Cancelled Encoding..."));
        ui->statusTotalTime->clear();
        ui->statusRunTime->clear();
        ui->progressBar_LAMECallback->reset();
        ui->toolButton_StartExportOperation->setEnabled(true);
    }
    ui->button_Done->setEnabled(true);
    setDoneBorder("#FF0000;");
    // The unfinished encoding goes; an earlier export of the same name stays.
    if (generatorStopping)
        cleanUp();
    else
        endRun();
}

void ExportToWaveFile::on_button_Done_clicked()
{
    close();
}
