#pragma once

#include "InstalledFake.h"
#include "MessageBoxes.h"

#include <QQueue>
#include <QVector>

#include <functional>

// Records every box instead of showing it and answers questions from a queue
// the test fills beforehand:
//   FakeMessageBoxes boxes;
//   boxes.answerNext(QMessageBox::No);   // the next question is answered No
//   ... trigger the action ...
//   QCOMPARE(boxes.last().title, QString("Confirm Exit"));
// Only questions take queued answers; other boxes answer Ok. A question with
// no answer queued gets its default button. Nothing ever blocks, and no box
// runs events unless the test asks for it (runEventsWhileShown).
class FakeMessageBoxes : public InstalledFake<MessageBoxes>
{
public:
    void answerNext(QMessageBox::StandardButton answer) { answers.enqueue(answer); }
    int unusedAnswers() const { return answers.size(); }

    // Every box shown so far, oldest first, with its kind and default button.
    const QVector<Box> &shown() const { return boxes; }
    int count() const { return boxes.size(); }
    // The latest box; an empty box when none was shown.
    Box last() const { return boxes.isEmpty() ? Box() : boxes.last(); }
    void clear() { boxes.clear(); }

    // From now on every box stays "on screen" as a real one does while the
    // user reads it: it runs an event loop of its own (sockets, processes and
    // timers carry on, and what is deleted later from inside it is deleted)
    // until `closeWhen` holds or `limitMs` have passed. closeWhen is asked
    // every few milliseconds; the box closes one turn after it first holds,
    // so that what the last events set off has run too. A null closeWhen
    // ends the mode.
    void runEventsWhileShown(std::function<bool()> closeWhen, int limitMs = 10000);

    QMessageBox::StandardButton show(const Box &box) override;

private:
    void runEvents() const;

    QVector<Box> boxes;
    QQueue<QMessageBox::StandardButton> answers;
    std::function<bool()> closeWhen;
    int limitMs = 0;
};
