#pragma once

#include "InstallerDownload.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace Ui {
class DownloadDBUpdate;
}

// The installer download: fetches the newest installer into _Install with
// progress, rate and time left, can be cancelled and resumed, shows the
// server's change log on its second tab, and on "Finish" starts the installer
// once it is verified as the maker's, then quits the program a second later.
//
// The installer comes from line 2 of UpdateSource.txt when that file exists
// (pushButton_warning then says so), else from the built-in address.
class DownloadDBUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit DownloadDBUpdate(QWidget *parent = nullptr);
    ~DownloadDBUpdate() override;

    // <home>/Zelvan/_Install/Zelvan-Installer.exe
    static QString InstallerPath();
    // Removes what a download the program was killed during left in _Install.
    static void removeLeftovers();
    QUrl installerUrl() const { return InstallerUrl; }

    // How long the program waits after starting the installer before it quits.
    static constexpr int QuitDelayMs = 1000;
    // The object name of the timer that quits the program after the start.
    static const char *const QuitTimerName;
    // The change log is a page, not a download: anything larger is refused.
    static constexpr qint64 MaxChangeLogBytes = 1024 * 1024;

public slots:
    void on_button_Cancel_clicked();
    void httpDownloadFinished(const InstallerDownload::End &end);
    void updateDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void cancelDownload();
    void StartDownload();
    void on_downloadButton_clicked();
    void on_button_Done_clicked();
    QString TransferSize(qint64 InBytes);
    QString Time(qint64 miliseconds);
    void on_pushButton_warning_clicked();
    void parseDevLog();
    void GetDevLogFromServer();
    void GetDevLogError();

private:
    // The endings after which no transfer runs: the file goes, Download and
    // Finish are enabled again.
    void stopTransfer(const QString &status);
    // The progress widgets as before any transfer: nothing completed.
    void clearProgress();
    // Whether the installer on disk verifies as the maker's; when it does
    // not, it is deleted with its signature and the user is told why.
    bool verifyInstaller();
    // Tells the user that the downloaded installer was refused, and why.
    void refuseInstaller(const QString &reason);
    void startVerifiedInstaller();

    Ui::DownloadDBUpdate *ui;
    InstallerDownload *download;
    QPointer<QNetworkAccessManager> changeLogManager;
    QPointer<QNetworkReply> changeLogReply;
    QByteArray changeLog;

    QUrl InstallerUrl;
    QString UpdateSourceUrl;
    QElapsedTimer downloadTime;
    bool downloadAborted = true;
    bool downloadComplete = false;
};
