// Measures the clients page of the main window: the refill of the client table
// (reading every client with its photograph and building its row of widgets),
// the side bar's update when another client is selected, and adding a client
// (the Add button's dialog, a 160 px webcam still as its photograph, the save
// and the refill of the whole table), each followed by the repaint.
//
//   client_table [--clients 1000] [--photo-size 48] [--runs 5]
//
// Runs in a temporary home folder with recording platform services; prints
// the median and the slowest run. Goals: a refill of 1,000 clients with
// photographs under 1.5 s, a side-bar update under 20 ms, adding a client
// under 200 ms from the button to the refilled table.

#include "AddNewClientDialog.h"
#include "BenchHome.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "FakeSleepInhibitor.h"
#include "FakeTrayIcon.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "RunTimes.h"
#include "SyntheticData.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({"clients", "Clients in the register.", "n", "1000"});
    parser.addOption({"photo-size", "Side of each square photograph in pixels.", "n", "48"});
    parser.addOption({"runs", "Timed refills.", "n", "5"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    SyntheticData::ClientSpec spec;
    spec.clients = parser.value("clients").toInt();
    spec.photoSize = parser.value("photo-size").toInt();
    spec.photos = true;
    SyntheticData::Counts counts;
    QString error;
    if (!SyntheticData::writeClients(ProgramFolder::clientDatabasePath(), spec, &counts, &error)) {
        out << "cannot write the client database: " << error << "\n";
        return 1;
    }
    out << "register: " << counts.clients << " clients, " << counts.photos << " photographs of "
        << spec.photoSize << " x " << spec.photoSize << " px\n";

    FakeTrayIcon tray;
    FakeSleepInhibitor sleep;
    FakeMessageBoxes boxes;
    FakeDesktopOpener desktop;
    MainWindow window;
    window.resize(1440, 900);
    window.show();
    window.findChild<QStackedWidget *>("MainStackWidget")->setCurrentIndex(MainPages::ClientsPage);
    auto *table = window.findChild<QTableWidget *>("tableClients");
    QApplication::processEvents();

    std::vector<double> refills;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        window.ReadClientData();
        // The replaced rows' widgets go and the visible rows are painted.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        refills.push_back(msSince(clock));
    }
    out << "rows: " << table->rowCount() << "\n";
    out << "refill: " << RunTimes::of(refills).text(1) << " (goal < 1500 ms)\n";

    // Selecting another row in view: the side bar reads the client, decodes
    // the photograph and repaints. Then jumps to rows far away, which also
    // scroll the table and give the rows coming into view their widgets.
    auto *name = window.findChild<QLabel *>("client_label_Name");
    auto timeSelections = [&](auto rowFor) {
        std::vector<double> ms;
        for (int i = 0; i < 60; ++i) {
            const int row = rowFor(i);
            QElapsedTimer clock;
            clock.start();
            table->selectRow(row);
            QApplication::processEvents();
            ms.push_back(msSince(clock));
        }
        return RunTimes::of(ms);
    };
    table->scrollToTop();
    QApplication::processEvents();
    // The rows at least partly in view: 0 to the last one.
    const int inView = std::max(2, table->rowAt(table->viewport()->height() - 1) + 1);
    const RunTimes sideBar = timeSelections([&](int i) { return i % inView; });
    out << "last shown: " << name->text() << "\n";
    out << "side-bar update, row in view: " << sideBar.text(2) << " (goal < 20 ms)\n";
    const RunTimes jump = timeSelections([&](int i) { return (i * 7919) % table->rowCount(); });
    out << "selection of a row far away (scrolls): " << jump.text(2) << "\n";

    // Adding a client: the dialog runs modally inside the button's slot, so
    // it is filled in and saved from within its own event loop.
    auto *add = window.findChild<QToolButton *>("pushButton_AddClient");
    const int before = table->rowCount();
    QImage still(160, 160, QImage::Format_RGB32);
    std::vector<double> adds, saves;
    for (int i = 0; i < runs; ++i) {
        still.fill(QColor::fromHsv((i * 40) % 360, 160, 200));
        double saved = 0;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<AddNewClientDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->findChild<QLineEdit *>("input_FirstName")->setText(QString("Added %1").arg(i));
            dialog->findChild<QLineEdit *>("input_LastName")->setText("Client");
            dialog->OnImageCaptured(0, still);
            QElapsedTimer clock;
            clock.start();
            dialog->findChild<QPushButton *>("pushButton_2")->click();
            saved = msSince(clock);
        });
        QElapsedTimer clock;
        clock.start();
        add->click();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        adds.push_back(msSince(clock));
        saves.push_back(saved);
    }
    out << "rows after adding: " << table->rowCount() << " (" << before + runs << " expected)\n";
    out << "add a client with a 160 px photograph, button to refilled table: "
        << RunTimes::of(adds).text(1) << " (goal < 200 ms)\n";
    out << "  of which the save (JPEG and insert): " << RunTimes::of(saves).text(1) << "\n";
    return table->rowCount() == before + runs ? 0 : 1;
}
