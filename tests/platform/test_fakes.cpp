#include "FakeClock.h"
#include "FakeDesktopOpener.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeProcessLauncher.h"
#include "FakeSystemDrive.h"
#include "TempHome.h"

#include <QtTest>

// The fakes that tests of dialogs and windows rely on: they take over the
// service for their lifetime, record what the program asked and answer as
// the test told them.
class TestFakes : public QObject
{
    Q_OBJECT
private:
    // One home for all the cases of the class; the paths given to the dialogs, the opener and the
    // drive are built under home.path().
    TempHome home;

private Q_SLOTS:
    // Taking over is scoped: the real boxes are the instance before and after, and the inner fake
    // takes over only until its block ends, after which the outer fake is the instance again.
    void aFakeIsInUseForItsLifetimeOnly()
    {
        MessageBoxes *system = &MessageBoxes::instance();
        // dynamic_cast gives null unless the instance really is a SystemMessageBoxes, so with no
        // fake alive the service is the real one.
        QVERIFY(dynamic_cast<SystemMessageBoxes *>(system));
        {
            FakeMessageBoxes outer;
            QCOMPARE(&MessageBoxes::instance(), static_cast<MessageBoxes *>(&outer));
            {
                FakeMessageBoxes inner;
                QCOMPARE(&MessageBoxes::instance(), static_cast<MessageBoxes *>(&inner));
            }
            QCOMPARE(&MessageBoxes::instance(), static_cast<MessageBoxes *>(&outer));
        }
        QCOMPARE(&MessageBoxes::instance(), system);
    }

    void boxesAreRecordedWithKindTitleAndText()
    {
        FakeMessageBoxes boxes;
        MessageBoxes &service = MessageBoxes::instance();
        // The braced Box takes title, text, then optionally a picture and its size; here the logo
        // is asked for at 50.
        service.information(
            {QString(), "Select a client first from the list...", MessageBoxes::logo(), 50});
        service.warning({"Importing Error", "Invalid client batabase file ...<br>"});
        service.critical({QString(), "unrecoverable issue"});
        service.question({"Confirm Exit", "exit ?"}, QMessageBox::No);

        // The four calls are recorded in call order, so shown()[i] is the i-th box and last() is
        // the question.
        QCOMPARE(boxes.count(), 4);
        const auto &shown = boxes.shown();
        QCOMPARE(shown[0].kind, MessageBoxes::Kind::Information);
        QCOMPARE(shown[0].text, QString("Select a client first from the list..."));
        QCOMPARE(shown[0].picture, MessageBoxes::logo());
        QCOMPARE(shown[0].pictureSize, 50);
        // No window icon was given, yet the recorded box has the picture as its window icon too.
        QCOMPARE(shown[0].windowIcon, MessageBoxes::logo());
        QCOMPARE(shown[1].kind, MessageBoxes::Kind::Warning);
        QCOMPARE(shown[1].title, QString("Importing Error"));
        QCOMPARE(shown[2].kind, MessageBoxes::Kind::Critical);
        QCOMPARE(shown[3].kind, MessageBoxes::Kind::Question);
        // The default button asked for is kept on the recorded box even though the question was
        // not answered.
        QCOMPARE(shown[3].defaultButton, QMessageBox::No);
        QCOMPARE(boxes.last().title, QString("Confirm Exit"));
    }

    // Answers go to questions in order; an information box in between does
    // not use one up.
    void queuedAnswersGoToQuestionsInOrder()
    {
        FakeMessageBoxes boxes;
        boxes.answerNext(QMessageBox::Yes);
        boxes.answerNext(QMessageBox::No);
        MessageBoxes &service = MessageBoxes::instance();
        // The information box uses no answer: Yes still goes to q1, so q1 gives true despite its
        // No default, and No goes to q2 despite its Yes default.
        service.information({QString(), "first a notice"});
        QCOMPARE(service.question({"q1", "?"}, QMessageBox::No), true);
        QCOMPARE(service.question({"q2", "?"}, QMessageBox::Yes), false);
        // Both queued answers are used up, none left for a later question.
        QCOMPARE(boxes.unusedAnswers(), 0);
    }

