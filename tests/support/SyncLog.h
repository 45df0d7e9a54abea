#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the code under test writes to the disk with fsync(), file by file.
//
// SyncLog.cpp defines fsync() itself: every call of the process, the
// program's code and the libraries included, comes there, is noted with the
// path of the file or folder it syncs, and is then made as the system call,
// or fails as the test chooses.
// Only tests that list SyncLog.cpp among their sources get it.
namespace SyncLog {

// The paths synced since the last clear(), in order.
QStringList paths();
void clear();

// Called at each sync, before it is made, with the path being synced; a test
// looks there at what lies under which name at that moment. An empty
// function stops the calls.
void setWatcher(std::function<void(const QString &path)> watcher);

// Called at each sync after the watcher: a sync for which it gives an error
// code (EIO, as a failing disk gives) is not made and fails with that code;
// 0 lets it through. An empty function lets every sync through again.
void setFailure(std::function<int(const QString &path)> failure);

} // namespace SyncLog
