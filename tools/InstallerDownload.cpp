#include "InstallerDownload.h"

#include "NewFile.h"
#include "SettingsFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>

#include <exception>

namespace {

const QFileDevice::Permissions RunPermissions =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// The network layer reads ahead at most this much while the disk catches up.
constexpr qint64 ReadBufferBytes = 1024 * 1024;

// The name a file is written under until it is whole.
QString partialPath(const QString &path)
{
    return path + QStringLiteral(".partial");
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// "bytes first-last/total" (total may be "*", given back as -1).
bool parseContentRange(const QByteArray &header, qint64 *first, qint64 *last, qint64 *total)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(header.trimmed()));
    if (!m.hasMatch())
        return false;
    bool ok1 = false, ok2 = false, ok3 = true;
    *first = m.captured(1).toLongLong(&ok1);
    *last = m.captured(2).toLongLong(&ok2);
    *total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong(&ok3);
    return ok1 && ok2 && ok3 && *first <= *last && (*total < 0 || *last < *total);
}

// When a Retry-After header says to ask again, in UTC: a number of seconds
// from now, or an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"). Invalid when
// there is none or it cannot be read.
QDateTime retryTime(const QByteArray &header, const QDateTime &now)
{
    const QString value = QString::fromLatin1(header).trimmed();
    if (value.isEmpty())
        return QDateTime();
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    if (isNumber)
        return seconds >= 0 ? now.toUTC().addSecs(seconds) : QDateTime();
    QDateTime date =
        QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    date.setTimeSpec(Qt::UTC);
    return date;
}

} // namespace

InstallerDownload::InstallerDownload(const QString &installerPath, QObject *parent)
    : QObject(parent), installerPath(installerPath)
{
    qRegisterMetaType<InstallerDownload::End>();
}

InstallerVerifier::Result InstallerDownload::check(const QString &installer,
                                                   const QString &signature)
{
    const QString trusted =
        SettingsFile::text(*SettingsFile::open(), InstallerVerifier::trustSettingKey());
    return InstallerVerifier::instance().verify(installer, signature, trusted);
}

void InstallerDownload::removeLeftovers(const QString &installerPath,
                                        const QString &signatureSuffix)
{
    for (const QString &path :
         {partialPath(installerPath), partialPath(installerPath + signatureSuffix)}) {
        const QFileInfo entry(path);
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(path);
    }
}

InstallerDownload::~InstallerDownload()
{
    // Abandoned with its owner: nothing can resume the transfer any more.
    releaseReply(installerReply);
    releaseReply(signatureReply);
    removeUnfinished();
}

