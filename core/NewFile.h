#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <functional>

class QFile;

// Files the program writes itself: made as new files of its own, and files
// written under a temporary name and then put in place.
//
// A file the program writes is never opened through a link someone left at
// its name, nor is an existing file (perhaps linked from elsewhere) emptied
// and reused: it is created anew, and the creation fails when anything is
// already there.
//
// A temporary file may have been made private (QTemporaryFile makes it
// readable by its owner only); the finished file must look like one written
// directly: read and write for whoever the process's umask allows.
namespace NewFile {

// Opens `file` (its fileName()) as a file created now, with `mode` (write
// access implied). Fails, touching nothing, when anything lies at that name:
// a file, a folder or a link, even one that points nowhere. The reason is
// then file.errorString().
bool create(QFile &file, QIODevice::OpenMode mode = QIODevice::WriteOnly);

// As create(), after removing a file or a link at that name. A link is
// removed itself, never what it points to; an earlier file is unlinked, not
// emptied, so a copy of it linked from elsewhere keeps its content. A folder
// at that name stays, and the open fails.
bool replace(QFile &file, QIODevice::OpenMode mode = QIODevice::WriteOnly);

// As create(), under a name made from `pattern` by putting six random
// letters and digits in place of its last "XXXXXX"; another name is tried
// while one is taken. The name is then file.fileName().
bool createUnique(QFile &file, const QString &pattern,
                  QIODevice::OpenMode mode = QIODevice::WriteOnly);

// The permissions a file created now would get: read and write for owner,
// group and others, less the process's umask. Reading the umask never
// changes it, so files other threads create meanwhile come out as they should.
QFileDevice::Permissions permissions();

// Renames partial to target, replacing whatever lies at target in one step
// where the system allows it (a link there is replaced itself, never
// followed), and gives target permissions(). Before the rename, partial's
// bytes are written to the disk; after it, the folder's entry: a power cut
// then leaves either the earlier target or the new one whole, never a target
// whose bytes never reached the disk. partial is opened once (never through
// a link); the permissions and the sync go through that file, and the rename
// happens only while partial still names it. After the rename, target's name
// must hold that file (looked at through the folder, never through a link):
// an entry switched in at partial between the look and the rename, which
// took target's place instead, is moved back to partial, never removed. A
// file system without permissions (FAT, exFAT) keeps what it gives every
// file: no failure. False, with the reason in *error when given, when the
// sync or the rename fails or partial names another file by then; target is
// then as it was (save where a switched entry replaced it) and whatever lies
// at partial stays.
bool putInPlace(const QString &partial, const QString &target, QString *error = nullptr);
// The same with the given permissions.
bool putInPlace(const QString &partial, const QString &target,
                QFileDevice::Permissions finalPermissions, QString *error = nullptr);

// As putInPlace(), where nothing lies at target yet: fails, touching
// nothing, when anything lies there, a link that points nowhere included.
bool putInPlaceIfFree(const QString &partial, const QString &target, QString *error = nullptr);

// For a writer that writes into a device (a PDF writer): makes a new,
// private file beside target (".<target's name>.XXXXXX.part", the six X
// random) and has `write` fill it through that open file, never through its
// name, which others may change meanwhile; then puts it in place as
// putInPlace(QFile &, ...) does, with permissions(). Every write is checked:
// the first one the system refuses or cuts short (a disk just filled up)
// refuses every later one, and the file is never put in place. Whatever lies
// at target, a link or a file linked from elsewhere, is replaced itself,
// never written through. False, with the reason in *error when given, when
// the file cannot be made, a write fails, `write` returns false, or the put
// in place fails; target is then as it was and the temporary name removed
// where it still names the file written.
bool writeThrough(const QString &target, const std::function<bool(QIODevice &device)> &write,
                  QString *error = nullptr);

// Removes what writeThrough(target) leaves when the program ends during it
// (killed, or the machine turned off): the files in target's folder named
// exactly as its temporary files are, ".<target's name>.XXXXXX.part" with six
// letters or digits. Only plain files: a link or a folder of that name stays,
// and nothing is removed through a link.
void removeLeftovers(const QString &target);
// Whether fileName is such a temporary name of a file written through to
// targetName.
bool isLeftoverName(const QString &fileName, const QString &targetName);

// Renames `from` to `to` where nothing lies at `to` yet, as the system's
// rename: the file is never copied, and a link at `to`, even one that points
// nowhere, refuses the rename instead of being written through. False, with
// the system's reason in *error when given; nothing moved then.
bool rename(const QString &from, const QString &to, QString *error = nullptr);

// Writes all of bytes to file at its position and hands them to the system
// (none stay in the file's buffer). False when that fails, with the system's
// reason in file.errorString(): a write cut short (a disk just filled up)
// gives none itself, so the rest is tried once more and that refusal says
// why.
bool writeAll(QFile &file, const QByteArray &bytes);

// Copies source into a new file at target, which must not exist yet: written
// beside it under a temporary name ("<target>.XXXXXX.partial"), then put in
// place as putInPlaceIfFree() does, with permissions(). False, with the reason
// in *error when given; target is then as it was, and the temporary file gone.
bool copy(const QString &source, const QString &target, QString *error = nullptr);

// putInPlace() for a file the program holds open under its temporary name,
// as create() and createUnique() leave it, while others may change that
// name: the permissions go through the open file, its content reaches the
// disk through it, and the rename happens only while partial still names
// this very file. A link or another file put at that name meanwhile is
// neither changed nor ever renamed into target's place: false then; one
// switched in during the rename itself is moved back, as for putInPlace(). A
// file system without permissions is no failure, as for putInPlace(). The
// file stays open either way.
bool putInPlace(QFile &partial, const QString &target, QString *error = nullptr);

// Removes the name of a file the program holds open (file.fileName()) where
// it still names that very file: whatever someone else has put there
// meanwhile is not the program's to remove.
void removeOwn(QFile &file);

// Writes the folder's entries to the disk, so that renames made in it
// survive a power cut; a failure is logged. The functions above do it
// themselves after each rename; this is for renames made with rename().
void syncFolder(const QString &folder);

} // namespace NewFile
