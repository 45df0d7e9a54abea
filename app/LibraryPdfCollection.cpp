#include "LibraryPdfCollection.h"

#include "LibraryPdfDocument.h"
#include "WindowText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Label, bar and button stacked with room between them, at a fixed size.
void setUp(QProgressDialog &progress, int rows)
{
    auto *label = new QLabel(windowText(
        "\nCollecting and compiling DOZU data for export...\n\nExporting will be done in the "
        "background and will take some time.\n\nZelvan will open the DOZU.pdf file once "
        "exporting is done"));
    auto *bar = new QProgressBar;
    auto *cancel = new QPushButton(windowText("Cancel Export Operation"));
    progress.setLabel(label);
    progress.setBar(bar);
    progress.setCancelButton(cancel);
    progress.setRange(0, rows);
    progress.setAutoClose(true);
    progress.setWindowTitle(windowText("Exporting DOZU to PDF"));
    // Window-modal: the events let through at each step reach Cancel while
    // the rest of the window stays locked.
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(400, 205);
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(&progress);
    layout->setSpacing(30);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(cancel);
}

} // namespace

std::optional<QString> LibraryPdfCollection::collect(const QVector<TherapyListRow> &list,
                                                     QWidget *window)
{
    const int rows = list.size();
    QProgressDialog progress(window);
    setUp(progress, rows);
    progress.show();

    LibraryDetailReader reader;
    if (!reader.isReady())
        qWarning("The library PDF goes without details: %s", qPrintable(reader.lastError()));

    LibraryPdfDocument document;
    for (int row = 0; row < rows; ++row) {
        LibraryPdfTherapy therapy{list.at(row), QString(), {}};
        if (reader.isReady() && !reader.read(therapy))
            qWarning("No details for therapy %s in the library PDF: %s",
                     qPrintable(therapy.listed.DOCID), qPrintable(reader.lastError()));

        progress.setValue(row);
        // The dialog itself lets events through only once its own show timer
        // has run; without this Cancel would go unheard for the first rows.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            progress.setValue(rows);
            return std::nullopt;
        }
        document.append(therapy);
    }
    progress.setValue(rows);
    return document.html();
}
