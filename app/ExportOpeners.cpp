/*
 * Opens the wave-file and flash-drive export dialogs for what the main window has selected. Each
 * opener reads the current client from ClientTable or the current therapy from LibraryView. When
 * there is none it shows a notice and returns; otherwise it runs the dialog modally. After a wave
 * export it calls rebuildFolderMenu, since the export may have made a folder the menu should list.
 * The routing methods choose client or therapy by the page MainStackWidget shows, and the batch
 * export moves the client table's current row along with each dialog it runs.
 */
#include "ExportOpeners.h"

#include "ClientTable.h"
#include "ExportToFlashDrive.h"
#include "ExportToWaveFile.h"
#include "LibraryView.h"
#include "MainPages.h"
#include "MessageBoxes.h"
#include "ModalDialog.h"

#include <QStackedWidget>

namespace {

const QString Logo = QStringLiteral(":/assets/Zelvan.png");
// The folder of the exported library therapies, and the name the flash
// dialog lists it by.
const QString TherapyExportName = QStringLiteral("Therapy Export");

// An untitled information box with the program logo, shared by every refusal below.
void notice(const QString &text)
{
    MessageBoxes::Box box(QString(), text, Logo, 50);
    MessageBoxes::instance().information(box);
}

} // namespace

ExportOpeners::ExportOpeners(QStackedWidget *pages, ClientTable &clients, LibraryView &library,
                             std::function<void()> rebuildFolderMenu, QObject *parent)
    : QObject(parent), pages(pages), clients(clients), library(library),
      rebuildFolderMenu(std::move(rebuildFolderMenu))
{
}

// Worked example: "Alpha, Beta or Gamma" is cut at " or " to "Alpha, Beta", then at the comma to
// "Alpha". A name with neither comes back unchanged, and an empty name stays empty.
QString ExportOpeners::shortOtherName(const QString &commonName)
{
    QString name = commonName;
    const int alternative = name.indexOf(QLatin1String(" or "));
    if (alternative >= 0)
        name.truncate(alternative);
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma >= 0)
        name.truncate(comma);
    return name;
}

int ExportOpeners::shownPage() const
{
    return pages->currentIndex();
}

void ExportOpeners::exportSelectedClient()
{
    const std::optional<ClientRecord> client = clients.currentClient();
    if (!client) {
        notice(tr("Select a client first from the list..."));
        return;
    }
    // The client's queue title goes in as both the second and fourth arguments. The last two zeros
    // are the batch count and row index, which only exportEveryClient fills.
    runModal<ExportToWaveFile>(client->ClientID, client->ClientTherapyName, client->displayName(),
                               client->ClientTherapyName, WaveExportMode::ClientQueue, 0, 0);
    rebuildFolderMenu();
}

void ExportOpeners::exportSelectedTherapy()
{
    const std::optional<TherapyListRow> therapy = library.currentTherapy();
    if (!therapy) {
        notice(tr("Select a therapy first from the list..."));
        return;
    }
    // A therapy goes out under its item code, with its scientific name shown and its other names
    // cut by shortOtherName.
    runModal<ExportToWaveFile>(therapy->DOCID, therapy->ItemCode, therapy->ScientificName,
                               shortOtherName(therapy->CommonName), WaveExportMode::LibraryTherapy,
                               0, 0);
    rebuildFolderMenu();
}

void ExportOpeners::exportEveryClient()
{
    // Every row, also those a search hides, in the table's order.
    const int count = clients.rowCount();
    // The count is read once, before the loop, and row 0 is made current so the first dialog's
    // client is the current row.
    clients.makeAnyRowCurrent(0);
    for (int i = 0; i < count; ++i) {
        // Row i is current, but the search may hide it: read it as it is.
        const ClientRecord client = clients.clientAt(i).value_or(ClientRecord());
        // The dialog is built here rather than through runModal so that batchCancelled can be read
        // after exec returns.
        ExportToWaveFile dialog(client.ClientID, client.ClientTherapyName, client.displayName(),
                                client.ClientTherapyName, WaveExportMode::BatchClient, count, i,
                                nullptr);
        dialog.setModal(true);
        dialog.exec();
        // Cancelling any dialog ends the whole batch: the remaining rows are not exported, and row
        // 0 is made current again below.
        if (dialog.batchCancelled)
            break;
        // Past the last row no row is current.
        clients.makeAnyRowCurrent(i + 1);
    }
    clients.makeAnyRowCurrent(0);
    rebuildFolderMenu();
}

void ExportOpeners::confirmAndExportEveryClient()
{
    MessageBoxes::Box box(
        tr("Confirm Client Batch Export"),
        tr("<b>Please Note</b><br><br>You are about to <b>export</b> all client "
           "therapies<br><br>During this operation you will not be able to use any other "
           "feature<br><br>This could take a long time to complete depending on how meny clients "
           "you have and how long their therapy sequences are...<br><br><b>Are you sure you want "
           "to export all client therapies now ?</b><br>"),
        QStringLiteral(":/assets/Import.png"), 64);
    box.textFormat = Qt::RichText;
    // exportEveryClient runs only when question returns true; QMessageBox::No is passed along with
    // the box.
    if (MessageBoxes::instance().question(box, QMessageBox::No))
        exportEveryClient();
}

void ExportOpeners::sendClientToFlash()
{
    const std::optional<ClientRecord> client = clients.currentClient();
    if (!client) {
        notice(tr("Select a client first from the list..."));
        return;
    }
    runModal<ExportToFlashDrive>(client->displayName(), FlashDriveMode::ClientFiles);
}

// Needs no selected row: it always sends the folder named by TherapyExportName.
void ExportOpeners::sendTherapiesToFlash()
{
    runModal<ExportToFlashDrive>(TherapyExportName, FlashDriveMode::LibraryTherapies);
}

void ExportOpeners::exportFromMenu()
{
    // On the therapy page the therapy is exported. On any other page, the control and welcome
    // pages included, the clients page is shown first and the selected client is exported, or
    // refused if there is none.
    if (shownPage() == MainPages::TherapyPage) {
        exportSelectedTherapy();
        return;
    }
    if (shownPage() != MainPages::ClientsPage)
        pages->setCurrentIndex(MainPages::ClientsPage);
    exportSelectedClient();
}

void ExportOpeners::exportFromToolButton()
{
    // Unlike the menu entry, any page other than clients or therapy gets a notice and the page
    // shown stays as it is.
    switch (shownPage()) {
    case MainPages::ClientsPage:
        exportSelectedClient();
        break;
    case MainPages::TherapyPage:
        exportSelectedTherapy();
        break;
    default:
        notice(tr("No Client or Therapy selected... First select a Client or a Therapy from "
                  "either\n\nThe Client List or the Therapy List..."));
        break;
    }
}

void ExportOpeners::flashFromToolButton()
{
    switch (shownPage()) {
    case MainPages::ClientsPage:
        sendClientToFlash();
        break;
    case MainPages::TherapyPage:
        sendTherapiesToFlash();
        break;
    default:
        notice(tr("No Client or Therapy selected... First select a client or a therapy from "
                  "either\n\nThe Client List or the Therapy List..."));
        break;
    }
}

void ExportOpeners::flashFromMenu()
{
    // On any other page this does nothing, not even a notice.
    if (shownPage() == MainPages::ClientsPage)
        sendClientToFlash();
    else if (shownPage() == MainPages::TherapyPage)
        sendTherapiesToFlash();
}
