/*
 * Tests the dialog that copies exported therapy MP3s onto a flash drive, driving it by widgets
 * found by object name. Each test gets a fresh temporary home with settings and five exported
 * files seeded in four folders, fake message boxes that record what would be shown and can be
 * given answers, and a fake desktop opener. A FakeMountedVolumes instance made inside a test
 * decides which drives the dialog sees, and editing its volumes after the dialog is built shows
 * how the dialog reacts at Start. The last tests copy onto a real FAT volume and skip themselves
 * when one cannot be made.
 */
#include "ChildWidget.h"
#include "ExportToFlashDrive.h"
#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "FakeMountedVolumes.h"
#include "FatVolume.h"
#include "LibraryFixture.h"
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Needed so FlashDriveMode can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(FlashDriveMode)

namespace {

// How the refusal to copy onto a drive that cannot take the files begins.
const QString NoSpaceHeading = "<b>Insufficient Flash Drive Storage Space Available.</b>";

// Builds a volume marked valid and ready; only the fields given here are set, so a test changes
// readOnly or the type afterwards when it needs to.
MountedVolumes::Volume volume(const QString &root, const QString &type, qint64 total,
                              qint64 available, const QString &name = "STICK")
{
    MountedVolumes::Volume v;
    v.valid = true;
    v.ready = true;
    v.displayName = name;
    v.rootPath = root;
    v.fileSystemType = type;
    v.bytesTotal = total;
    v.bytesAvailable = available;
    return v;
}

// An unreadable or missing file yields an empty array, so a copy that never landed compares
// unequal to its expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sorted so the comparisons do not depend on the order the dialog lists its rows in.
QStringList rows(const QDialog &dialog)
{
    QStringList texts;
    const auto *list = child<QListWidget>(dialog, "listWidget_Therapies");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    texts.sort();
    return texts;
}

// Checks every row with this exact text; when none matches, nothing is checked.
void checkRow(const QDialog &dialog, const QString &text)
{
    const auto *list = child<QListWidget>(dialog, "listWidget_Therapies");
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text)
            list->item(i)->setCheckState(Qt::Checked);
    }
}

// Everything in a folder, hidden entries (a copy's temporary file) included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void clickStart(const QDialog &dialog)
{
    child<QToolButton>(dialog, "toolButton_StartCopy")->click();
}

// The Done button is disabled for as long as a copy runs, so tests poll this with QTRY until it
// turns false.
bool copying(const QDialog &dialog)
{
    return !child<QPushButton>(dialog, "button_Done")->isEnabled();
}

} // namespace

// The flash-storage dialog: the drives it offers, the files it lists, its
// refusals, and real copies onto a FAT volume.
class TestExportToFlashDrive : public QObject
{
    Q_OBJECT

private:
    // Made afresh in init and released in cleanup, in reverse order, so no test sees another's
    // files, boxes or opened URLs.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeMessageBoxes> boxes;
    std::unique_ptr<FakeDesktopOpener> desktop;

    QString exported() const { return ProgramFolder::exportedTherapiesPath(); }

