/*
 * Checks that the program folder, its settings file and any file path built from it all sit under
 * the temporary home, in a Zelvan folder, while a TempHome is alive.
 */
#include "ProgramFolder.h"
#include "TempHome.h"

#include <QtTest>

class TestProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsTheHomeFolder()
    {
        TempHome home;
        QCOMPARE(ProgramFolder::path(), home.path() + "/Zelvan");
        QCOMPARE(ProgramFolder::settingsPath(), home.path() + "/Zelvan/Settings.ini");
        QCOMPARE(ProgramFolder::filePath("iX.zvdb"), home.path() + "/Zelvan/iX.zvdb");
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
