#pragma once

#include <QCoreApplication>
#include <QString>

// A therapy library update that waits in the program folder as iX.zvdb.temp
// (downloaded earlier) and is put in place of iX.zvdb at start-up once the
// user agrees.
//
// The main window calls, once in its constructor (CheckPrevUpgradeFailedState):
//     LibraryUpdate().offer();
// and reloads nothing itself: the therapy list is filled after this step.
//
// The program is never left without a library: a .temp that is not a sound
// SQLite library with the tables Medical and RifeSeq is refused before the
// question is asked and moved aside as iX.zvdb.temp.refused (replacing an
// older one), so it is not offered again; a leftover iX.zvdb.old of an earlier
// update is moved aside as iX.zvdb.old.leftover (replacing an older one)
// before the update starts; iX.zvdb becomes iX.zvdb.old before the new file
// takes its name, and when that second move fails the old library is moved
// back. Every failure is shown in a message box (platform MessageBoxes) that
// names the files and gives the reason.
class LibraryUpdate
{
    Q_DECLARE_TR_FUNCTIONS(LibraryUpdate)
public:
    enum class Outcome
    {
        NothingWaiting, // no iX.zvdb.temp
        Declined,       // the user said No; the question comes again next start
        NotALibrary,    // the .temp was refused (and moved aside); the library unchanged
        BackupFailed,   // iX.zvdb could not become iX.zvdb.old; the library unchanged
        UpgradeFailed,  // the .temp could not become iX.zvdb; the old library is back
        RestoreFailed,  // ... and could not be moved back: it waits as iX.zvdb.old
        Applied         // iX.zvdb is the former .temp; no .temp and no .old left
    };

    virtual ~LibraryUpdate() = default;

    static QString libraryPath();  // <program folder>/iX.zvdb
    static QString waitingPath();  // <program folder>/iX.zvdb.temp
    static QString backupPath();   // <program folder>/iX.zvdb.old
    static QString refusedPath();  // <program folder>/iX.zvdb.temp.refused
    static QString leftoverPath(); // <program folder>/iX.zvdb.old.leftover

    static bool isWaiting();
    // Whether the file is a sound SQLite database whose Medical and RifeSeq
    // tables have the columns the program reads; otherwise the reason why not.
    static bool isLibrary(const QString &path, QString *reason);

    // When an update waits: refuses it when it is no library; otherwise asks
    // "Confirm Database Update" (default Yes) and applies it on Yes.
    Outcome offer();

protected:
    // Renames a file in the program folder; false with a reason naming both
    // files when that fails (a move fails when anything lies at its target,
    // a link that points nowhere included). Tests override it to make a move
    // fail at a chosen point.
    virtual bool moveFile(const QString &from, const QString &to, QString *reason);

private:
    Outcome apply();
    // Moves a file out of the way to `aside`, replacing an older file there.
    bool setAside(const QString &from, const QString &aside, QString *reason);
    void showFailure(const QString &text);
};
