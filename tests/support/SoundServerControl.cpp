/*
 * Drives the test's sound server through the pactl command: each request is a pactl run with a
 * ten-second limit, and a failure text carries pactl's standard error. Changes are confirmed by
 * polling: waitFor re-checks a condition every 20 ms, handling pending events between tries, until
 * it holds or ten seconds pass. Loading or unloading a null sink waits until `list short sinks`
 * shows or drops its name, and making a sink the default waits until `get-default-sink` reports
 * it. A sink is unloaded by finding the module-null-sink line whose arguments contain
 * sink_name=name and unloading that module by its index.
 */
#include "SoundServerControl.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <functional>

namespace SoundServerControl {

namespace {

// In milliseconds; used both as the limit of one pactl run and as the deadline of one wait.
constexpr int LimitMs = 10000;

bool fail(QString *error, const QString &text)
{
    // Callers may pass a null error; the text is then dropped.
    if (error)
        *error = text;
    return false;
}

// A change the server has been told of is shown by it within moments.
bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(LimitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Pending events are handled between polls, so objects on this thread keep receiving their
        // notifications during the wait.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

bool listed(const QString &name)
{
    QString sinks;
    // A failed listing counts as not listed.
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &sinks))
        return false;
    const QStringList lines = sinks.split('\n');
    return std::any_of(lines.begin(), lines.end(), [&name](const QString &line) {
        const QStringList fields = line.split('\t');
        // The sink name is compared with the second tab-separated field; empty or one-field lines
        // fail the size check and are skipped.
        return fields.size() > 1 && fields[1] == name;
    });
}

QString defaultSink()
{
    QString name;
    // When pactl fails, name stays empty, so it never equals a sink name and the wait goes on.
    pactl({QStringLiteral("get-default-sink")}, &name);
    return name.trimmed();
}

} // namespace

bool pactl(const QStringList &arguments, QString *output, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // A timeout, a crash or a nonzero exit all fail; the output is filled only on success.
    if (!process.waitForFinished(LimitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return fail(error, QStringLiteral("pactl %1: %2")
                               .arg(arguments.join(' '),
                                    QString::fromLocal8Bit(process.readAllStandardError())));
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

bool loadModule(const QString &module, QString *error)
{
    return pactl({QStringLiteral("load-module"), module}, nullptr, error);
}

bool loadNullSink(const QString &name, bool rewinds, QString *error)
{
    QStringList arguments = {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                             QStringLiteral("sink_name=") + name, QStringLiteral("rate=44100"),
                             QStringLiteral("channels=2")};
    // norewinds=1 is added only for the kind that should not rewind.
    if (!rewinds)
        arguments << QStringLiteral("norewinds=1");
    if (!pactl(arguments, nullptr, error))
        return false;
    // The sink is also waited for until the listing shows it.
    return waitUntilListed(name, true, error);
}

bool unloadSink(const QString &name, QString *error)
{
    QString modules;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
               &modules, error))
        return false;
    const QString argument = QStringLiteral("sink_name=") + name;
    for (const QString &line : modules.split('\n')) {
        const QStringList fields = line.split('\t');
        // Module lines are index, name and arguments separated by tabs; the arguments are split on
        // spaces and must hold exactly sink_name=name, so asking for ci_sink does not match a
        // module made with sink_name=ci_sink2. Only the first matching module is unloaded.
        if (fields.size() >= 3 && fields[1] == QLatin1String("module-null-sink") &&
            fields[2].split(' ').contains(argument))
            return pactl({QStringLiteral("unload-module"), fields[0]}, nullptr, error) &&
                   waitUntilListed(name, false, error);
    }
    // Reached when no line matches, including an empty module list.
    return fail(error, QStringLiteral("no sink %1 to unload").arg(name));
}

bool makeDefault(const QString &name, QString *error)
{
    if (!pactl({QStringLiteral("set-default-sink"), name}, nullptr, error))
        return false;
    // Each poll runs pactl get-default-sink again.
    if (!waitFor([&name] { return defaultSink() == name; }))
        return fail(error, QStringLiteral("the default output did not become %1").arg(name));
    return true;
}

bool waitUntilListed(const QString &name, bool shown, QString *error)
{
    if (!waitFor([&] { return listed(name) == shown; }))
        return fail(error, QStringLiteral("the output %1 is %2 listed")
                               .arg(name, shown ? QStringLiteral("not") : QStringLiteral("still")));
    return true;
}

} // namespace SoundServerControl
