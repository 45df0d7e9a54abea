#include "ExportOpeners.h"
#include "ui_MainWindow.h"

#include "ClientTable.h"
#include "ExportToFlashDrive.h"
#include "ExportToWaveFile.h"
#include "LibraryView.h"
#include "MainPages.h"
#include "MessageBoxes.h"
#include "ModalDialog.h"

namespace {

const QString Logo = QStringLiteral(":/assets/Zelvan.png");
// The folder of the exported library therapies, and the name the flash
// dialog lists it by.
const QString TherapyExportName = QStringLiteral("Therapy Export");

void notice(const QString &text)
{
    MessageBoxes::Box box(QString(), text, Logo, 50);
    MessageBoxes::instance().information(box);
}

QString displayName(const ClientTable::Selected &client)
{
    return client.FirstName + QLatin1Char(' ') + client.LastName;
}

} // namespace

ExportOpeners::ExportOpeners(Ui::MainWindow &ui, ClientTable &clients, LibraryView &library,
                             std::function<void()> rebuildFolderMenu, QObject *parent)
    : QObject(parent), ui(ui), clients(clients), library(library),
      rebuildFolderMenu(std::move(rebuildFolderMenu))
{
}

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
    return ui.MainStackWidget->currentIndex();
}

void ExportOpeners::exportSelectedClient()
{
    const ClientTable::Selected client = clients.selected();
    if (client.row < 0) {
        notice(tr("Select a client first from the list..."));
        return;
    }
    runModal<ExportToWaveFile>(client.ClientID, client.ClientTherapyName, displayName(client),
                               client.ClientTherapyName, 0, 0, 0);
    rebuildFolderMenu();
}

void ExportOpeners::exportSelectedTherapy()
{
    const LibraryView::Selected therapy = library.selected();
    if (therapy.row < 0) {
        notice(tr("Select a therapy first from the list..."));
        return;
    }
    runModal<ExportToWaveFile>(therapy.DOCID, therapy.ItemCode, therapy.ScientificName,
                               shortOtherName(therapy.CommonName), 1, 0, 0);
    rebuildFolderMenu();
}

void ExportOpeners::exportEveryClient()
{
    // Every row, also those a search hides, in the table's order.
    const int count = ui.tableClients->rowCount();
    ui.tableClients->setCurrentCell(0, 0);
    for (int i = 0; i < count; ++i) {
        // Row i is current, but the search may hide it: read it as it is.
        const ClientTable::Selected client = clients.at(i);
        ExportToWaveFile dialog(client.ClientID, client.ClientTherapyName, displayName(client),
                                client.ClientTherapyName, 2, count, i, nullptr);
        dialog.setModal(true);
        dialog.exec();
        if (dialog.batchCancelled)
            break;
        // Past the last row no row is current.
        ui.tableClients->setCurrentCell(i + 1, 0);
    }
    ui.tableClients->setCurrentCell(0, 0);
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
    if (MessageBoxes::instance().question(box, QMessageBox::No))
        exportEveryClient();
}

void ExportOpeners::sendClientToFlash()
{
    const ClientTable::Selected client = clients.selected();
    if (client.row < 0) {
        notice(tr("Select a client first from the list..."));
        return;
    }
    runModal<ExportToFlashDrive>(displayName(client), 0);
}

void ExportOpeners::sendTherapiesToFlash()
{
    runModal<ExportToFlashDrive>(TherapyExportName, 1);
}

void ExportOpeners::exportFromMenu()
{
    if (shownPage() == MainPages::TherapyPage) {
        exportSelectedTherapy();
        return;
    }
    if (shownPage() != MainPages::ClientsPage)
        ui.MainStackWidget->setCurrentIndex(MainPages::ClientsPage);
    exportSelectedClient();
}

void ExportOpeners::exportFromToolButton()
{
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
    if (shownPage() == MainPages::ClientsPage)
        sendClientToFlash();
    else if (shownPage() == MainPages::TherapyPage)
        sendTherapiesToFlash();
}
