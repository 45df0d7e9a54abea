#pragma once

#include "ClientRegister.h"

#include <QString>
#include <QVector>

// The folder that holds a client's exported audio: named after the client's
// first name, one blank and last name, directly inside "Exported Therapies"
// of the program folder. The names come from the register, which may come
// from an import, so they pass through FileNames::component first.
namespace ClientExportFolder {

// "Exported Therapies" in the program folder.
QString root();

// The folder's name for a client: one safe path component.
QString name(const QString &firstName, const QString &lastName);

// Removes the client's folder with everything in it, after the client has
// left the register, when it is that client's own folder. Nothing is removed
// when the folder is missing, is a link, does not lie directly inside
// exportRoot (links and "." or ".." resolved), is the folder of the library
// therapies' exports, is still the folder of one of the remaining clients, or
// holds anything but MP3 files that this client's exports write (named after
// the client). Returns whether the folder was removed.
bool remove(const QString &exportRoot, const QString &firstName, const QString &lastName,
            const QVector<ClientRecord> &remaining);

} // namespace ClientExportFolder
