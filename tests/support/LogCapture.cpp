/*
 * While an instance lives, its static handle() is Qt's message handler for every thread. Each
 * message is appended under the mutex, and the first hook with exactly that text is taken out. The
 * hook's action runs after the lock is released, and warnings and worse then go on to the handler
 * that was installed before. The query methods copy or count the collected texts under the same
 * mutex.
 */
#include "LogCapture.h"

#include <QMutexLocker>

namespace {
// The one capture that handle() feeds. The constructor sets it and the destructor clears it.
LogCapture *active = nullptr;
}

LogCapture::LogCapture()
{
    Q_ASSERT(!active);
    active = this;
    previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    active = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogCapture *capture = active;
    if (!capture)
        return;
    // The action is moved out and run only after the lock is gone, so it may log or call this
    // object's methods without blocking on its own mutex.
    std::function<void()> action;
    {
        QMutexLocker lock(&capture->mutex);
        capture->collected.append(text);
        for (auto hook = capture->hooks.begin(); hook != capture->hooks.end(); ++hook) {
            if (hook->text == text) {
                action = std::move(hook->action);
                // Erasing makes each hook fire once. Only the first matching hook fires per
                // message.
                capture->hooks.erase(hook);
                break;
            }
        }
    }
    if (action)
        action();
    // Debug and info messages stop here, so they never reach the previous handler.
    if (type != QtDebugMsg && type != QtInfoMsg && capture->previous)
        capture->previous(type, context, text);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&mutex);
    return collected;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&mutex);
    return int(collected.count(text));
}

QStringList LogCapture::only(const QStringList &texts) const
{
    QMutexLocker lock(&mutex);
    QStringList found;
    for (const QString &message : collected) {
        if (texts.contains(message))
            found.append(message);
    }
    return found;
}

void LogCapture::onFirst(const QString &text, std::function<void()> action)
{
    QMutexLocker lock(&mutex);
    hooks.push_back({text, std::move(action)});
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex);
    collected.clear();
}
