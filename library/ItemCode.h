#pragma once

#include <QString>

// Item codes of new therapies: the prefix and a number ten above the number of
// the therapy added last, zero-filled to at least five digits.
namespace ItemCode {

// `newestCode` is the item code of the therapy with the highest key (empty
// when the library holds none). Letters are dropped, what is left is read as
// a whole number (0 when it is none), and 10 is added: "C00120" -> prefix + "00130".
QString propose(const QString &prefix, const QString &newestCode);

} // namespace ItemCode

// The two settings the editor reads, shared by every editor of the process:
// they keep the last values read when Settings.ini has since disappeared.
struct EditorSettings
{
    QString Prefix = QStringLiteral("DOZU");
    bool AutoIncrementPrefix = true;

    // The process-wide copy every editor reads and refreshes.
    static EditorSettings &current();
    // Refreshes `current()` from Settings.ini when the file exists.
    static void LoadSettings();
};
