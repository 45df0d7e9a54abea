#pragma once

#include "ClientRegister.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class QWidget;

// Brings the clients of another client database file into the program's own
// clients.zvdb, either replacing the register or merging into it. Only Clients
// and ClientsTherapyQueList are copied; appointments are never touched. A
// replace keeps every id of the other file. A merge keeps every client and
// queue row of the register where and as it is: an imported client keeps its
// id when that is free, leaves the client with that id untouched when it is
// the same person (same first and last name), and is added under a new id
// otherwise; queue rows always follow their client (with new ids where theirs
// are taken), and a queue entry the client has already is not added again.
//
// The main window's two menu slots are one line each:
//   on_actionImport_By_Replacing_Existing_Client_List_triggered():
//       if (ClientImport(this).run(ClientImport::Mode::Replace) == ClientImport::Outcome::Imported)
//           ReadClientData();
//   on_actionImport_By_Adding_To_Existing_Client_List_triggered(): the same with Mode::Merge.
// run() asks for the file and for confirmation and shows the final box
// ("Client Import Done" or "Importing Error") through the platform layer.
//
// The other file is opened read-only, on a connection named after its path,
// and read completely before anything is written. Both imports write in one
// transaction: when any statement fails nothing of the import stays, and the
// user sees "Importing Error", naming the file that failed (the chosen one or
// the register) and why. A file that is not a client database, or the
// program's own clients.zvdb, changes nothing.
class ClientImport
{
    Q_DECLARE_TR_FUNCTIONS(ClientImport)
public:
    enum class Mode
    {
        Replace,
        Merge
    };
    enum class Outcome
    {
        Cancelled, // no file chosen ("Importing Error" shown)
        Declined,  // the confirmation was not answered Yes; nothing shown
        Failed,    // nothing changed; "Importing Error" shown
        Unchanged, // the program's own file was chosen; "Client Import Done" shown
        Imported   // written; "Client Import Done" shown; refill the client table
    };

    // A client as the other file stores it. The colour group is copied as the
    // text stored there, whatever it holds: the record's Rating would turn a
    // text that is no number into 0.
    struct Client
    {
        ClientRecord record; // its Rating is not used
        QString rating;

        qint64 id() const { return record.ClientID.toLongLong(); }
    };
    struct QueueRow
    {
        qint64 hiveId = 0;
        qint64 clientId = 0;
        qint64 therapyId = 0;
    };
    struct Rows
    {
        QVector<Client> clients;
        QVector<QueueRow> queue;
    };

    explicit ClientImport(QWidget *dialogParent = nullptr) : parent(dialogParent) {}

    Outcome run(Mode mode);

    // The steps of run() without any dialog, for tests and benchmarks.
    // readExternal: every Clients row and every queue row (none when the file
    // has no queue table); false when the file cannot be opened or its
    // Clients table cannot be read.
    static bool readExternal(const QString &path, Rows *rows, QString *error);
    // Writes rows into the client database at clientDatabasePath in one
    // transaction; false (and the file as it was) when any statement fails.
    static bool write(Mode mode, const Rows &rows, const QString &clientDatabasePath,
                      QString *error);
    static bool isSameFile(const QString &a, const QString &b);

private:
    // The chosen file cannot be read (file empty: none was chosen).
    void showError(const QString &file, const QString &reason);
    // The register could not take the import.
    void showWriteError(const QString &file, const QString &reason);
    void showDone();

    QWidget *parent;
};
