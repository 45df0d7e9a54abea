#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the update server for the newest program version and judges the
// answer against our own version "2.0".
//
// The main window owns one VersionCheck and calls start() at start-up and
// from "Check For Updates". It shows the welcome page from the signals:
//   checkStarted()            busy: hide UpdateBtn and label_updateStatus,
//                             show progressBar_Update as a busy bar
//   serverOffline(text)       the transfer failed: hide the bar, show text
//                             ("Zelvan Servers Offline") in label_updateStatus;
//                             checkFinished always follows and replaces it
//   checkFinished(outcome)    hide the bar, show outcome.statusText in
//                             label_updateStatus, UpdateBtn shown only when
//                             outcome.updateAvailable()
//   updateOfferClicked()      the user clicked the update balloon
// When an update is available the check itself puts the "Update Zelvan"
// balloon up through the platform tray and makes updateOfferClicked() the
// balloon's only click reaction.
//
// Every check sends a fresh request; starting one while another runs drops
// the earlier one without a word. A check always ends: a server that does not
// answer within timeout() is given up ("Zelvan Servers Offline", then
// "Unable to check for updates at this time"), and at most MaxBodyBytes of
// the answer are read.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        UpdateAvailable,
        UpToDate,
        DevelopmentBuild,
        Unavailable
    };

    struct Outcome
    {
        Result result = Result::Unavailable;
        QString statusText; // the text for label_updateStatus
        QString newVersion; // the server's version as shown ("2.1"); "0" when none
        bool updateAvailable() const { return result == Result::UpdateAvailable; }
    };

    static const char *const ProgramVersion; // "2.0"
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int MaxBodyBytes = 256;
    // A version has at most this many digits before its point (1000000 is one).
    static constexpr int MaxVersionDigits = 7;

    explicit VersionCheck(QObject *parent = nullptr);
    ~VersionCheck() override;

    // Whole time a check may take before it is given up.
    void setTimeout(int milliseconds) { timeoutMs = milliseconds; }
    int timeout() const { return timeoutMs; }

    bool isRunning() const { return !reply.isNull(); }
    // The address the running (or latest) check asked.
    QUrl address() const { return requested; }

    // The newest version in a version file's body: the text up to its first
    // NUL byte, as UTF-8, read as a decimal number with "." as separator and
    // white space around it allowed. Anything else (words, HTML, infinities,
    // a number with more than MaxVersionDigits digits before the point)
    // counts as 0.
    static double parseVersion(const QByteArray &body);
    // A version number as compared and shown: format "g", 6 significant digits
    // (2.0 -> "2", 2.10 -> "2.1", 1000000 -> "1e+06").
    static QString versionText(double version);
    // What the welcome page says for the server's newest version.
    static Outcome judge(double newest);

public slots:
    // Sends a new check (readDBUpdateFile).
    void start();

signals:
    void checkStarted();
    void serverOffline(const QString &text);
    void checkFinished(const VersionCheck::Outcome &outcome);
    void updateOfferClicked();

private:
    void onReadyRead();
    void onError();
    void onFinished();
    void giveUp();
    void dropCurrent();
    void offerUpdate(const Outcome &outcome);

    QPointer<QNetworkAccessManager> manager;
    QPointer<QNetworkReply> reply;
    QTimer deadline;
    QUrl requested;
    QByteArray body;
    bool bodyComplete = false; // enough of the body was read; the rest is not wanted
    int timeoutMs = DefaultTimeoutMs;
};

Q_DECLARE_METATYPE(VersionCheck::Outcome)
