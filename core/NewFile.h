#pragma once

#include <QFileDevice>
#include <QString>

// Files the program writes under a temporary name and then puts in place.
// The temporary file may have been made private (QTemporaryFile makes it
// readable by its owner only); the finished file must look like one written
// directly: read and write for whoever the process's umask allows.
namespace NewFile {

// The permissions a file created now would get: read and write for owner,
// group and others, less the process's umask.
QFileDevice::Permissions permissions();

// Renames partial to target, replacing a file already at target in one step
// where the system allows it, and gives target permissions(). False, with
// the reason in *error when given, when the rename fails; target is then as
// it was and partial stays.
bool putInPlace(const QString &partial, const QString &target, QString *error = nullptr);

} // namespace NewFile
