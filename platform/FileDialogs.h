#pragma once

#include "Platform.h"

#include <QString>

class QWidget;

// The system's file choosers. Each call returns the chosen path, or an empty
// text when the user cancelled.
class FileDialogs : public PlatformService<FileDialogs>
{
public:
    enum class Kind
    {
        OpenFile,
        SaveFile,
        ExistingDirectory
    };

    struct Request
    {
        Kind kind = Kind::OpenFile;
        QString caption;
        QString directory; // starting folder; empty: the dialog's default
        QString filter;    // e.g. "Zelvan Client Database (clients.zvdb)"; unused for folders
    };

    virtual ~FileDialogs() = default;

    QString openFile(QWidget *parent, const QString &caption, const QString &directory = QString(),
                     const QString &filter = QString());
    QString saveFile(QWidget *parent, const QString &caption, const QString &directory = QString(),
                     const QString &filter = QString());
    QString existingDirectory(QWidget *parent, const QString &caption,
                              const QString &directory = QString());

    // Runs the dialog the request describes.
    virtual QString choose(QWidget *parent, const Request &request) = 0;

private:
    friend class PlatformService<FileDialogs>;
    static FileDialogs &system();
};

class SystemFileDialogs : public FileDialogs
{
public:
    QString choose(QWidget *parent, const Request &request) override;
};
