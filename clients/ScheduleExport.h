#pragma once

#include "SchedulePdf.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>

// Reads a schedule from the client database and prints it
// (SchedulePdf::write) as a task on the application's global thread pool, so
// that the scheduler's window keeps drawing and its Cancel button answers
// while a large book is read, laid out and printed.
//
// The holder connects WorkProgress and Finished (they arrive queued on the
// GUI thread), calls start() and waits for Finished; StopWork, from any
// thread, ends the task at its next step and leaves no file behind. The
// destructor stops a running task and waits for it.
class ScheduleExport : public QObject
{
    Q_OBJECT

public:
    explicit ScheduleExport(QObject *parent = nullptr);
    ~ScheduleExport() override;

    // Runs DoWork on the global thread pool. False (nothing started) while
    // an earlier task still runs.
    bool start(const ScheduleDocument &document, const QString &clientId, const QString &fileName);

public slots:
    // Adds the appointments of clientId (of everyone when it is null) to the
    // document in the order they were booked and prints it into fileName in
    // "Exported Appointments"; then emits Finished, also when stopped or
    // failed. The database is read on a connection of this task's own.
    void DoWork(ScheduleDocument document, QString clientId, QString fileName);
    void StopWork();

signals:
    // Thousandths of the task done, sent whenever the figure grows.
    void WorkProgress(int permille);
    // written: the whole schedule is in the file. Otherwise reason says why
    // for the user, when there is more to say than that it was stopped.
    void Finished(bool written, const QString &reason);

private:
    bool stopping() const { return stopRequested.load(std::memory_order_acquire); }

    std::atomic<bool> stopRequested{false};
    QFuture<void> task;
};
