// One "Add To List" in the client queue dialog: the row is appended and the
// 50-therapy queue compiled again for the filtered total.
#include "AddEditClientTherapyQue.h"
#include "LibraryBench.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LibraryBench::Setup setup(49);
    if (!setup.ok)
        return 1;
    AddEditClientTherapyQue dialog(QStringLiteral("1"), QStringLiteral("Bench Client"));
    auto *library = dialog.findChild<QTableWidget *>(QStringLiteral("tableTherapyList"));
    auto *queue = dialog.findChild<QTableWidget *>(QStringLiteral("tableClientTherapies"));
    library->setCurrentCell(2500, 1);
    int row = 0;
    const double ms = LibraryBench::medianMs(21, [&] {
        // Back to 49 rows, outside the timing's interest but inside its loop:
        // removing is one row removal, far below the add being measured.
        if (queue->rowCount() >= 50)
            queue->removeRow(queue->rowCount() - 1);
        library->setCurrentCell(++row % LibraryBench::Therapies, 1);
        dialog.addToTherapyQue();
    });
    LibraryBench::report("add one therapy and recompile a 50-therapy queue", ms, 50);
    return 0;
}
