// Opening the client queue dialog on a 5,000-therapy library with a
// 50-therapy queue: the library list, the queue, both totals, and the
// first showing of the window.
#include "AddEditClientTherapyQue.h"
#include "LibraryBench.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LibraryBench::Setup setup(50);
    if (!setup.ok)
        return 1;
    const double ms = LibraryBench::medianMs(7, [] {
        AddEditClientTherapyQue dialog(QStringLiteral("1"), QStringLiteral("Bench Client"));
        dialog.show();
        QCoreApplication::processEvents();
    });
    LibraryBench::report("open the queue dialog (5,000 therapies, 50 queued)", ms, 500);
    return 0;
}