bool InstallerDownload::start(const QUrl &address, QString *fileError)
{
    releaseReply(installerReply);
    releaseReply(signatureReply);
    dropManager();
    networkManager = new QNetworkAccessManager(this);
    requestUrl = address;
    pendingRedirect.clear();
    redirects = 0;
    cancelling = false;

    // A signature left by an earlier download must never pass for this one,
    // nor an earlier installer stay under the name this one is to take.
    if (!signatureSuffix.isEmpty())
        QFile::remove(installerPath + signatureSuffix);
    QFile::remove(installerPath);
    // A new file rather than one left earlier emptied: that may be a file
    // someone linked to from elsewhere. Nothing downloaded may run before it
    // is verified, and nothing is written through a link.
    installerFile.reset();
    auto file = std::make_unique<QFile>(partialPath(installerPath));
    // Unbuffered: a write that fails (a full disk) fails at once, not at some
    // later flush.
    if (!NewFile::replace(*file, QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        ((file->permissions() & RunPermissions) &&
         !file->setPermissions(file->permissions() & ~RunPermissions))) {
        if (fileError)
            *fileError = file->errorString();
        return false;
    }
    installerFile = std::move(file);
    RequestInstaller(requestUrl);
    return true;
}

void InstallerDownload::cancel()
{
    if (!isRunning())
        return;
    cancelling = true;
    try {
        // The reply reports its error and its end before abort() returns.
        if (installerReply)
            installerReply->abort();
        else if (signatureReply)
            signatureReply->abort();
    } catch (const std::exception &e) {
        qDebug().noquote() << "Error: " + QString::fromLocal8Bit(e.what());
    }
}

void InstallerDownload::resume()
{
    if (!installerFile)
        return;
    resumeDownload = true;
    RequestInstaller(requestUrl);
}

void InstallerDownload::followRedirect()
{
    if (!installerFile || pendingRedirect.isEmpty())
        return;
    requestUrl = pendingRedirect;
    pendingRedirect.clear();
    ++redirects;
    // The redirect's own answer never reached the file; whatever an earlier
    // answer left there is not part of the new one.
    emptyFile();
    RequestInstaller(requestUrl);
}

void InstallerDownload::discard(bool deleteFromDisk)
{
    releaseReply(installerReply);
    releaseReply(signatureReply);
    pendingRedirect.clear();
    removeUnfinished();
    if (deleteFromDisk) {
        QFile::remove(installerPath);
        if (!signatureSuffix.isEmpty())
            QFile::remove(installerPath + signatureSuffix);
    }
    dropManager();
}

void InstallerDownload::RequestInstaller(const QUrl &address)
{
    body = Body::Undecided;
    rangeSent = false;
    expectedSize = -1;
    status = 0;
    phrase.clear();
    retryAt = QDateTime();
    saveError.clear();
    if (!networkManager)
        networkManager = new QNetworkAccessManager(this);

    QNetworkRequest request(address);
    // The dialog asks before it goes anywhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The bytes of the file itself: a compressed answer would make the file's
    // size and the range the server counts in two different things.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(stallTimeoutMs);
    if (resumeDownload) {
        installerFile->flush();
        request.setRawHeader("Range", "bytes=" + QByteArray::number(installerFile->size()) + '-');
        rangeSent = true;
    }
    installerReply = networkManager->get(request);
    installerReply->setReadBufferSize(ReadBufferBytes);
    // The status decides before any of the body is read.
    connect(installerReply, &QNetworkReply::metaDataChanged, this, [this] {
        if (installerReply && installerFile && body == Body::Undecided)
            decideBody();
    });
    connect(installerReply, &QNetworkReply::readyRead, this, &InstallerDownload::httpReadyRead);
    connect(installerReply, &QNetworkReply::downloadProgress, this,
            [this](qint64 received, qint64 total) {
                if (!installerReply || !installerFile)
                    return;
                if (body == Body::Undecided)
                    decideBody();
                // An error page's bytes are no part of the installer.
                if (body == Body::Write)
                    emit progress(received, total);
            });
    connect(installerReply, &QNetworkReply::finished, this,
            &InstallerDownload::httpDownloadFinished);
    connect(installerReply, &QNetworkReply::errorOccurred, this,
            &InstallerDownload::NetworkErrorHandler);
}

void InstallerDownload::decideBody()
{
    QNetworkReply *reply = installerReply;
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return; // no answer yet
    if (status >= 400) {
        // Refused: nothing of the page is read, however long it is or
        // however slowly it comes.
        phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        retryAt = retryTime(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
        body = Body::Discard;
        abortLater(reply);
        return;
    }
    if (status == 200) {
        // The whole file, also as the answer to a resumed request: it
        // replaces what is there.
        if (installerFile->size() > 0)
            emptyFile();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        expectedSize = length.isValid() ? length.toLongLong() : -1;
        body = Body::Write;
        return;
    }
    if (status == 206) {
        qint64 first = 0, last = 0, total = 0;
        if (parseContentRange(reply->rawHeader("Content-Range"), &first, &last, &total) &&
            first == installerFile->size()) {
            expectedSize = total >= 0 ? total : last + 1;
            body = Body::Write;
        } else if (rangeSent) {
            body = Body::Restart;
            abortLater(reply);
        } else {
            body = Body::Discard;
        }
        return;
    }
    body = Body::Discard;
}

void InstallerDownload::abortLater(QNetworkReply *reply)
{
    if (reply->isFinished())
        return;
    // Not from inside the reply's own signal.
    QPointer<QNetworkReply> ending = reply;
    QMetaObject::invokeMethod(
        this,
        [ending] {
            if (ending)
                ending->abort();
        },
        Qt::QueuedConnection);
}

void InstallerDownload::httpReadyRead()
{
    QNetworkReply *reply = installerReply;
    if (!reply || !installerFile)
        return;
    if (body == Body::Undecided)
        decideBody();
    if (body != Body::Write || !saveError.isEmpty()) {
        if (reply->isOpen())
            reply->skip(reply->bytesAvailable());
        return;
    }
    while (reply->bytesAvailable() > 0) {
        const QByteArray data = reply->readAll();
        if (installerFile->write(data) != data.size()) {
            saveError = installerFile->errorString();
            abortLater(reply);
            return;
        }
    }
}

void InstallerDownload::NetworkErrorHandler()
{
    if (!installerFile || !installerFile->isOpen())
        return;
    // Whatever arrived before the error goes to disk first, so that a resume
    // asks for exactly what is missing.
    httpReadyRead();
    qDebug() << "NETWORK ERR :: Flushing piped data to file...";
    if (installerFile->flush()) {
        qDebug() << "PIPE FLUSH :: Successful...";
        qDebug() << installerFile->size();
    }
}

void InstallerDownload::httpDownloadFinished()
{
    QNetworkReply *reply = installerReply;
    if (!reply)
        return;
    httpReadyRead();
    if (body == Body::Undecided)
        decideBody();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const Body decided = body;
    releaseReply(installerReply);

    if (cancelling) {
        end(Ending::Cancelled);
        return;
    }
    if (!saveError.isEmpty()) {
        end(Ending::SaveFailed, saveError, QUrl(), fileName(installerPath));
        return;
    }
    if (decided == Body::Restart) {
        emptyFile();
        resumeDownload = false;
        RequestInstaller(requestUrl);
        return;
    }
    if (error == QNetworkReply::HostNotFoundError) {
        end(Ending::HostNotFound, errorText);
        return;
    }
    if (status >= 400) {
        // The server has the file refused, not cut short: asking again for
        // the rest would only be refused again. A server error (5xx) may
        // pass: the server could not serve the file now.
        const QString answered =
            phrase.isEmpty()
                ? tr("the server answered with status %1").arg(status)
                : tr("the server answered with status %1 (%2)").arg(status).arg(phrase);
        if (status >= 500) {
            End outcome;
            outcome.ending = Ending::Unavailable;
            outcome.reason = answered;
            outcome.retryAt = retryAt;
            finishWith(outcome);
        } else {
            end(Ending::Refused, answered);
        }
        return;
    }
    if (error == QNetworkReply::OperationCanceledError) {
        // Nobody cancelled: the transfer timed out.
        end(Ending::Interrupted,
            tr("The server sent nothing for %1 seconds").arg(qMax(1, stallTimeoutMs / 1000)));
        return;
    }
    if (error != QNetworkReply::NoError) {
        end(Ending::Interrupted, errorText);
        return;
    }
    if (!target.isEmpty()) {
        const QUrl next = requestUrl.resolved(target);
        const QString scheme = next.scheme().toLower();
        QString refusal;
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            refusal = tr("only http and https addresses are followed");
        else if (requestUrl.scheme().toLower() == QLatin1String("https") &&
                 scheme == QLatin1String("http"))
            refusal = tr("a secure (https) address is never left for an insecure (http) one");
        else if (redirects >= MaxRedirects)
            refusal = tr("the server redirected more than %1 times").arg(MaxRedirects);
        if (!refusal.isEmpty()) {
            end(Ending::RedirectRefused, refusal, next);
            return;
        }
        pendingRedirect = next;
        end(Ending::Redirect, QString(), next);
        return;
    }
    if (decided != Body::Write) {
        end(Ending::Interrupted,
            status == 206
                ? tr("the server sent a part of the installer that does not continue "
                     "the file")
                : tr("the server answered with status %1 instead of the installer").arg(status));
        return;
    }
    if (expectedSize >= 0 && installerFile->size() != expectedSize) {
        end(Ending::Interrupted, tr("the connection ended before the whole installer arrived"));
        return;
    }
    // Whole, yet still under its temporary name until it verifies.
    if (signatureSuffix.isEmpty())
        finish(nullptr);
    else
        fetchSignature();
}

void InstallerDownload::fetchSignature()
{
    signature.clear();
    QUrl address = requestUrl;
    address.setPath(address.path() + signatureSuffix);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(stallTimeoutMs);
    signatureReply = networkManager->get(request);
    connect(signatureReply, &QNetworkReply::readyRead, this, [this] {
        if (!signatureReply)
            return;
        signature += signatureReply->read(MaxSignatureBytes + 1 - signature.size());
        if (signature.size() > MaxSignatureBytes)
            signatureReply->abort(); // no signature is this large
    });
    connect(signatureReply, &QNetworkReply::finished, this, &InstallerDownload::signatureFinished);
}

void InstallerDownload::signatureFinished()
{
    QNetworkReply *reply = signatureReply;
    if (!reply)
        return;
    if (signature.size() <= MaxSignatureBytes && reply->isOpen())
        signature += reply->read(MaxSignatureBytes + 1 - signature.size());
    const int signatureStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString missing; // why there is no signature; empty: it arrived
    if (signature.size() > MaxSignatureBytes)
        missing = tr("the server's answer is larger than any signature");
    else if (reply->error() == QNetworkReply::OperationCanceledError)
        missing = tr("the server sent nothing for %1 seconds").arg(qMax(1, stallTimeoutMs / 1000));
    else if (reply->error() != QNetworkReply::NoError)
        missing = reply->errorString();
    else if (signatureStatus != 200)
        missing = tr("the server answered with status %1").arg(signatureStatus);
    releaseReply(signatureReply);
    if (cancelling) {
        signature.clear();
        end(Ending::Cancelled);
        return;
    }
    if (!missing.isEmpty()) {
        // Nothing can resume from here: the installer goes at once.
        signature.clear();
        removeUnfinished();
        end(Ending::NotVerified,
            tr("The installer's signature could not be read from the server: %1.").arg(missing));
        return;
    }
    // Made anew like the installer: a link put at its name is never written
    // through, and a signature that could not be written whole (a full disk)
    // leaves nothing.
    const QString path = installerPath + signatureSuffix;
    QFile file(partialPath(path));
    const bool written = NewFile::replace(file) && NewFile::writeAll(file, signature);
    signature.clear();
    if (!written) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(file.fileName());
        removeUnfinished();
        end(Ending::SaveFailed, reason, QUrl(), fileName(path));
        return;
    }
    finish(&file);
}

void InstallerDownload::finish(QFile *signatureFile)
{
    const QString signaturePartial = signatureFile ? signatureFile->fileName() : QString();
    const auto dropSignature = [&] {
        if (signatureFile) {
            NewFile::removeOwn(*signatureFile);
            signatureFile->close();
        }
    };
    const InstallerVerifier::Result verdict = check(partialPath(installerPath), signaturePartial);
    if (!verdict.trusted) {
        dropSignature();
        removeUnfinished();
        end(Ending::NotVerified, verdict.reason);
        return;
    }
    // The signature first: an installer under its name always has its own
    // beside it, for the check before it starts.
    const QString signaturePath = installerPath + signatureSuffix;
    QString placeError;
    if (signatureFile && !NewFile::putInPlace(*signatureFile, signaturePath, &placeError)) {
        dropSignature();
        removeUnfinished();
        end(Ending::SaveFailed, placeError, QUrl(), fileName(signaturePath));
        return;
    }
    if (signatureFile)
        signatureFile->close();
    if (!NewFile::putInPlace(*installerFile, installerPath, &placeError)) {
        if (signatureFile)
            QFile::remove(signaturePath);
        removeUnfinished();
        end(Ending::SaveFailed, placeError, QUrl(), fileName(installerPath));
        return;
    }
    installerFile.reset();
    end(Ending::Completed);
}

void InstallerDownload::releaseReply(QPointer<QNetworkReply> &reply)
{
    if (!reply)
        return;
    QNetworkReply *old = reply;
    reply.clear();
    disconnect(old, nullptr, this, nullptr);
    if (!old->isFinished())
        old->abort();
    // A reply that has ended goes after the current event, never at once.
    old->deleteLater();
}

void InstallerDownload::dropManager()
{
    if (networkManager) {
        networkManager->deleteLater();
        networkManager.clear();
    }
}

void InstallerDownload::removeUnfinished()
{
    if (!installerFile)
        return;
    NewFile::removeOwn(*installerFile);
    installerFile.reset();
}

void InstallerDownload::emptyFile()
{
    installerFile->resize(0);
    installerFile->seek(0);
}

void InstallerDownload::end(Ending ending, const QString &reason, const QUrl &redirectTo,
                            const QString &file)
{
    End outcome;
    outcome.ending = ending;
    outcome.reason = reason;
    outcome.redirectTo = redirectTo;
    outcome.file = file;
    finishWith(outcome);
}

void InstallerDownload::finishWith(const End &outcome)
{
    cancelling = false;
    emit ended(outcome);
}