    // Creates the folders on the way; the path comes back even when the write fails.
    QString exportFile(const QString &folder, const QString &name, const QByteArray &content)
    {
        const QString path = exported() + "/" + folder + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

private Q_SLOTS:
    // The seeded contents have distinct lengths, 5 bytes for the morning file and 6 for the
    // evening one, so the space test can add them up exactly.
    void init()
    {
        home = std::make_unique<TempHome>();
        boxes = std::make_unique<FakeMessageBoxes>();
        desktop = std::make_unique<FakeDesktopOpener>();
        LibraryFixture::writeSettings({"OpenFlashDrive=true", "ShowOnlyClientsTherapyInList=true"});
        exportFile("Ann Lee", "Ann Lee-(Morning)-00-10-00.mp3", "ann-1");
        exportFile("Ann Lee", "Ann Lee-(Evening)-00-20-00.mp3", "ann-22");
        exportFile("Bo Ray", "Bo Ray-(Noon)-00-05-00.mp3", "bo");
        exportFile("Therapy Export", "(C001)-Alpha-00-01-00.mp3", "alpha");
        // A client whose name begins with ".": a hidden folder on Linux.
        exportFile(".Dot Kim", "-Dot Kim-(Night)-00-02-00.mp3", "dot");
    }
    void cleanup()
    {
        desktop.reset();
        boxes.reset();
        home.reset();
    }

    void noQualifyingDrive()
    {
        FakeMountedVolumes volumes;
        // An 8 GiB NTFS volume and a 64 GiB vfat volume, neither of which the dialog offers.
        volumes.volumes = {volume("/mnt/disk", "ntfs", 8LL << 30, 1LL << 30),
                           volume("/mnt/big", "vfat", 64LL << 30, 1LL << 30)};
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Drives")->count(), 0);
        QCOMPARE(child<QLabel>(dialog, "label_FlashName")->text(),
                 QString("No Valid Flash Storage Found"));
        QVERIFY(child<QLabel>(dialog, "Label_FreeSpace")->isHidden());
        QVERIFY(child<QProgressBar>(dialog, "progressBar_freeSpace")->isHidden());
        QVERIFY(!child<QPushButton>(dialog, "pushButton_Help")->isHidden());
        QVERIFY(!child<QToolButton>(dialog, "button_GoToFlash")->isEnabled());

        // With a row checked but no drive, Start gives one warning box with the warning picture at
        // size 50 and no title.
        checkRow(dialog, "Ann Lee-(Morning)-00-10-00");
        clickStart(dialog);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith("<b>No Suitable Flash Drive Storage Found."));
        QCOMPARE(boxes->last().picture, QString(":/assets/Warning.png"));
        QCOMPARE(boxes->last().pictureSize, 50);
        QVERIFY(boxes->last().title.isEmpty());
    }

    void drivesListedWithTheirFreeSpace()
    {
        FakeMountedVolumes volumes;
        // 9 MiB free of 100 reads as 9 on a bar of 100 and is drawn red; 50 of 100 is drawn green.
        // The ext4 root is not offered, and the remaining drives keep the order the volumes were
        // given in.
        const qint64 MiB = 1 << 20;
        volumes.volumes = {volume("/media/a", "vfat", 100 * MiB, 9 * MiB, "A"),
                           volume("/", "ext4", 100LL << 30, 50LL << 30, "root"),
                           volume("/media/b", "exfat", 100 * MiB, 50 * MiB, "B")};
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *drives = child<QComboBox>(dialog, "comboBox_Drives");
        QCOMPARE(drives->count(), 2);
        QCOMPARE(drives->itemText(0), QString("/media/a"));
        QCOMPARE(drives->itemText(1), QString("/media/b"));
        QCOMPARE(drives->currentIndex(), 0);
        auto *bar = child<QProgressBar>(dialog, "progressBar_freeSpace");
        QCOMPARE(child<QLabel>(dialog, "label_FlashName")->text(), QString("A"));
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 9);
        QVERIFY(bar->styleSheet().contains("#FF0000"));
        QVERIFY(!bar->isHidden());
        QVERIFY(child<QPushButton>(dialog, "pushButton_Help")->isHidden());

