#pragma once

#include "FileDialogs.h"
#include "InstalledFake.h"

#include <QQueue>
#include <QVector>

// Records every dialog instead of showing it and answers from a queue the
// test fills beforehand (a path, or an empty text for a cancelled dialog);
// a dialog with no answer queued is cancelled.
class FakeFileDialogs : public InstalledFake<FileDialogs>
{
public:
    void answerNext(const QString &path) { answers.enqueue(path); }
    int unusedAnswers() const { return answers.size(); }

    const QVector<Request> &requests() const { return asked; }
    Request last() const { return asked.isEmpty() ? Request() : asked.last(); }

    QString choose(QWidget *parent, const Request &request) override;

private:
    QVector<Request> asked;
    QQueue<QString> answers;
};
