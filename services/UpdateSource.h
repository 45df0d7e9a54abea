#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where the program asks for updates.
//
// The update server's scheme and host come from the setting "UpdateServer"
// (Settings.ini, group Settings); when that key is missing or empty the
// placeholder DefaultServer is used. The version file lies on that server
// under VersionFilePath.
//
// The installer and the change log lie in the product's folder on that server
// (ProductFolderPath), the installer one level deeper in "current/". Each of
// the two has a setting of its own that replaces its whole address: the
// installer's base address "InstallerBase" (ending with "/") and the change
// log's address "ChangeLogAddress".
//
// A user can point the program elsewhere with UpdateSource.txt in the program
// folder: its first line is the base address of the version check, its second
// that of the installer download. Each base ends with "/" and the file name is
// appended to it directly. The change log always comes from its own address.
namespace UpdateSource {

extern const char *const DefaultServer;     // "https://updates.example.invalid"
extern const char *const ServerKey;         // "UpdateServer"
extern const char *const VersionFilePath;   // "/Software/Zelvan/update.txt"
extern const char *const VersionFileName;   // "update.txt"
extern const char *const ProductFolderPath; // "/Software/zelvan/"
extern const char *const InstallerFileName; // "Zelvan-Installer.exe"
extern const char *const InstallerBaseKey;  // "InstallerBase"
extern const char *const ChangeLogKey;      // "ChangeLogAddress"

QString filePath(); // <program folder>/UpdateSource.txt

// The lines of UpdateSource.txt: the whole file read as text (line endings
// become line feeds), cut at its first NUL byte, decoded as UTF-8 and split
// at line feeds, empty lines included. False when the file does not exist or
// cannot be opened; the caller then uses the built-in addresses.
bool readLines(QStringList *lines);

// The update server as configured: the setting, or DefaultServer.
QString server();

// The address of the version file: line 1 of UpdateSource.txt followed by
// "update.txt" when the file can be read, else server() + VersionFilePath.
QUrl versionFileUrl();

// Where the installer download goes at this moment.
struct Installer
{
    QUrl url;                // the installer's address
    bool overridden = false; // it comes from line 2 of UpdateSource.txt
    QString overrideBase;    // that line as written (empty when the file has one line)
};

// Line 2 of UpdateSource.txt followed by "Zelvan-Installer.exe" when the file
// can be read; else the setting InstallerBase, or server() + ProductFolderPath
// + "current/", followed by the file name.
Installer installerSource();

// The setting ChangeLogAddress, or server() + ProductFolderPath + "changelog.html".
QUrl changeLogUrl();

} // namespace UpdateSource