        // Picking another drive updates the name label and the free-space bar.
        drives->setCurrentIndex(1);
        QCOMPARE(child<QLabel>(dialog, "label_FlashName")->text(), QString("B"));
        QCOMPARE(bar->value(), 50);
        QVERIFY(bar->styleSheet().contains("#00CC00"));
    }

    // The folder button names the drive and where it lies when the desktop
    // cannot open it: no opener starts, or the one started fails later.
    void aDriveThatCannotBeOpenedIsNamed_data()
    {
        QTest::addColumn<bool>("later");
        QTest::newRow("no opener") << false;
        QTest::newRow("the opener fails later") << true;
    }
    void aDriveThatCannotBeOpenedIsNamed()
    {
        QFETCH(bool, later);
        FakeMountedVolumes volumes;
        volumes.volumes = {volume("/media/a", "vfat", 100 << 20, 9 << 20, "A")};
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        // Exactly one of the two failures is armed: the opener either fails to start or reports
        // its failure afterwards, which is why the box count is awaited with QTRY.
        desktop->failOpens(!later);
        desktop->failOpensLater(later);
        child<QToolButton>(dialog, "button_GoToFlash")->click();
        QCOMPARE(desktop->opened(), QVector<QUrl>{QUrl::fromLocalFile("/media/a")});
        QTRY_COMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, QString("Could Not Open"));
        QVERIFY2(boxes->last().text.startsWith("The flash drive could not be opened"),
                 qPrintable(boxes->last().text));
        // The message ends on the drive's path, in native separators, on its own line.
        QVERIFY2(boxes->last().text.endsWith("\n" + QDir::toNativeSeparators("/media/a")),
                 qPrintable(boxes->last().text));
    }

    void headersByMode()
    {
        FakeMountedVolumes volumes;
        ExportToFlashDrive client("Ann Lee", FlashDriveMode::ClientFiles);
        QCOMPARE(child<QLabel>(client, "MainHeaderLabel")->text(),
                 QString("Export Selected Therapies For Ann Lee To Flash Storage"));
        ExportToFlashDrive library("Therapy Export", FlashDriveMode::LibraryTherapies);
        QCOMPARE(child<QLabel>(library, "MainHeaderLabel")->text(),
                 QString("Export Therapies To Flash Storage"));
        QCOMPARE(library.windowTitle(), QString("Export to Flash Storage"));
    }

    // With ShowOnlyClientsTherapyInList true only the folder named by the dialog is listed; with
    // false every folder's files appear. Rows are file names without ".mp3", and the sorted list
    // puts "(" before "-" before letters.
    void filesListedByTheSetting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FlashDriveMode>("mode");
        QTest::addColumn<QString>("onlyClient");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"(C001)-Alpha-00-01-00", "-Dot Kim-(Night)-00-02-00",
                              "Ann Lee-(Evening)-00-20-00", "Ann Lee-(Morning)-00-10-00",
                              "Bo Ray-(Noon)-00-05-00"};
        QTest::newRow("one client")
            << "Ann Lee" << FlashDriveMode::ClientFiles << "true"
            << QStringList{"Ann Lee-(Evening)-00-20-00", "Ann Lee-(Morning)-00-10-00"};
        QTest::newRow("library therapies") << "Therapy Export" << FlashDriveMode::LibraryTherapies
                                           << "true" << QStringList{"(C001)-Alpha-00-01-00"};
        QTest::newRow("everything") << "Ann Lee" << FlashDriveMode::ClientFiles << "false" << all;
        QTest::newRow("client without exports")
            << "Cy Fox" << FlashDriveMode::ClientFiles << "true" << QStringList();
        // The client's folder is hidden on Linux, and its file is still listed.
        QTest::newRow("client whose name begins with a dot")
            << ".Dot Kim" << FlashDriveMode::ClientFiles << "true"
            << QStringList{"-Dot Kim-(Night)-00-02-00"};
    }
    void filesListedByTheSetting()
    {
        QFETCH(QString, name);
        QFETCH(FlashDriveMode, mode);
        QFETCH(QString, onlyClient);
        QFETCH(QStringList, listed);
        // OpenFlashDrive=false shows up as the unchecked open-on-done button.
        LibraryFixture::writeSettings(
            {"OpenFlashDrive=false", "ShowOnlyClientsTherapyInList=" + onlyClient});
        FakeMountedVolumes volumes;
        ExportToFlashDrive dialog(name, mode);
        QCOMPARE(rows(dialog), listed);
        QVERIFY(!child<QPushButton>(dialog, "pushButton_openFlashOnDone")->isChecked());
    }

    void rowsToggleByClickAndByTheButtons()
    {
        FakeMountedVolumes volumes;
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *list = child<QListWidget>(dialog, "listWidget_Therapies");
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        // The click slot is called directly with row 0's index; each call flips the check state.
        dialog.on_listWidget_Therapies_clicked(list->model()->index(0, 0));
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        dialog.on_listWidget_Therapies_clicked(list->model()->index(0, 0));
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
        child<QToolButton>(dialog, "toolButton_ClearSelection")->click();
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    }

    // A drive with a full gigabyte free, so only the missing rows and the missing selection can
    // stop the copy.
    void refusals()
    {
        const QString drive = home->path() + "/drive";
        QDir().mkpath(drive);
        FakeMountedVolumes volumes;
        volumes.volumes = {volume(drive, "vfat", 1 << 30, 1 << 30)};

        // Cy Fox has no folder of exports, so Start reports that no therapy is available.
        ExportToFlashDrive empty("Cy Fox", FlashDriveMode::ClientFiles);
        clickStart(empty);
        QVERIFY(boxes->last().text.startsWith("<b>No Therapy Available"));

        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        clickStart(dialog);
        QVERIFY(boxes->last().text.startsWith("<b>No Therapy Selected For Exporting"));
        QCOMPARE(boxes->count(), 2);
        // Neither refusal writes anything onto the drive.
        QVERIFY(QDir(drive).isEmpty());
    }

    // The space check: a selection exactly as large as the free space does
    // not fit; one byte more space and it is copied.
    void selectionMustBeSmallerThanTheFreeSpace()
    {
        const QString drive = home->path() + "/drive";
        QDir().mkpath(drive);
        FakeMountedVolumes volumes;
        // 5 + 6 = 11 bytes selected; 11 bytes free is refused, 12 is enough.
        const qint64 selected = QByteArray("ann-1").size() + QByteArray("ann-22").size();
        volumes.volumes = {volume(drive, "vfat", 1 << 30, selected)};
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        // Turning off open-on-done keeps the desktop opener untouched, as checked at the end.
        child<QPushButton>(dialog, "pushButton_openFlashOnDone")->setChecked(false);
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();
        clickStart(dialog);
        QVERIFY(boxes->last().text.startsWith(NoSpaceHeading));
        QVERIFY(QDir(drive).isEmpty());

        // The fake is changed after the dialog was built, and the second Start copies, so the free
        // space is read again at each Start.
        volumes.volumes[0].bytesAvailable = selected + 1;
        boxes->clear();
        clickStart(dialog);
        // The copy runs in the background; the Done button is polled for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!copying(dialog), 30000);
        QCOMPARE(boxes->count(), 0);
        // Files land flat at the drive's root under their own names.
        QCOMPARE(readAll(drive + "/Ann Lee-(Morning)-00-10-00.mp3"), QByteArray("ann-1"));
        QCOMPARE(readAll(drive + "/Ann Lee-(Evening)-00-20-00.mp3"), QByteArray("ann-22"));
        QCOMPARE(child<QProgressBar>(dialog, "progressBar_CopyToFlash")->text(),
                 QString("2 Transferred Successfully"));
        QVERIFY(desktop->opened().isEmpty());
    }

    // The drive was listed, then went: its mount point is now a folder of
    // the computer's own disk (answered by the volume around it), or the
    // volume there no longer qualifies. Refused as a drive without space;
    // nothing lands in the folder.
    void aDriveGoneSinceTheListingIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unmounted, the computer's disk around it") << "unmounted";
        QTest::newRow("mounted again read-only") << "read-only";
        QTest::newRow("another file system there") << "ntfs";
    }
    void aDriveGoneSinceTheListingIsRefused()
    {
        QFETCH(QString, change);
        const QString drive = home->path() + "/drive";
        QDir().mkpath(drive);
        FakeMountedVolumes volumes;
        // The "/" ext4 volume is the one a path under home falls into once the drive's own volume
        // is gone.
        volumes.volumes = {volume("/", "ext4", 500LL << 30, 200LL << 30, "computer"),
                           volume(drive, "vfat", 1 << 30, 1 << 30)};
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        QCOMPARE(child<QComboBox>(dialog, "comboBox_Drives")->currentText(), drive);
        child<QPushButton>(dialog, "pushButton_openFlashOnDone")->setChecked(false);
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();

        // Each change is made after the listing and before Start.
        if (change == "unmounted")
            volumes.volumes.removeLast();
        else if (change == "read-only")
            volumes.volumes.last().readOnly = true;
        else
            volumes.volumes.last().fileSystemType = "ntfs";
        clickStart(dialog);

        // The refusal comes at once, without a copy ever starting.
        QVERIFY(!copying(dialog));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith(NoSpaceHeading));
        // The short wait gives any background work time to write before the folder is checked for
        // hidden and visible entries alike.
        QTest::qWait(100);
        QVERIFY(entries(drive).isEmpty());
    }

    void deletingCheckedFiles()
    {
        FakeMountedVolumes volumes;
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *remove = child<QToolButton>(dialog, "button_DeleteSelected");
        // With nothing checked, Delete asks nothing.
        remove->click();
        QCOMPARE(boxes->count(), 0);

        checkRow(dialog, "Ann Lee-(Morning)-00-10-00");
        // Answering No leaves both rows; the box defaults to No.
        boxes->answerNext(QMessageBox::No);
        remove->click();
        QCOMPARE(boxes->last().title, QString("Confirm therapy Delete"));
        QCOMPARE(boxes->last().defaultButton, QMessageBox::No);
        QCOMPARE(rows(dialog).size(), 2);

        // Answering Yes removes the row and the file on disk.
        boxes->answerNext(QMessageBox::Yes);
        remove->click();
        QCOMPARE(rows(dialog), QStringList{"Ann Lee-(Evening)-00-20-00"});
        QVERIFY(!QFileInfo::exists(exported() + "/Ann Lee/Ann Lee-(Morning)-00-10-00.mp3"));
    }

    // ---- On a real FAT volume -------------------------------------------------

    void realFatVolumeIsListedAndFilledFlat()
    {
        // FatVolume explains why no FAT volume can be made here, and the test is skipped with that
        // reason.
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(32);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        // A file of the same name already on the drive is replaced.
        {
            QFile old(drive.root() + "/Ann Lee-(Morning)-00-10-00.mp3");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older copy");
        }

        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *drives = child<QComboBox>(dialog, "comboBox_Drives");
        const int index = drives->findText(drive.root());
        QVERIFY2(index >= 0, "the FAT volume is not offered");
        drives->setCurrentIndex(index);
        auto *bar = child<QProgressBar>(dialog, "progressBar_freeSpace");
        // For this volume the bar's maximum stays between 26 and 32, with more than 25 free.
        QVERIFY(bar->maximum() > 25 && bar->maximum() <= 32);
        QVERIFY(bar->value() > 25);
        QVERIFY(bar->styleSheet().contains("#00CC00"));

        child<QToolButton>(dialog, "toolButton_SelectAll")->click();
        clickStart(dialog);
        // Right after Start the copy is still running, so the work runs off the click.
        QVERIFY(copying(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!copying(dialog), 30000);

        QCOMPARE(readAll(drive.root() + "/Ann Lee-(Morning)-00-10-00.mp3"), QByteArray("ann-1"));
        QCOMPARE(readAll(drive.root() + "/Ann Lee-(Evening)-00-20-00.mp3"), QByteArray("ann-22"));
        // Hidden entries are listed too, so no temporary file of a copy may remain beside the two
        // MP3s.
        QStringList onDrive =
            QDir(drive.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        onDrive.sort();
        QCOMPARE(onDrive,
                 (QStringList{"Ann Lee-(Evening)-00-20-00.mp3", "Ann Lee-(Morning)-00-10-00.mp3"}));
        QCOMPARE(child<QProgressBar>(dialog, "progressBar_CopyToFlash")->text(),
                 QString("2 Transferred Successfully"));
        // OpenFlashDrive=true from init makes the dialog open the drive's root once the copy ends.
        QCOMPARE(desktop->opened(), QVector<QUrl>{QUrl::fromLocalFile(drive.root())});
    }

    // The drive is pulled after the listing: its empty mount point is never
    // filled and nothing is reported as transferred.
    void aPulledDriveIsNeverFilledInItsPlace()
    {
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(32);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *drives = child<QComboBox>(dialog, "comboBox_Drives");
        const int index = drives->findText(drive.root());
        QVERIFY2(index >= 0, "the FAT volume is not offered");
        drives->setCurrentIndex(index);
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();

        // Unmounting leaves the empty mount-point folder behind, which Start must not take for the
        // drive.
        QVERIFY2(drive.unmount(), "the FAT volume could not be unmounted");
        QVERIFY(QFileInfo(drive.root()).isDir());
        clickStart(dialog);

        QVERIFY(!copying(dialog));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().text.startsWith(NoSpaceHeading));
        QTest::qWait(100);
        // Nothing was written into the bare mount point and no transfer is reported.
        QVERIFY(entries(drive.root()).isEmpty());
        QVERIFY(!child<QProgressBar>(dialog, "progressBar_CopyToFlash")
                     ->text()
                     .contains("Transferred"));
        QVERIFY(desktop->opened().isEmpty());
    }

    void cancelStopsAfterTheFirstFile()
    {
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(32);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        // All five exports are listed and selected, yet Cancel right after Start leaves exactly
        // one file on the drive.
        LibraryFixture::writeSettings(
            {"OpenFlashDrive=true", "ShowOnlyClientsTherapyInList=false"});
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *drives = child<QComboBox>(dialog, "comboBox_Drives");
        drives->setCurrentIndex(drives->findText(drive.root()));
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();
        clickStart(dialog);
        child<QPushButton>(dialog, "button_Cancel")->click();
        // Cancel stays disabled until the copy has stopped, then is enabled again.
        QVERIFY(!child<QPushButton>(dialog, "button_Cancel")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!copying(dialog), 30000);

        const QStringList onDrive = QDir(drive.root()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(onDrive.size(), 1);
        QCOMPARE(child<QProgressBar>(dialog, "progressBar_CopyToFlash")->text(),
                 QString("Operation was canceled"));
        QVERIFY(child<QPushButton>(dialog, "button_Cancel")->isEnabled());
        QVERIFY(desktop->opened().isEmpty());
    }

    void failedCopyIsCountedAndShown()
    {
        if (const QString why = FatVolume::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FatVolume drive(32);
        QVERIFY2(drive.isMounted(), qPrintable(drive.error()));
        // A folder where one file should go: that copy cannot be put in place.
        QVERIFY(QDir().mkpath(drive.root() + "/Ann Lee-(Evening)-00-20-00.mp3"));
        ExportToFlashDrive dialog("Ann Lee", FlashDriveMode::ClientFiles);
        auto *drives = child<QComboBox>(dialog, "comboBox_Drives");
        drives->setCurrentIndex(drives->findText(drive.root()));
        child<QToolButton>(dialog, "toolButton_SelectAll")->click();
        clickStart(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!copying(dialog), 30000);

        auto *bar = child<QProgressBar>(dialog, "progressBar_CopyToFlash");
        // One failure turns the result red and is counted beside the successes.
        QCOMPARE(bar->text(), QString("1 Transferred, 1 Failed"));
        QVERIFY(bar->styleSheet().contains("#FF0000"));
        QVERIFY(QFileInfo(drive.root() + "/Ann Lee-(Evening)-00-20-00.mp3").isDir());
        QCOMPARE(readAll(drive.root() + "/Ann Lee-(Morning)-00-10-00.mp3"), QByteArray("ann-1"));
        // Nothing half-made is left beside them.
        QCOMPARE(QDir(drive.root())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .size(),
                 2);
    }
};

// QTEST_MAIN gives the test a full application, which the dialog's widgets need.
QTEST_MAIN(TestExportToFlashDrive)
#include "test_exporttoflashdrive.moc"
