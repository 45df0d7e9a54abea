// Loading a client into a playback channel, the whole way the load button
// goes: the client's photograph, title and queue from the client database,
// the 200 queued therapies' 20,000 steps from the library through the filter
// (both limits and duplicate removal on), and the panel. Measured beside the
// library part alone, in one run.

#include "BenchHome.h"
#include "ChannelDesk.h"
#include "ChannelDeskForm.h"
#include "ClientRegister.h"
#include "ClientTable.h"
#include "ui_MainWindow.h"

#include "ClientDatabase.h"
#include "Controller.h"
#include "Database.h"
#include "ProgramFolder.h"
#include "QueueCompiler.h"
#include "RunTimes.h"
#include "SettingsFile.h"
#include "SyntheticData.h"
#include "TimeText.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <utility>

namespace {

// Therapies and Steps are handed to the synthetic library writer as its therapy and step counts,
// and Therapies also bounds the ids in the client's queue rows and in the queue list built in
// main.
constexpr int Therapies = 200;
constexpr int Steps = 20000;
// Each of the two paths is timed Runs times; RunTimes takes the median as the element at size / 2
// of the sorted times, so with 9 runs it is the fifth fastest.
constexpr int Runs = 9;
// Compared only against the whole load's median; the library part has no goal.
constexpr double GoalMs = 50;

// One client with a photograph whose queue holds every therapy once.
bool writeClient(QString &error)
{
    // The client database is created before it is opened, and a failure here leaves error set so
    // main stops before any window is built.
    if (!ClientDatabase::create(ProgramFolder::clientDatabasePath())) {
        error = QStringLiteral("cannot create the client database");
        return false;
    }
    Database db(ProgramFolder::clientDatabasePath());
    // The photograph is encoded to JPEG in memory so it can be bound as the Avatar blob of the one
    // client row, giving the load a real image to read.
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    // All inserts run in one transaction; ok chains them, so the first failing exec ends the loop
    // and skips the commit, and lastError then describes that failure.
    db.transaction();
    bool ok = db.exec(QStringLiteral("INSERT INTO Clients (ClientID, FirstName, LastName, Avatar, "
                                     "ClientTherapyName) VALUES (1, 'Bench', 'Client', ?, 'Long')"),
                      {jpeg});
    // The queue rows name therapy ids 1 to Therapies, the same ids main puts in its own queue, so
    // both measured paths compile the same therapies.
    for (int id = 1; ok && id <= Therapies; ++id)
        ok = db.exec(
            QStringLiteral("INSERT INTO ClientsTherapyQueList (ClientID, TherapyID) VALUES (1, ?)"),
            {id});
    ok = ok && db.commit();
    if (!ok)
        error = db.lastError();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchHome home;
    QApplication app(argc, argv);
    QTextStream out(stdout);

    // The program folder must exist before the library and the client database are written into
    // it.
    QDir().mkpath(ProgramFolder::path());
    SyntheticData::LibrarySpec spec;
    spec.therapies = Therapies;
    spec.steps = Steps;
    QString error;
    // Short-circuit order: the client is written only if the library was, and error holds the
    // message of whichever step failed.
    if (!SyntheticData::writeLibrary(ProgramFolder::libraryPath(), spec, nullptr, &error) ||
        !writeClient(error)) {
        out << "cannot write the data: " << error << "\n";
        return 1;
    }

    // The main window's form is set up on a plain QMainWindow so ChannelDesk and ClientTable get
    // the real widgets, including the count labels read at the end.
    QMainWindow host;
    Ui::MainWindow ui;
    ui.setupUi(&host);
    Controller controllerA, controllerB;
    QTimer timerA, timerB;
    // Both frequency limits and duplicate removal (UseSHS) are on; FilterSettings::from carries
    // the same settings into the library part so both paths filter alike.
    AppSettings settings;
    settings.UseHPF = true;
    settings.HPFValue = 20000;
    settings.UseLPF = true;
    settings.LPFValue = 20;
    settings.UseSHS = true;
    ClientTable clients(ClientTable::Widgets{ui.tableClients, ui.lineEdit_SearchQueryClient,
                                             ui.label_NoClients, ui.pushButton_DeleteClient,
                                             ui.pushButton_EditClient, ui.Button_Appointments});
    ChannelDesk desk(channelDeskWidgets(ui), clients, controllerA, controllerB, timerA, timerB,
                     settings);
    ClientRecord client =
        ClientRecord::named(QStringLiteral("1"), QStringLiteral("Bench"), QStringLiteral("Client"));
    client.ClientTherapyName = QStringLiteral("Long");
    // The one table row carries the id 1 written to the database, and its first cell is made
    // current before either path is timed.
    clients.fill({client});
    ui.tableClients->setCurrentCell(0, 0);

    QStringList queue;
    for (int id = 1; id <= Therapies; ++id)
        queue << QString::number(id);
    CompiledQueue compiled;
    // The library part runs first; compiled keeps the result of its last run for the comparison
    // below.
    const RunTimes library = RunTimes::measure(
        Runs, [&] { compiled = compileFromLibrary(queue, FilterSettings::from(settings)); });
    const RunTimes load = RunTimes::measure(Runs, [&] { desk.CompileTherapy(Channel::A); });

    // Compares the steps channel A holds and its countdown's total after the last load with the
    // library part's last result; a mismatch prints NO and makes the exit status 1.
    const bool same = channelState(Channel::A).steps == compiled.steps &&
                      desk.countdown(Channel::A).TherapyTotalTime == compiled.totalMs;
    out << "Load of a client whose queue holds " << Therapies << " therapies, " << Steps
        << " steps, both limits and duplicate removal on; " << Runs << " runs each\n";
    // The three counts are read from channel A's labels as the panel filled them, not from
    // compiled.
    out << "kept " << compiled.steps.size() << ", total " << msToTime(compiled.totalMs) << ", "
        << ui.label_HPF_A_Count->text() << " over, " << ui.label_LPF_A_Count->text() << " under, "
        << ui.label_DUP_A_Count->text() << " duplicates\n\n";
    out << "median (best) in ms\n";
    // The label is padded to 60 characters, then the median and the fastest run follow with two
    // decimals.
    const auto row = [&](const char *what, const RunTimes &t) {
        out << qSetFieldWidth(60) << Qt::left << what << qSetFieldWidth(0)
            << QStringLiteral("%1 (%2)").arg(t.median, 0, 'f', 2).arg(t.fastest, 0, 'f', 2) << "\n";
    };
    row("library part (open, read, filter)", library);
    row("whole load (client database, library, filter, panel)", load);
    out << "\nsame list as the library part: " << (same ? "yes" : "NO") << "\n";
    out << "goal: whole load under " << GoalMs
        << " ms: " << (load.median < GoalMs ? "met" : "missed") << "\n";
    // The exit status depends only on the two results agreeing, not on whether the goal was met.
    return same ? 0 : 1;
}
