/*
 * Runs the installer download dialog. The constructor prepares _Install, takes the installer
 * address from UpdateSource, wires an InstallerDownload owned by the dialog, and starts fetching
 * the change log into a document that loads only bundled resources. Download calls start();
 * progress reports fill the bar and the rate, size and time labels through TransferProgress. Every
 * ending of the transfer arrives in httpDownloadFinished, which offers a resume or a redirect, or
 * stops and discards the transfer, or marks it complete. downloadAborted makes Cancel close the
 * dialog instead of cancelling, and downloadComplete lets Finish verify the installer again, start
 * it detached and leave a timer on the application that quits the program.
 */
#include "DownloadDBUpdate.h"
#include "ui_DownloadDBUpdate.h"

#include "BundledOnlyDocument.h"
#include "DialogStyle.h"
#include "InstallerVerifier.h"
#include "MessageBoxes.h"
#include "ProcessLauncher.h"
#include "ProgramFolder.h"
#include "TimeText.h"
#include "TransferProgress.h"
#include "UpdateSource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QString UpdatePicture = QStringLiteral(":/assets/update.png");
const QString SuccessPicture = QStringLiteral(":/assets/success.png");
// Edge in pixels of the picture the boxes of this dialog show.
constexpr int PictureSize = 128;
// A change-log request that stalls this long, in milliseconds, is given up; that reports an error,
// and the view shows the unavailable text.
constexpr int ChangeLogTimeoutMs = 30000;
constexpr int ChangeLogMaxRedirects = 5;

// The folder the installer is saved to, inside the program folder; the constructor creates it when
// it is missing.
QString installFolder()
{
    return ProgramFolder::filePath(QStringLiteral("_Install"));
}

// An information box with the update picture as both its picture and its window icon. Rich text is
// chosen where escaped server text is inserted.
MessageBoxes::Box updateBox(const QString &title, const QString &text, Qt::TextFormat format)
{
    MessageBoxes::Box box(title, text, UpdatePicture, PictureSize);
    box.windowIcon = UpdatePicture;
    box.textFormat = format;
    return box;
}

// When to try again: at the time the server gave (local time, to the
// minute, rounded up; with the date when it is not today), else later.
QString tryAgainText(const QDateTime &retryAt)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (!retryAt.isValid() || retryAt <= now)
        return DownloadDBUpdate::tr("Please try again later.");
    QDateTime local = retryAt.toLocalTime();
    // The time is rounded up to the next whole minute: 14:05:20.300 gets 40 s added and then 300
    // ms taken off, giving 14:06:00. An exact 14:05:00 stays as it is.
    if (local.time().second() > 0 || local.time().msec() > 0)
        local = local.addSecs(60 - local.time().second()).addMSecs(-local.time().msec());
    const QString format =
        local.date() == now.date() ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm");
    return DownloadDBUpdate::tr("Please try again after %1.").arg(local.toString(format));
}

} // namespace

const char *const DownloadDBUpdate::QuitTimerName = "installerQuitTimer";

