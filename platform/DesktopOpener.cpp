#include "DesktopOpener.h"

#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop's opener, run for one address. It goes with what it reports to:
// from then on it reports nothing, and it is stopped without the toolkit's
// warning about a program still running.
class OpenerProcess : public QProcess
{
public:
    using QProcess::QProcess;
    ~OpenerProcess() override
    {
        disconnect();
        if (state() != NotRunning) {
            kill();
            waitForFinished(StopWaitMs);
        }
    }

private:
    static constexpr int StopWaitMs = 1000;
};
#endif

} // namespace

DesktopOpener &DesktopOpener::system()
{
    static SystemDesktopOpener opener;
    return opener;
}

bool DesktopOpener::openForUser(const QString &path, const QString &what, QObject *owner)
{
    if (openWatched(QUrl::fromLocalFile(path), owner, [path, what] { showNotOpened(path, what); }))
        return true;
    showNotOpened(path, what);
    return false;
}

void DesktopOpener::showNotOpened(const QString &path, const QString &what)
{
    MessageBoxes::Box box(
        QCoreApplication::translate("DesktopOpener", "Could Not Open"),
        QCoreApplication::translate("DesktopOpener",
                                    "%1 could not be opened: no program on this computer was "
                                    "found to show it.\n\nYou find it here:\n%2")
            .arg(what, QDir::toNativeSeparators(path)),
        MessageBoxes::warningPicture());
    box.windowIcon = MessageBoxes::warningPicture();
    // Paths carry names typed by users.
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().warning(box);
}

bool SystemDesktopOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktopOpener::openWatched(const QUrl &url, QObject *owner, std::function<void()> failed)
{
    QObject *reportTo = owner ? owner : QCoreApplication::instance();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The toolkit asks this same opener, but only learns whether it started:
    // one that finds no program for the folder or file ends a few seconds
    // later with a failure, and that is watched here.
    auto *opener = new OpenerProcess(reportTo);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QString::fromLatin1(url.toEncoded())});
    // What the opener starts may outlive it: it gets no pipe that closes with
    // the opener, only our own output and no input.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), opener,
                     [opener, reportTo, failed](int code, QProcess::ExitStatus status) {
                         // Reported from the event loop, not inside the
                         // opener's own signal: the box runs events, and the
                         // opener is deleted before it comes up.
                         if (status != QProcess::NormalExit || code != 0)
                             QTimer::singleShot(0, reportTo, failed);
                         opener->deleteLater();
                     });
    opener->start();
    if (opener->waitForStarted())
        return true;
    delete opener;
    // No such opener on this system: the toolkit's other ways, unwatched.
#else
    Q_UNUSED(reportTo);
    Q_UNUSED(failed);
#endif
    return QDesktopServices::openUrl(url);
}