    void anUnansweredQuestionGetsItsDefault_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("No default") << int(QMessageBox::No) << false;
        QTest::newRow("Yes default") << int(QMessageBox::Yes) << true;
    }

    void anUnansweredQuestionGetsItsDefault()
    {
        QFETCH(int, defaultButton);
        QFETCH(bool, agreed);
        FakeMessageBoxes boxes;
        // With an empty queue the question takes its default: No gives false, Yes gives true, and
        // the box is still recorded.
        QCOMPARE(MessageBoxes::instance().question({"Confirm Database Update", "upgrade now ?"},
                                                   QMessageBox::StandardButton(defaultButton)),
                 agreed);
        QCOMPARE(boxes.count(), 1);
    }

    void fileDialogsAnswerFromTheQueueThenCancel()
    {
        FakeFileDialogs dialogs;
        const QString chosen = home.path() + "/elsewhere/clients.zvdb";
        dialogs.answerNext(chosen);
        FileDialogs &service = FileDialogs::instance();
        // The one queued path answers the open-file dialog.
        QCOMPARE(service.openFile(nullptr, "Select Client database", QString(),
                                  "Zelvan Client Database (clients.zvdb)"),
                 chosen);
        // The queue now empty, the directory dialog returns an empty QString, as a cancelled
        // dialog would.
        QCOMPARE(service.existingDirectory(nullptr, "Choose a folder", home.path()), QString());

        // Both requests are recorded, the cancelled one too, with kind, caption, filter and
        // starting directory.
        QCOMPARE(dialogs.requests().size(), 2);
        const FileDialogs::Request first = dialogs.requests().first();
        QCOMPARE(first.kind, FileDialogs::Kind::OpenFile);
        QCOMPARE(first.caption, QString("Select Client database"));
        QCOMPARE(first.filter, QString("Zelvan Client Database (clients.zvdb)"));
        QCOMPARE(dialogs.last().kind, FileDialogs::Kind::ExistingDirectory);
        QCOMPARE(dialogs.last().directory, home.path());
    }

    void saveDialogIsRecordedAsSuch()
    {
        FakeFileDialogs dialogs;
        dialogs.answerNext(home.path() + "/out.pdf");
        QCOMPARE(FileDialogs::instance().saveFile(nullptr, "Save", home.path(), "PDF (*.pdf)"),
                 home.path() + "/out.pdf");
        // A save dialog is recorded under a kind of its own, not as OpenFile.
        QCOMPARE(dialogs.last().kind, FileDialogs::Kind::SaveFile);
    }

    void openerRecordsFoldersFilesAndPages()
    {
        FakeDesktopOpener opener;
        DesktopOpener &service = DesktopOpener::instance();
        // openPath and openUrl both land in opened(), in call order.
        QVERIFY(service.openPath(home.path() + "/Zelvan/Exported Therapies/"));
        QVERIFY(service.openUrl(QUrl("https://search.example/?q=Tinnitus")));
        QCOMPARE(opener.opened().size(), 2);
        // A path is recorded as the file URL QUrl::fromLocalFile makes of it, while a web address
        // keeps its text unchanged.
        QCOMPARE(opener.opened()[0],
                 QUrl::fromLocalFile(home.path() + "/Zelvan/Exported Therapies/"));
        QVERIFY(opener.opened()[0].isLocalFile());
        QCOMPARE(opener.opened()[1].toString(), QString("https://search.example/?q=Tinnitus"));
    }

    void launcherRecordsProgramAndArguments()
    {
        FakeProcessLauncher launcher;
        QVERIFY(ProcessLauncher::instance().startDetached("/opt/zelvan/sndhpr", {}));
        // Arguments stay a list, so "a b" remains one argument, blank included.
        QVERIFY(ProcessLauncher::instance().startDetached("/x/installer", {"--quiet", "a b"}));
        QCOMPARE(launcher.launched().size(), 2);
        QCOMPARE(launcher.launched()[0].program, QString("/opt/zelvan/sndhpr"));
        // An empty argument list is recorded as empty.
        QVERIFY(launcher.launched()[0].arguments.isEmpty());
        QCOMPARE(launcher.launched()[1].arguments, QStringList({"--quiet", "a b"}));
    }

    void driveRootIsTheChosenFolder()
    {
        FakeSystemDrive drive(home.path() + "/C/");
        QCOMPARE(SystemDrive::instance().rootPath(), home.path() + "/C/");
        // setRootPath changes what the living fake answers without making a new one.
        drive.setRootPath(home.path() + "/D/");
        QCOMPARE(SystemDrive::instance().rootPath(), home.path() + "/D/");
    }

    void clockStandsStill()
    {
        // The moment is the last second of a leap day, so one second later today() must roll over
        // into the first day of the next month.
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 59));
        FakeClock clock(moment);
        QCOMPARE(Clock::instance().now(), moment);
        QCOMPARE(Clock::instance().today(), QDate(2024, 2, 29));
        clock.setNow(moment.addSecs(1));
        QCOMPARE(Clock::instance().today(), QDate(2024, 3, 1));

        // A fake made from a day alone answers that day; made later, it takes over from the first
        // clock while both live.
        FakeClock dayOnly(QDate(2023, 12, 31));
        QCOMPARE(Clock::instance().today(), QDate(2023, 12, 31));
    }
};

QTEST_MAIN(TestFakes)
#include "test_fakes.moc"
