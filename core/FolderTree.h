#pragma once

#include <QString>

// Removing a folder with everything in it, without ever reaching outside it:
// a link inside (to a folder or a file) is removed as a link and what it
// points to stays; when `path` itself is a link, only the link goes.
// Returns whether nothing is left at `path` (true when there was nothing).
bool removeFolderTree(const QString &path);
