/*
 * Each shown box is recorded. If runEventsWhileShown set a predicate, the box runs a local event
 * loop. Then it answers: Ok for non-questions, otherwise the next queued answer or the box's
 * default button.
 */
#include "FakeMessageBoxes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

void FakeMessageBoxes::runEventsWhileShown(std::function<bool()> until, int limit)
{
    closeWhen = std::move(until);
    limitMs = limit;
}

QMessageBox::StandardButton FakeMessageBoxes::show(const Box &box)
{
    boxes.append(box);
    if (closeWhen)
        runEvents();
    if (box.kind != Kind::Question)
        return QMessageBox::Ok;
    return answers.isEmpty() ? box.defaultButton : answers.dequeue();
}

void FakeMessageBoxes::runEvents() const
{
    // Copies: a box shown meanwhile may change the mode.
    const std::function<bool()> until = closeWhen;
    const int limit = limitMs;
    QElapsedTimer open;
    open.start();
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(5);
    bool held = false;
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        // Checked every 5 ms. The turn after the predicate first returns true quits the loop, and
        // so does any turn after the limit has passed.
        if (held || open.elapsed() > limit)
            loop.quit();
        else
            held = until();
    });
    turn.start();
    loop.exec();
}
