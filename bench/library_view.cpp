// Measures the library page of the main window: the refill of the therapy list
// (emptying, reading the library, filling the table, showing the first
// therapy) and one keystroke of its search, each followed by the repaint.
//
//   library_view [--therapies 5000] [--steps 50000] [--runs 7]
//
// Runs in a temporary home folder with recording platform services; prints
// the median and the slowest run. Goals: a refill of 5,000 therapies under
// 0.3 s, a search keystroke over them under 30 ms.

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
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Runs step `runs` times; each run is timed from its start until the events
// it posted (layout, repaint) have been handled.
RunTimes measure(int runs, const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        step();
        QApplication::processEvents();
        ms.push_back(msSince(clock));
    }
    return RunTimes::of(ms);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({"therapies", "Therapies in the library.", "n", "5000"});
    parser.addOption({"steps", "Frequency steps in the library.", "n", "50000"});
    parser.addOption({"runs", "Timed runs of each path.", "n", "7"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    QTextStream out(stdout);
    QDir().mkpath(ProgramFolder::path());
    SyntheticData::LibrarySpec spec;
    spec.therapies = parser.value("therapies").toInt();
    spec.steps = parser.value("steps").toInt();
    SyntheticData::Counts counts;
    QString error;
    if (!SyntheticData::writeLibrary(ProgramFolder::libraryPath(), spec, &counts, &error)) {
        out << "cannot write the library: " << error << "\n";
        return 1;
    }
    out << "library: " << counts.therapies << " therapies, " << counts.steps << " steps\n";

    FakeTrayIcon tray;
    FakeSleepInhibitor sleep;
    FakeMessageBoxes boxes;
    FakeDesktopOpener desktop;
    MainWindow window;
    window.resize(1440, 900);
    window.show();
    window.findChild<QStackedWidget *>("MainStackWidget")->setCurrentIndex(MainPages::TherapyPage);
    auto *list = window.findChild<QTableWidget *>("tableTherapyList");
    auto *search = window.findChild<QLineEdit *>("lineEdit_SearchQueryClient_2");
    QApplication::processEvents();

    const RunTimes refill = measure(
        runs, [] {},
        [&] {
            window.ClearTherapyListEntries();
            window.QueryDictionaryStartup();
        });
    out << "rows after refill: " << list->rowCount() << "\n";
    out << "refill: " << refill.text(1) << " (goal < 300 ms)\n";

    // The first letter leaves many rows shown, the next one narrows them,
    // taking it back widens them again, and clearing shows every row and the
    // first therapy.
    const struct
    {
        const char *name;
        QString before;
        QString after;
    } keystrokes[] = {{"first letter", QString(), "e"},
                      {"narrowing", "e", "en"},
                      {"widening", "en", "e"},
                      {"clearing", "e", QString()}};
    for (const auto &k : keystrokes) {
        const RunTimes keystroke = measure(
            runs, [&] { search->setText(k.before); }, [&] { search->setText(k.after); });
        int shown = 0;
        for (int row = 0; row < list->rowCount(); ++row)
            shown += list->isRowHidden(row) ? 0 : 1;
        out << QString("search keystroke (%1, %2 rows shown): ").arg(k.name).arg(shown)
            << keystroke.text(2) << " (goal < 30 ms)\n";
    }
    return 0;
}
