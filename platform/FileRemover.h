#pragma once

#include "Platform.h"

#include <QString>

// Deletes files, links and folders of the file system. Tests put a remover
// in place that refuses chosen paths, the way Windows refuses a file another
// program holds open.
class FileRemover : public PlatformService<FileRemover>
{
public:
    virtual ~FileRemover() = default;

    // One file, or one link (never what it points to). False when it is
    // still there afterwards.
    virtual bool removeFile(const QString &path) = 0;
    // One empty folder, or a link to a folder that is itself a folder entry
    // (a Windows junction or directory link).
    virtual bool removeEmptyFolder(const QString &path) = 0;

    // Deletes path with everything in it. Links inside are deleted as links:
    // nothing outside the tree is ever touched. Goes on past entries it cannot
    // delete, deletes as much as it can, and then answers false. A path that
    // does not exist is nothing to delete (true).
    bool removeTree(const QString &path);

private:
    friend class PlatformService<FileRemover>;
    static FileRemover &system();
};

class SystemFileRemover : public FileRemover
{
public:
    bool removeFile(const QString &path) override;
    bool removeEmptyFolder(const QString &path) override;
};
