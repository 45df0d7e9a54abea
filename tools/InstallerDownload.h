#pragma once

#include "InstallerVerifier.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;

// Fetches the installer into a file, and its detached signature beside it,
// for the download dialog, which asks the user at every ending that needs a
// decision and then calls resume(), followRedirect() or discard().
//
// Both are written under a temporary name beside their own (the name with
// ".partial" added) and put in place only once the installer is whole and
// verifies as the maker's: nothing that stopped part-way, and nothing not
// verified, ever lies under the installer's name or its signature's. A
// transfer that ends in any other way, or is abandoned with its owner,
// removes its temporary files.
//
// The file is written as the data arrives, never held whole in memory, and
// only from answers that carry the file: 200 (the whole file) and 206 (the
// rest, appended only where it starts at the file's current size; any other
// part makes the transfer start again from byte 0). Every write is checked.
// Redirects are reported, not followed, and only to http or https, never from
// https to http, at most MaxRedirects times per start. An error status (400
// and above) ends the transfer as soon as it arrives: its page is never read.
// A transfer ends as Completed only when the file holds as many bytes as the
// server announced.
class InstallerDownload : public QObject
{
    Q_OBJECT
public:
    enum class Ending
    {
        Completed,       // the whole installer, verified, is in place (with its signature)
        Cancelled,       // cancel() ended it
        HostNotFound,    // the server's name could not be resolved
        Refused,         // the server answered with an error status (404 ...): discard()
        Unavailable,     // the server could not serve the file now (5xx): discard()
        Interrupted,     // any other failure: resume() or discard()
        Redirect,        // the server sends us elsewhere: followRedirect() or discard()
        RedirectRefused, // ... to an address we never follow
        SaveFailed,      // a file could not be written
        NotVerified      // the installer is whole but not verified as the maker's: removed
    };

    struct End
    {
        Ending ending = Ending::Completed;
        QString reason;  // for the user: the network layer's or the file's error text
        QUrl redirectTo; // Redirect and RedirectRefused: the address in full
        QString file;    // SaveFailed: the name of the file that could not be written
        // Unavailable: when the server said to ask again (its Retry-After,
        // in UTC); invalid when it said nothing.
        QDateTime retryAt;
    };

    static constexpr int MaxRedirects = 5;
    static constexpr int DefaultStallTimeoutMs = 60000;
    static constexpr int MaxSignatureBytes = 4096;

    explicit InstallerDownload(const QString &installerPath, QObject *parent = nullptr);
    ~InstallerDownload() override;

    // Whether the installer at installer, with its detached signature (where
    // the system uses one) at signature, verifies as the maker's: the
    // system's check against the signer that Settings.ini trusts.
    static InstallerVerifier::Result check(const QString &installer, const QString &signature);

    // Removes what a transfer to installerPath leaves when the program ends
    // during it (killed): the installer's and its signature's temporary
    // files, where they are plain files.
    static void removeLeftovers(const QString &installerPath, const QString &signatureSuffix);

    // Where the signature is fetched from and stored: the installer's address
    // and path followed by this suffix. Empty (the default): no signature.
    void setSignatureSuffix(const QString &suffix) { signatureSuffix = suffix; }
    // A transfer that receives nothing for this long is interrupted.
    void setStallTimeout(int milliseconds) { stallTimeoutMs = milliseconds; }

    // A fresh transfer from byte 0: removes an earlier installer and its
    // signature, makes the temporary file anew in place of whatever lay at
    // its name (never writing through a link or into an earlier file) and
    // sends the request. False, with the file's error text, when the file
    // cannot be made; then nothing is sent.
    bool start(const QUrl &address, QString *fileError);
    // Aborts the running transfer; it ends as Cancelled. Nothing when idle.
    void cancel();
    // After Interrupted: asks the same address for the rest of the file.
    void resume();
    // After Redirect: empties the file and asks the new address.
    void followRedirect();
    // After an ending the user does not go on from: closes the file and
    // removes what it holds of an unfinished transfer; when told, also
    // deletes the installer and its signature from disk.
    void discard(bool deleteFromDisk);
    // The next request asks for the whole file again.
    void clearResume() { resumeDownload = false; }

    bool isRunning() const { return installerReply || signatureReply; }

signals:
    // Byte counts of the current request, as the network layer reports them,
    // for an answer that carries the installer; an answer that does not (an
    // error page, a redirect) reports none.
    void progress(qint64 received, qint64 total);
    void ended(const InstallerDownload::End &end);

private:
    enum class Body
    {
        Undecided,
        Write,   // 200, or a 206 that continues the file
        Discard, // anything else: never written
        Restart  // a 206 for another part: start again from byte 0
    };

    void RequestInstaller(const QUrl &address);
    void httpReadyRead();
    void NetworkErrorHandler();
    void httpDownloadFinished();
    void decideBody();
    void fetchSignature();
    void signatureFinished();
    // Verifies the whole installer (and the signature written beside it, in
    // signature, when one is used) under their temporary names; puts both in
    // place only when it verifies.
    void finish(QFile *signature);
    void releaseReply(QPointer<QNetworkReply> &reply);
    void dropManager();
    void emptyFile();
    void removeUnfinished();
    void end(Ending ending, const QString &reason = QString(), const QUrl &redirectTo = QUrl(),
             const QString &file = QString());
    void finishWith(const End &outcome);
    // Aborts the reply once the signal being handled has returned.
    void abortLater(QNetworkReply *reply);

    const QString installerPath;
    QString signatureSuffix;
    int stallTimeoutMs = DefaultStallTimeoutMs;

    QUrl requestUrl;
    QUrl pendingRedirect;
    QPointer<QNetworkAccessManager> networkManager;
    QPointer<QNetworkReply> installerReply;
    QPointer<QNetworkReply> signatureReply;
    std::unique_ptr<QFile> installerFile;
    QByteArray signature;

    // Whether the next request asks for the rest of the file: set by
    // resume(), cleared only by clearResume() and by a restart from byte 0
    // that the server forced.
    bool resumeDownload = false;
    bool cancelling = false;
    int redirects = 0;

    // The current installer reply.
    Body body = Body::Undecided;
    bool rangeSent = false;
    qint64 expectedSize = -1; // the file's size once this reply is complete; -1: not announced
    int status = 0;
    QString phrase;    // the status's reason phrase
    QDateTime retryAt; // from an error answer's Retry-After
    QString saveError; // set when a write failed
};

Q_DECLARE_METATYPE(InstallerDownload::End)
