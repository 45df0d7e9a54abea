#pragma once

#include "InstalledFake.h"
#include "MessageBoxes.h"

#include <QQueue>
#include <QVector>

// Records every box instead of showing it and answers questions from a queue
// the test fills beforehand:
//   FakeMessageBoxes boxes;
//   boxes.answerNext(QMessageBox::No);   // the next question is answered No
//   ... trigger the action ...
//   QCOMPARE(boxes.last().title, QString("Confirm Exit"));
// Only questions take queued answers; other boxes answer Ok. A question with
// no answer queued gets its default button. Nothing ever blocks.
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

    QMessageBox::StandardButton show(const Box &box) override;

private:
    QVector<Box> boxes;
    QQueue<QMessageBox::StandardButton> answers;
};
