/*
 * Fetches the version file, limits both the time and the size of the answer, and turns the result
 * into an Outcome. start() drops any running request, makes a fresh manager and reply, and arms
 * the single-shot deadline. onReadyRead collects up to MaxBodyBytes, onError reports a failed
 * transfer, and onFinished parses, judges and emits. parseVersion, versionText and judge are
 * static and decide without the network.
 */
#include "VersionCheck.h"

#include "ProductVersion.h"
#include "TrayIcon.h"
#include "UpdateSource.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

const char *const VersionCheck::ProgramVersion = ProductVersion::Number;

VersionCheck::VersionCheck(QObject *parent) : QObject(parent)
{
    // Registered so Outcome can travel through queued signal connections.
    qRegisterMetaType<VersionCheck::Outcome>();
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, &VersionCheck::giveUp);
}

VersionCheck::~VersionCheck()
{
    dropCurrent();
}

double VersionCheck::parseVersion(const QByteArray &body)
{
    QByteArray text = body;
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    bool ok = false;
    const double value = QString::fromUtf8(text).trimmed().toDouble(&ok);
    // A hundred nines or -1e308 parse as numbers but are no version.
    const double tooLarge = std::pow(10.0, MaxVersionDigits);
    return ok && std::isfinite(value) && std::fabs(value) < tooLarge ? value : 0.0;
}

QString VersionCheck::versionText(double version)
{
    // 2.10 gives "2.1", 1234567 gives "1.23457e+06".
    return QString::number(version, 'g', 6);
}

VersionCheck::Outcome VersionCheck::judge(double newest)
{
    const QString tN = versionText(newest);
    const QString tC = versionText(parseVersion(ProgramVersion));
    Outcome o;
    o.newVersion = tN;
    // Compared as texts, code unit by code unit, as the program always did:
    // "10" sorts before "2" and therefore reads as a development build.
    if (tC < tN) {
        o.result = Result::UpdateAvailable;
        // The status shows ProgramVersion as written, not its formatted text.
        o.statusText = tr("An update is available - New Version: %1 Your Version: %2")
                           .arg(tN, QString::fromLatin1(ProgramVersion));
    } else if (tN == tC) {
        o.result = Result::UpToDate;
        o.statusText = tr("Zelvan is currently up to date");
    } else if (tN != QLatin1String("0")) {
        o.result = Result::DevelopmentBuild;
        o.statusText = tr("Development Test Build");
    } else {
        o.result = Result::Unavailable;
        o.statusText = tr("Unable to check for updates at this time");
    }
    return o;
}

void VersionCheck::start()
{
    dropCurrent();
    body.clear();
    bodyComplete = false;
    requested = UpdateSource::versionFileUrl();
    emit checkStarted();

    manager = new QNetworkAccessManager(this);
    QNetworkRequest request(requested);
    // Follow a moved version file, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = manager->get(request);
    // Limits what Qt buffers for the reply, so a long answer is held back rather than stored.
    reply->setReadBufferSize(MaxBodyBytes);
    connect(reply, &QNetworkReply::readyRead, this, &VersionCheck::onReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &VersionCheck::onError);
    connect(reply, &QNetworkReply::finished, this, &VersionCheck::onFinished);
    deadline.start(timeoutMs);
}

void VersionCheck::onReadyRead()
{
    if (bodyComplete || !reply)
        return;
    // Reads only what still fits: with 200 bytes held, at most 56 more.
    body += reply->read(MaxBodyBytes - body.size());
    if (body.size() >= MaxBodyBytes) {
        // A version file is a few bytes; whatever follows is not read.
        bodyComplete = true;
        // The abort then brings errorOccurred and finished; bodyComplete keeps onError silent and
        // lets onFinished parse the bytes held.
        reply->abort();
    }
}

void VersionCheck::onError()
{
    if (bodyComplete)
        return;
    emit serverOffline(tr("Zelvan Servers Offline"));
}

void VersionCheck::onFinished()
{
    deadline.stop();
    QNetworkReply *finished = reply;
    if (!finished)
        return;
    // 0 when there is no HTTP status, which fails the 2xx test.
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    double newest = 0;
    // An error page is no version file, whatever its body says.
    if (bodyComplete ||
        (finished->error() == QNetworkReply::NoError && status >= 200 && status < 300)) {
        if (!bodyComplete)
            body += finished->read(MaxBodyBytes - body.size());
        newest = parseVersion(body);
    }
    // Clears reply before the signals, so isRunning() is false for checkFinished receivers; the
    // reply is deleted later rather than inside its own finished signal.
    dropCurrent();

    const Outcome outcome = judge(newest);
    if (outcome.updateAvailable())
        offerUpdate(outcome);
    emit checkFinished(outcome);
}

void VersionCheck::giveUp()
{
    if (reply)
        reply->abort(); // reports OperationCanceledError, then finished
}

void VersionCheck::dropCurrent()
{
    deadline.stop();
    if (reply) {
        QNetworkReply *old = reply;
        reply.clear();
        // Disconnecting before the abort keeps the dropped reply's errorOccurred and finished away
        // from onError and onFinished, which would otherwise report the old check as offline or
        // finished.
        disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    if (manager) {
        manager->deleteLater();
        manager.clear();
    }
}

void VersionCheck::offerUpdate(const Outcome &outcome)
{
    TrayIcon &tray = TrayIcon::instance();
    tray.setClickHandler(this, [this] { emit updateOfferClicked(); });
    tray.showMessage(tr("Update Zelvan"),
                     tr("An update is available\n\nNew Version: %1").arg(outcome.newVersion),
                     QSystemTrayIcon::Information, 100000);
}