// The download is created here, parented to the dialog and already bound to the installer's path.
// Members are initialised in declaration order, ui first and then download.
DownloadDBUpdate::DownloadDBUpdate(QWidget *parent)
    : QDialog(parent), ui(new Ui::DownloadDBUpdate),
      download(new InstallerDownload(InstallerPath(), this))
{
    ui->setupUi(this);
    DialogStyle::apply(this);
    setWindowIcon(QIcon(MessageBoxes::logo()));
    setWindowTitle(tr("Downloading Zelvan Update"));
    // A title bar alone: the dialog ends through its own buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    // The change log comes from the server: it may show our own pictures,
    // never read anything of this computer.
    auto *changeLogDocument = new BundledOnlyDocument(ui->textEdit);
    // setDocument replaces the text edit's document, so the new document takes the widget's font
    // to keep the look the form set.
    changeLogDocument->setDefaultFont(ui->textEdit->font());
    ui->textEdit->setDocument(changeLogDocument);

    // Finish stays off until a transfer has ended one way or another. The warning button is shown
    // again just below, but only when the source is overridden.
    ui->button_Done->setEnabled(false);
    ui->pushButton_warning->hide();
    // QDir::mkdir makes only the last level of the path, so this relies on the program folder
    // existing already.
    if (!QFileInfo(installFolder()).isDir())
        QDir().mkdir(installFolder());

    const UpdateSource::Installer source = UpdateSource::installerSource();
    InstallerUrl = source.url;
    UpdateSourceUrl = source.overrideBase;
    ui->pushButton_warning->setVisible(source.overridden);

    // verifyInstaller and removeLeftovers use the same suffix, so the signature file is always
    // named as the installer path plus this suffix.
    download->setSignatureSuffix(InstallerVerifier::instance().signatureSuffix());
    connect(download, &InstallerDownload::progress, this,
            &DownloadDBUpdate::updateDownloadProgress);
    connect(download, &InstallerDownload::ended, this, &DownloadDBUpdate::httpDownloadFinished);
    // Closed while a transfer runs (Escape, or Finish before the end): the
    // transfer is abandoned with the dialog, and nothing it fetched stays.
    connect(this, &QDialog::finished, download, [this] {
        // Only a running transfer is discarded here; after a completed one, closing leaves the
        // installer on disk.
        if (download->isRunning())
            download->discard(false);
    });

    ui->tabWidget->setCurrentIndex(0);
    // The change log is fetched as soon as the dialog is built, apart from the installer transfer.
    GetDevLogFromServer();
}

DownloadDBUpdate::~DownloadDBUpdate()
{
    // A transfer still running is abandoned with the dialog, and what it had
    // written goes with it: nothing can resume it later.
    delete download;
    // ui is deleted after download, so the download is gone before the widgets its signals update.
    delete ui;
}

QString DownloadDBUpdate::InstallerPath()
{
    // Static and built from the program folder alone, so removeLeftovers can use it without a
    // dialog.
    return installFolder() + QLatin1Char('/') + QLatin1String(UpdateSource::InstallerFileName);
}

void DownloadDBUpdate::removeLeftovers()
{
    InstallerDownload::removeLeftovers(InstallerPath(),
                                       InstallerVerifier::instance().signatureSuffix());
}

// ---- Change log ------------------------------------------------------------

void DownloadDBUpdate::GetDevLogFromServer()
{
    // Each call makes a new manager owned by the dialog. The QPointer members become null if the
    // manager or the reply is deleted.
    changeLogManager = new QNetworkAccessManager(this);
    QNetworkRequest request(UpdateSource::changeLogUrl());
    // Under NoLessSafeRedirectPolicy a redirect is followed only when it does not go from HTTPS to
    // HTTP, and at most ChangeLogMaxRedirects times.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(ChangeLogMaxRedirects);
    request.setTransferTimeout(ChangeLogTimeoutMs);
    // changeLog collects the body chunk by chunk, and it starts empty for each request.
    changeLog.clear();
    changeLogReply = changeLogManager->get(request);
    connect(changeLogReply, &QNetworkReply::readyRead, this, [this] {
        if (!changeLogReply)
            return;
        // Reads at most one byte past the cap. With 1048000 bytes held, at most 577 more are read,
        // and reaching 1048577 is what shows the page is too large, without reading the rest.
        changeLog += changeLogReply->read(MaxChangeLogBytes + 1 - changeLog.size());
        if (changeLog.size() > MaxChangeLogBytes)
            changeLogReply->abort(); // reported as an error: the view says it is unavailable
    });
    connect(changeLogReply, &QNetworkReply::finished, this, &DownloadDBUpdate::parseDevLog);
    connect(changeLogReply, &QNetworkReply::errorOccurred, this, &DownloadDBUpdate::GetDevLogError);
}

