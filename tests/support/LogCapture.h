#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

// Collects the debug log of every thread while it exists, so a test can check
// the program's log texts. Only one may exist at a time. Warnings and worse
// are also passed on to the previous handler, so they show when a test fails.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const;
    // How many messages are exactly this text.
    int count(const QString &text) const;
    // The messages, in order, that are one of these texts.
    QStringList only(const QStringList &texts) const;
    void clear();

    // Runs action right after the first message that is exactly text, on the
    // thread that logs it (a test can act at a precise point of a worker).
    void onFirst(const QString &text, std::function<void()> action);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex mutex;
    QStringList collected;
    struct Hook
    {
        QString text;
        std::function<void()> action;
    };
    std::vector<Hook> hooks;
    QtMessageHandler previous = nullptr;
};
