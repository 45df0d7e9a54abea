#pragma once

#include <QString>

// Tells the user that a save did not reach the database: the dialog's own
// words, then the database's reason, as a warning in plain text (the texts
// carry names typed by users). The dialog that calls it stays open with what
// the user entered.
void showSaveFailure(const QString &text, const QString &reason, int pictureSize);