void DownloadDBUpdate::parseDevLog()
{
    // Kept in a plain pointer because changeLogReply is cleared below, before the reply is
    // deleted.
    QNetworkReply *reply = changeLogReply;
    if (!reply)
        return;
    // Bytes still buffered when the reply finishes are taken here, with the same one-past-the-cap
    // limit.
    if (changeLog.size() <= MaxChangeLogBytes)
        changeLog += reply->read(MaxChangeLogBytes + 1 - changeLog.size());
    // An error, including the abort for size, leaves the text GetDevLogError set. Only a page that
    // ended cleanly within the cap replaces it.
    if (reply->error() == QNetworkReply::NoError && changeLog.size() <= MaxChangeLogBytes) {
        QByteArray page = changeLog;
        // Everything from the first NUL byte on is dropped before the bytes are read as UTF-8.
        const int nul = page.indexOf('\0');
        if (nul >= 0)
            page.truncate(nul);
        // The HTML goes into the BundledOnlyDocument set in the constructor, so its pictures and
        // style sheets come only from the program's bundle.
        ui->textEdit->setHtml(QString::fromUtf8(page));
    }
    changeLog.clear();
    // With the pointer cleared, a late readyRead or a second call here does nothing. The reply is
    // deleted later because this runs inside the reply's own signal.
    changeLogReply.clear();
    reply->deleteLater();
}

void DownloadDBUpdate::GetDevLogError()
{
    ui->textEdit->setPlainText(tr("changelog unavailable at this time..."));
}

// ---- The transfer ----------------------------------------------------------

void DownloadDBUpdate::on_downloadButton_clicked()
{
    ui->tabWidget->setCurrentIndex(0);
    StartDownload();
}

void DownloadDBUpdate::StartDownload()
{
    // The file name used in messages comes from the URL's path, not from the file on disk.
    const QString fileName = QFileInfo(InstallerUrl.path()).fileName();
    QString fileError;
    // When start fails, nothing has begun: the flags and buttons stay as they were, and only the
    // reason is shown.
    if (!download->start(InstallerUrl, &fileError)) {
        MessageBoxes::Box box = updateBox(
            QString(), tr("Unable to save the file %1\n\nREASON: %2.").arg(fileName, fileError),
            Qt::PlainText);
        MessageBoxes::instance().information(box);
        return;
    }
    // The flags are reset only after a successful start. downloadAborted starts out true, so
    // Cancel closes the dialog before any transfer.
    downloadAborted = false;
    downloadComplete = false;
    ui->statusLabel->setText(tr("Downloading %1...").arg(fileName));
    ui->downloadButton->setEnabled(false);
    downloadTime.start();
}

void DownloadDBUpdate::on_button_Cancel_clicked()
{
    // While no transfer runs (before the first one, or after one was stopped), Cancel closes the
    // dialog; otherwise it cancels the transfer.
    if (downloadAborted)
        close();
    else
        cancelDownload();
}

void DownloadDBUpdate::cancelDownload()
{
    ui->statusLabel->setText(tr("Download canceled. You will need to restart the operation"));
    // Set before cancel(), so a progress report that still arrives calls this method again instead
    // of drawing progress.
    downloadAborted = true;
    ui->downloadButton->setEnabled(true);
    // The transfer reports its end before cancel() returns.
    download->cancel();
}

void DownloadDBUpdate::updateDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    if (downloadAborted) {
        cancelDownload();
        return;
    }
    // When the size is not announced, the bar's maximum can be 0, which makes QProgressBar show
    // its busy indicator; httpDownloadFinished undoes that.
    const TransferProgress::Bar bar = TransferProgress::bar(bytesReceived, bytesTotal);
    ui->progressBar_Downloaded->setMaximum(bar.maximum);
    ui->progressBar_Downloaded->setValue(bar.value);
    ui->Label_Percentage->setText(TransferProgress::percentText(bytesReceived, bytesTotal));

    // Before the clock has been started, the elapsed time counts as 0.
    const qint64 elapsed = downloadTime.isValid() ? downloadTime.elapsed() : 0;
    const double rate = TransferProgress::rate(bytesReceived, elapsed);
    ui->statusLabel_Speed->setText(TransferProgress::rateText(rate));
    ui->statusLabel_Bytes->setText(TransferProgress::bytesText(bytesReceived, bytesTotal));
    ui->statusLabel_TimeLeft->setText(
        TransferProgress::timeLeftText(bytesReceived, bytesTotal, rate));
    ui->statusLabel_TimeUp->setText(Time(elapsed));
}

