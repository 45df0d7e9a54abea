#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The figures of the about box that need no widget.
namespace AboutFigures {

// "2.0 Halberd"
QString versionText();

// A database file's size the way the about box shows it: whole kibibytes K
// (the rest dropped) with one decimal, as "K KB" below 1024, "K/1024 MB" up
// to 1000000 and "K/1024/1024 GB" above; "." as separator in every locale.
QString databaseSizeText(qint64 bytes);

// databaseSizeText of the file at path; nothing when it cannot be opened.
std::optional<QString> databaseFileSize(const QString &path);

} // namespace AboutFigures
