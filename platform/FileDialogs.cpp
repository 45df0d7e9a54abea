/*
 * The three public calls pack their arguments into one Request and pass it to the virtual choose,
 * so a replacement service sees every dialog as a single request. system() hands out one
 * SystemFileDialogs, made on first use, whose choose maps each Kind to the matching QFileDialog
 * static call and returns its path, or empty text on cancel.
 */
#include "FileDialogs.h"

#include <QFileDialog>

QString FileDialogs::openFile(QWidget *parent, const QString &caption, const QString &directory,
                              const QString &filter)
{
    return choose(parent, {Kind::OpenFile, caption, directory, filter});
}

QString FileDialogs::saveFile(QWidget *parent, const QString &caption, const QString &directory,
                              const QString &filter)
{
    return choose(parent, {Kind::SaveFile, caption, directory, filter});
}

QString FileDialogs::existingDirectory(QWidget *parent, const QString &caption,
                                       const QString &directory)
{
    // Folders take no filter, so the request carries an empty one.
    return choose(parent, {Kind::ExistingDirectory, caption, directory, QString()});
}

FileDialogs &FileDialogs::system()
{
    static SystemFileDialogs dialogs;
    return dialogs;
}

QString SystemFileDialogs::choose(QWidget *parent, const Request &request)
{
    switch (request.kind) {
    case Kind::OpenFile:
        return QFileDialog::getOpenFileName(parent, request.caption, request.directory,
                                            request.filter);
    case Kind::SaveFile:
        return QFileDialog::getSaveFileName(parent, request.caption, request.directory,
                                            request.filter);
    case Kind::ExistingDirectory:
        return QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
    }
    // Reached only for a Kind value outside the three enumerators; it answers as a cancelled
    // dialog would.
    return QString();
}