void DownloadDBUpdate::httpDownloadFinished(const InstallerDownload::End &end)
{
    // A resumed transfer's clock counts from the end of the interrupted one.
    downloadTime.start();
    using Ending = InstallerDownload::Ending;
    // A transfer without an announced size shows the busy bar; whatever the
    // ending, nothing is busy any more (a resumed transfer reports afresh).
    if (ui->progressBar_Downloaded->maximum() == 0) {
        // Setting the range 0..100 ends the busy indicator: the bar is full for a completed
        // transfer and empty otherwise.
        ui->progressBar_Downloaded->setRange(0, 100);
        ui->progressBar_Downloaded->setValue(end.ending == Ending::Completed ? 100 : 0);
    }
    switch (end.ending) {
    case Ending::Cancelled:
        // The cancelled transfer is discarded, and both Download and Finish are enabled again.
        download->discard(true);
        downloadComplete = false;
        ui->button_Done->setEnabled(true);
        ui->downloadButton->setEnabled(true);
        ui->statusLabel->setText(tr("Download Canceled"));
        return;

    case Ending::HostNotFound: {
        // While the box is up, the time left shows 0 and the percentage is blank.
        ui->statusLabel_TimeLeft->setText(QStringLiteral("0"));
        ui->Label_Percentage->clear();
        ui->statusLabel->setText(tr("Update sever unreachable"));
        MessageBoxes::Box box = updateBox(
            tr("Host Not Found"),
            tr("Update server can't be reached<br><br><b>REASON:</b> %1.<br><br>Please try again "
               "a bit later or use an alternitive mirror server<br><br>Should this problem "
               "continue please contact us")
                .arg(end.reason.toHtmlEscaped()),
            Qt::RichText);
        MessageBoxes::instance().information(box);
        // stopTransfer is given the status just set, so that text stays on the label.
        stopTransfer(ui->statusLabel->text());
        return;
    }

    case Ending::Refused: {
        // Nothing of the installer arrived; nothing can be resumed.
        clearProgress();
        // The server's reason and the file name are escaped because the box shows rich text.
        const QString fileName = QFileInfo(InstallerUrl.path()).fileName();
        MessageBoxes::Box box =
            updateBox(tr("Download Refused"),
                      tr("The server refused the file %1.<br><br><b>REASON:</b> %2.")
                          .arg(fileName.toHtmlEscaped(), end.reason.toHtmlEscaped()),
                      Qt::RichText);
        MessageBoxes::instance().information(box);
        stopTransfer(tr("The server refused the file %1").arg(fileName));
        return;
    }

    case Ending::Unavailable: {
        // A server error: the file may well be there later.
        clearProgress();
        const QString fileName = QFileInfo(InstallerUrl.path()).fileName();
        // Built like the Refused box, but with the warning picture and a hint on when to try
        // again, taken from the retry time the ending carries.
        MessageBoxes::Box box(
            tr("Server Unavailable"),
            tr("The server could not serve the file %1 now.<br><br><b>REASON:</b> %2.<br><br>%3")
                .arg(fileName.toHtmlEscaped(), end.reason.toHtmlEscaped(),
                     tryAgainText(end.retryAt)),
            MessageBoxes::warningPicture(), PictureSize);
        box.windowIcon = MessageBoxes::warningPicture();
        box.textFormat = Qt::RichText;
        MessageBoxes::instance().warning(box);
        stopTransfer(tr("The server could not serve the file %1 now").arg(fileName));
        return;
    }

    case Ending::Interrupted: {
        ui->statusLabel->setText(tr("Download Interrupted"));
        MessageBoxes::Box box = updateBox(
            tr("Download Interrupted"),
            tr("Download Interrupted...<br><br><b>REASON:</b> %1.<br><br>Would you like to try "
               "and resume the download ?")
                .arg(end.reason.toHtmlEscaped()),
            Qt::RichText);
        // Yes is the default answer. Resuming keeps the flags and buttons as they are, and the
        // resumed transfer reports its progress and its ending again.
        if (MessageBoxes::instance().question(box, QMessageBox::Yes))
            download->resume();
        else
            stopTransfer(tr("Download canceled"));
        return;
    }

    case Ending::Redirect: {
        // The box uses plain text, so the target address shows exactly as given.
        MessageBoxes::Box box(tr("HTTP"), tr("Redirect to %1 ?").arg(end.redirectTo.toString()));
        box.textFormat = Qt::PlainText;
        if (MessageBoxes::instance().question(box, QMessageBox::Yes)) {
            // On Yes the transfer goes on at the new address; Finish is enabled meanwhile and
            // Download stays off.
            download->followRedirect();
            ui->downloadButton->setEnabled(false);
            ui->button_Done->setEnabled(true);
        } else {
            // Only Cancel is left, and it closes the dialog.
            downloadAborted = true;
            // The transfer is discarded the same way as when the dialog is closed during a
            // transfer.
            download->discard(false);
            ui->downloadButton->setEnabled(false);
            ui->button_Done->setEnabled(false);
        }
        return;
    }

    case Ending::RedirectRefused: {
        ui->statusLabel->setText(tr("Download Interrupted"));
        // The reason is put together in plain text first and then escaped as a whole for the
        // rich-text box.
        const QString reason =
            tr("the redirect to %1 was refused: %2").arg(end.redirectTo.toString(), end.reason);
        MessageBoxes::Box box = updateBox(
            tr("Download Interrupted"),
            tr("Download Interrupted...<br><br><b>REASON:</b> %1.").arg(reason.toHtmlEscaped()),
            Qt::RichText);
        MessageBoxes::instance().information(box);
        stopTransfer(tr("Download canceled"));
        return;
    }

    case Ending::SaveFailed: {
        // The ending may name the file that failed; when it names none, the installer's own file
        // name is used.
        const QString fileName =
            end.file.isEmpty() ? QFileInfo(InstallerPath()).fileName() : end.file;
        MessageBoxes::Box box = updateBox(
            QString(), tr("Unable to save the file %1\n\nREASON: %2.").arg(fileName, end.reason),
            Qt::PlainText);
        MessageBoxes::instance().information(box);
        stopTransfer(tr("Download canceled"));
        return;
    }

    case Ending::NotVerified:
        // Refused now, with the reason, not after the user has agreed to
        // install it; the download has removed it already.
        refuseInstaller(end.reason);
        stopTransfer(tr("The installer could not be verified"));
        return;

    case Ending::Completed:
        // Only a verified installer is ever put in place and offered.
        ui->statusLabel->setText(tr("Finished downloading ..."));
        ui->downloadButton->setEnabled(false);
        ui->button_Done->setEnabled(true);
        ui->button_Cancel->setEnabled(false);
        // downloadComplete is what lets Finish offer the installer. Cancel is disabled, so the
        // buttons now leave only Finish to end the dialog.
        downloadComplete = true;
        return;
    }
}

