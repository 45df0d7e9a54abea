/*
 * Collects, through an inotify descriptor that watches one folder for entries created there or
 * renamed into it, the names of new entries. names() drains every queued event without blocking
 * and appends each name not yet seen, so repeated calls return a growing list in first-seen order.
 * withJournals widens such a list with the journal name beside each entry.
 */
#include "CreatedNames.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

CreatedNames::CreatedNames(const QString &folder)
{
    // Non-blocking, so names() stops at an empty queue instead of waiting; if either call fails,
    // fd stays -1 and names() returns only the names already kept.
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                       IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd);
        fd = -1;
    }
}

CreatedNames::~CreatedNames()
{
    if (fd >= 0)
        ::close(fd);
}

QStringList CreatedNames::names()
{
    alignas(inotify_event) char buffer[64 * 1024];
    while (fd >= 0) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0) {
                const QString name = QFile::decodeName(event->name);
                if (!seen.contains(name))
                    seen << name;
            }
            // Each record is the fixed header followed by len bytes of padded name, so the next
            // record starts right after them.
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    }
    return seen;
}

QStringList withJournals(const QStringList &names)
{
    QStringList leftovers;
    for (const QString &name : names) {
        leftovers << name;
        if (!name.endsWith(QLatin1String("-journal")))
            leftovers << name + QLatin1String("-journal");
    }
    leftovers.removeDuplicates();
    return leftovers;
}
