#pragma once

#include "FlashStorage.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

// Copies exported files to a flash drive, one after another, as a task on
// the global thread pool. The object belongs to the GUI thread, so its
// signals reach the dialog queued, in order, every progress before the end.
//
// Each file is written under a temporary name beside its destination and
// renamed over it only when complete, so a file already on the drive is
// replaced by a whole copy or not at all.
class CopyOperation : public QObject
{
    Q_OBJECT

public:
    // Set by the dialog before it starts a task, cleared by StopWork; read
    // after each file, so a stop lets the file being copied finish (and never
    // stops before the first).
    std::atomic_bool running{true};

    explicit CopyOperation(QObject *parent = nullptr);
    ~CopyOperation() override;

    // Copies source to destination through a temporary file in the
    // destination's folder. False when any step fails; the destination is
    // then as it was.
    static bool copyFile(const QString &source, const QString &destination);

signals:
    // The copy loop has ended.
    void FinishedCopyOp();
    // Entries processed so far, from 1.
    void WorkProgress(int Stepping);
    // An entry that could not be copied, sent before its WorkProgress.
    void CopyFailed(QString source);

public slots:
    void DoWork(QVector<FlashStorage::CopyEntry> Files);
    void StopWork();
};
