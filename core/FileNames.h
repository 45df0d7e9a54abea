#pragma once

#include <QString>

// Stored texts (client names, queue titles, item codes) on their way into
// the names of folders and files the program writes. A register may come from
// an import, so a name is outside input: it must never reach another folder.
namespace FileNames {

// The text as one component of a path: path separators and control
// characters become "-"; a text that would name the folder itself or its
// parent (empty, blanks only, or dots only) becomes one made of "_" instead.
// Everything else, accented letters included, stays as it is.
QString component(const QString &text);

// The text as exports write it into a file name: every character but ASCII
// letters, digits, "_", "(", ")" and white space becomes "-", and the result
// passes through component().
QString exportText(const QString &text);

// Whether `path`, with "." and ".." resolved and links followed where they
// exist, names an entry directly inside `folder` (not the folder itself, not
// deeper, not elsewhere).
bool liesDirectlyInside(const QString &path, const QString &folder);

} // namespace FileNames
