#include "ClientActions.h"

#include "ClientExportFolder.h"
#include "ClientRegister.h"
#include "Database.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "WindowText.h"

#include <functional>

namespace {

constexpr int PictureSize = 128;

bool confirmed(const QString &text, const QString &picture)
{
    // Names are shown as typed, never as markup.
    MessageBoxes::Box box(windowText("Confirm Delete Action"), text, picture, PictureSize);
    box.textFormat = Qt::PlainText;
    return MessageBoxes::instance().question(box, QMessageBox::No);
}

void sayFailed(const QString &text, const QString &reason)
{
    MessageBoxes::Box box(QString(),
                          reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason,
                          MessageBoxes::logo(), PictureSize);
    box.textFormat = Qt::PlainText;
    MessageBoxes::instance().information(box);
}

// Runs write on the client database; a register that cannot be opened, a
// row without a first name (nothing to go by) or a failed write shows
// failureText. Whatever write reads on the open database stays with it.
bool changeRegister(const ClientRecord &client, const QString &failureText,
                    const std::function<bool(QSqlDatabase &, QString *)> &write)
{
    Database db(ProgramFolder::clientDatabasePath());
    QString error;
    if (!db.isOpen() || client.FirstName.isEmpty()) {
        sayFailed(failureText, db.isOpen() ? QString() : db.lastError());
        return false;
    }
    if (!write(db.handle(), &error)) {
        sayFailed(failureText, error);
        return false;
    }
    return true;
}

} // namespace

namespace ClientActions {

bool deleteClient(const ClientRecord &client)
{
    if (!confirmed(windowText("Are you sure you want to delete this record for \n\n") +
                       client.displayName() +
                       QStringLiteral("\n\nAll information will be cleared including all "
                                      "appointments and therapy sequences"),
                   QStringLiteral(":/assets/bin.png")))
        return false;

    QVector<ClientRecord> remaining;
    bool remainingKnown = false;
    const bool deleted =
        changeRegister(client, windowText("Failed to delete client record from the database"),
                       [&](QSqlDatabase &db, QString *error) {
                           if (!ClientRegister::remove(db, client.ClientID, error))
                               return false;
                           remaining = ClientRegister::readNames(db, &remainingKnown);
                           return true;
                       });
    if (!deleted)
        return false;
    // Only after the commit, and only when no one else's exports are in it
    // (unknown when the names could not be read).
    if (remainingKnown)
        ClientExportFolder::remove(ClientExportFolder::root(), client.FirstName, client.LastName,
                                   remaining);
    return true;
}

bool clearQueue(const ClientRecord &client)
{
    if (!confirmed(windowText("Are you sure you want to clear the therapy sequence for \n\n") +
                       client.displayName(),
                   MessageBoxes::logo()))
        return false;
    return changeRegister(client, windowText("Failed to clear client record from the database"),
                          [&](QSqlDatabase &db, QString *error) {
                              return ClientRegister::clearQueue(db, client.ClientID, error);
                          });
}

} // namespace ClientActions
