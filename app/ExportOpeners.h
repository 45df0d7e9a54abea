#pragma once

#include <QObject>
#include <QString>

#include <functional>

class ClientTable;
class LibraryView;
class QStackedWidget;

// The main window's openers of the export and flash-storage dialogs: which
// dialog, for which client or therapy, chosen from the page shown and the
// current rows; the refusals when nothing suitable is selected; and the batch
// export of every client in the order of the client table. The page shown is
// read from (and, for the menu's export, set on) the window's MainStackWidget.
class ExportOpeners : public QObject
{
    Q_OBJECT

public:
    // rebuildFolderMenu runs after an export, since it may have made a folder.
    ExportOpeners(QStackedWidget *pages, ClientTable &clients, LibraryView &library,
                  std::function<void()> rebuildFolderMenu, QObject *parent = nullptr);

    // A common name cut for the export: before the first " or ", then before
    // the first ","; blanks around the cut stay.
    static QString shortOtherName(const QString &commonName);

    // The dialogs for the current selection.
    void exportSelectedClient();
    void exportSelectedTherapy();
    void exportEveryClient();
    void confirmAndExportEveryClient();
    void sendClientToFlash();
    void sendTherapiesToFlash();

    // The menu entries and tool buttons that route by the page shown.
    void exportFromMenu();
    void exportFromToolButton();
    void flashFromToolButton();
    void flashFromMenu();

private:
    int shownPage() const;

    QStackedWidget *const pages;
    ClientTable &clients;
    LibraryView &library;
    std::function<void()> rebuildFolderMenu;
};
