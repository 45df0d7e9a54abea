#include "ChildWidget.h"
#include "ExportFixture.h"
#include "ExportToWaveFile.h"
#include "LibraryFixture.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "WindowEnvironment.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTime>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

struct Tone
{
    double frequency = 0;
    int milliseconds = 0;
};

// A client whose queue is one therapy of one tone.
struct Client
{
    QString first;
    QString last;
    Tone tone;
    QString name() const { return first + " " + last; }
    QString mp3() const
    {
        return ProgramFolder::exportedTherapiesPath() + "/" + name() + "/" + name() + "-(Plan)-" +
               QTime(0, 0).addMSecs(tone.milliseconds).toString("hh-mm-ss") + ".mp3";
    }
};

const Client Anna{"Anna", "Berg", {441, 4000}};
const Client Mark{"Mark", "Cole", {2205, 2000}};

LibraryFixture::Therapy therapyOf(const Client &client)
{
    return {"C" + client.first,
            client.first,
            client.first,
            "",
            {{QString::number(client.tone.frequency), client.tone.milliseconds}},
            ""};
}

QString label(const QDialog &dialog, const char *name)
{
    return child<QLabel>(dialog, name)->text();
}

} // namespace

// Exports that meet on one home: a second export while one runs, and a second
// copy of the program starting while one runs. Neither may take the other's
// files: each MP3 file holds its own client's therapy.
//
// The second copy of the program is a second main window in this process. The
// exports keep other copies' clean-ups away with a lock on a file, taken on a
// file opened for each export and each clean-up; the system keeps such locks
// per opened file, so within one process they meet exactly as they would
// between two.
class TestExportsAtOnce : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowEnvironment> environment;
    std::unique_ptr<ExportFixture::ProgramSurroundings> surroundings;
    QStringList clientIds;
    // The encoders wait until this file exists, so that what happens in
    // between meets a finished WAV file that has not been read yet.
    QString gate;

    std::unique_ptr<ExportToWaveFile> startExport(int index, const Client &client)
    {
        auto dialog = std::make_unique<ExportToWaveFile>(clientIds.at(index), "Plan", client.name(),
                                                         "Plan", WaveExportMode::ClientQueue, 0, 0);
        child<QToolButton>(*dialog, "toolButton_StartExportOperation")->click();
        return dialog;
    }

    static void waitUntilEncoding(const ExportToWaveFile &dialog)
    {
        QTRY_COMPARE_WITH_TIMEOUT(label(dialog, "Label_MP3Processing"),
                                  QString("Encoding Therapy..."), 60000);
    }

    static void verifyFinished(const ExportToWaveFile &dialog, const Client &client)
    {
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(dialog, "button_Done")->isEnabled(), 60000);
        QCOMPARE(label(dialog, "Label_MP3Processing"), QString("Finished Encoding Therapy..."));
        QCOMPARE(dialog.mp3Path(), client.mp3());
        const ExportFixture::Wav decoded = ExportFixture::decodeMp3(client.mp3());
        QVERIFY2(decoded.read, qPrintable(client.mp3()));
        const double expectedFrames = 44.1 * client.tone.milliseconds;
        QVERIFY2(std::abs(decoded.left.size() - expectedFrames) < 2000,
                 qPrintable(QString("%1: %2 frames").arg(client.name()).arg(decoded.left.size())));
        const double measured = ExportFixture::pitch(decoded.left, 44100);
        QVERIFY2(std::abs(measured - client.tone.frequency) < client.tone.frequency * 1e-3,
                 qPrintable(QString("%1: %2 Hz").arg(client.name()).arg(measured)));
    }

private Q_SLOTS:
    void init()
    {
        environment = std::make_unique<WindowEnvironment>();
        LibraryFixture::writeSettings({"SampleRate=44100", "EncoderMode=1", "EncoderKBPS=256"});
        const QStringList docIds = LibraryFixture::makeLibrary({therapyOf(Anna), therapyOf(Mark)});
        clientIds = LibraryFixture::makeClients({{Anna.first, Anna.last, "Plan", {docIds.at(0)}},
                                                 {Mark.first, Mark.last, "Plan", {docIds.at(1)}}});

        const QString lame = QStandardPaths::findExecutable("lame");
        QVERIFY2(!lame.isEmpty(), "lame is not installed (scripts/install-deps.sh)");
        gate = environment->home.path() + "/go";
        const QString install = environment->install.path();
        surroundings = std::make_unique<ExportFixture::ProgramSurroundings>(
            install, QString::fromLocal8Bit(qgetenv("PATH")));
        QVERIFY(
            ExportFixture::writeEncoderScript(install, "while [ ! -e '" + QFile::encodeName(gate) +
                                                           "' ]; do sleep 0.05; done\nexec '" +
                                                           QFile::encodeName(lame) + "' \"$@\""));
    }
    void cleanup()
    {
        surroundings.reset();
        environment.reset();
    }

    void eachExportKeepsItsOwnTherapy_data()
    {
        QTest::addColumn<bool>("secondExport"); // else a second copy of the program starts
        QTest::newRow("a second export") << true;
        QTest::newRow("a second copy of the program starting") << false;
    }
    void eachExportKeepsItsOwnTherapy()
    {
        QFETCH(bool, secondExport);
        const auto anna = startExport(0, Anna);
        waitUntilEncoding(*anna);

        std::unique_ptr<ExportToWaveFile> mark;
        std::unique_ptr<MainWindow> secondCopy;
        if (secondExport) {
            mark = startExport(1, Mark);
            waitUntilEncoding(*mark);
        } else {
            secondCopy = std::make_unique<MainWindow>();
        }

        WindowEnvironment::writeFile(gate, "go");
        verifyFinished(*anna, Anna);
        if (mark)
            verifyFinished(*mark, Mark);
    }
};

QTEST_MAIN(TestExportsAtOnce)
#include "test_exportsatonce.moc"
