#include "CopyOperation.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

namespace {

// Large blocks: a flash drive (and a FUSE file system above all) pays for
// every write call.
constexpr qint64 BlockBytes = 1024 * 1024;

} // namespace

CopyOperation::CopyOperation(QObject *parent) : QObject(parent) {}

CopyOperation::~CopyOperation() = default;

bool CopyOperation::copyFile(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> block(static_cast<size_t>(BlockBytes));
    for (;;) {
        const qint64 count = in.read(block.data(), BlockBytes);
        if (count < 0) {
            out.cancelWriting();
            break;
        }
        if (count == 0)
            break;
        if (out.write(block.data(), count) != count) {
            out.cancelWriting();
            break;
        }
    }
    // flush first: commit alone may report success for buffered bytes that
    // never reached a full drive.
    return out.flush() && out.commit();
}

void CopyOperation::DoWork(QVector<FlashStorage::CopyEntry> Files)
{
    for (int i = 0; i < Files.size(); ++i) {
        const FlashStorage::CopyEntry &entry = Files.at(i);
        // Asked before every file: the drive may be pulled during the copy.
        if (!FlashStorage::isMountedAt(entry.driveRoot) ||
            !copyFile(entry.source, entry.destination))
            emit CopyFailed(entry.source);
        emit WorkProgress(i + 1);
        if (i + 1 == Files.size() || !running)
            break;
    }
    emit FinishedCopyOp();
}

void CopyOperation::StopWork()
{
    running = false;
}