void DownloadDBUpdate::clearProgress()
{
    // Setting the range again also ends a busy indicator.
    ui->progressBar_Downloaded->setRange(0, 100);
    ui->progressBar_Downloaded->setValue(0);
    ui->Label_Percentage->setText(QStringLiteral("0%"));
    for (QLabel *label : {ui->statusLabel_Speed, ui->statusLabel_TimeLeft, ui->statusLabel_TimeUp,
                          ui->statusLabel_Bytes})
        label->setText(QStringLiteral("0"));
}

void DownloadDBUpdate::stopTransfer(const QString &status)
{
    // Clears what a resume would need, then discards the transfer. With downloadAborted set,
    // Cancel now closes the dialog.
    download->clearResume();
    downloadAborted = true;
    downloadComplete = false;
    download->discard(true);
    ui->button_Done->setEnabled(true);
    ui->downloadButton->setEnabled(true);
    ui->statusLabel->setText(status);
}

// ---- Finish ----------------------------------------------------------------

void DownloadDBUpdate::on_button_Done_clicked()
{
    // An installer file already on disk is not offered until this dialog has completed a download,
    // since downloadComplete starts out false.
    if (QFileInfo::exists(InstallerPath()) && downloadComplete) {
        MessageBoxes::Box box(tr("Confirm Upgrade Action"),
                              tr("A new Zelvan update is ready to be installed \n\nWould you like "
                                 "to update Zelvan now ?"),
                              SuccessPicture, PictureSize);
        box.textFormat = Qt::PlainText;
        // Checked again: the file may have changed since the download.
        if (MessageBoxes::instance().question(box, QMessageBox::No) && verifyInstaller())
            startVerifiedInstaller();
    }
    // The dialog closes whatever the answer. When the installer was started, the quit timer
    // belongs to the application, not to the dialog.
    close();
}

bool DownloadDBUpdate::verifyInstaller()
{
    const QString installer = InstallerPath();
    const QString suffix = InstallerVerifier::instance().signatureSuffix();
    const InstallerVerifier::Result verdict =
        InstallerDownload::check(installer, installer + suffix);
    if (verdict.trusted)
        return true;
    // Never left lying about for someone to start by hand.
    QFile::remove(installer);
    // With an empty suffix the signature path equals the installer path, which has already been
    // removed.
    if (!suffix.isEmpty())
        QFile::remove(installer + suffix);
    // Finish will no longer offer this file.
    downloadComplete = false;
    refuseInstaller(verdict.reason);
    return false;
}

void DownloadDBUpdate::refuseInstaller(const QString &reason)
{
    MessageBoxes::Box box(tr("Installer Not Verified"),
                          tr("The downloaded installer was not started, because it could not "
                             "be verified as the maker's.<br><br><b>REASON:</b> %1<br><br>"
                             "The file has been deleted.")
                              .arg(reason.toHtmlEscaped()),
                          MessageBoxes::warningPicture(), PictureSize);
    box.windowIcon = MessageBoxes::warningPicture();
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().warning(box);
}

void DownloadDBUpdate::startVerifiedInstaller()
{
    const QString installer = InstallerPath();
#ifndef Q_OS_WIN
    // Downloaded files carry no permission to run.
    QFile::setPermissions(installer, QFile::permissions(installer) | QFileDevice::ExeOwner);
#endif
    // On failure the file is kept, its native path is shown, and the program does not quit.
    if (!ProcessLauncher::instance().startDetached(installer, QStringList())) {
        MessageBoxes::Box box(tr("Installer Not Started"),
                              tr("The installer could not be started. It stays in\n%1")
                                  .arg(QDir::toNativeSeparators(installer)),
                              MessageBoxes::warningPicture(), PictureSize);
        box.windowIcon = MessageBoxes::warningPicture();
        box.textFormat = Qt::PlainText;
        MessageBoxes::instance().warning(box);
        return;
    }
    // The installer replaces this program's files: make way for it.
    auto *quit = new QTimer(QCoreApplication::instance());
    quit->setObjectName(QLatin1String(QuitTimerName));
    // The timer is parented to the application, so it outlives the dialog that closes right after
    // this; it fires once, quits and deletes itself.
    quit->setSingleShot(true);
    connect(quit, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    connect(quit, &QTimer::timeout, quit, &QObject::deleteLater);
    quit->start(QuitDelayMs);
}

// ---- Texts and the override warning ----------------------------------------

QString DownloadDBUpdate::TransferSize(qint64 InBytes)
{
    return TransferProgress::TransferSize(InBytes);
}

QString DownloadDBUpdate::Time(qint64 miliseconds)
{
    return msToTime(miliseconds);
}

void DownloadDBUpdate::on_pushButton_warning_clicked()
{
    // The override address comes from UpdateSource.txt, so it is escaped before it goes into the
    // rich text.
    MessageBoxes::Box box(
        tr("Upgrade Source Warning"),
        tr("You are using an unsupported update server<br><br> <b>%1</b> <br><br>Which was set in "
           "the UpdateSource.txt file<br><br>To use the official update servers delete "
           "<b>UpdateSource.txt</b><br><br>Should you have issues with updating from the "
           "unsupported server ...")
            .arg(UpdateSourceUrl.toHtmlEscaped()),
        MessageBoxes::warningPicture(), PictureSize);
    box.windowIcon = MessageBoxes::warningPicture();
    box.textFormat = Qt::RichText;
    MessageBoxes::instance().warning(box);
}
