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
// The program is never left without a library: a .temp that is not an SQLite
// library with the tables Medical and RifeSeq is refused before any file is
// moved; iX.zvdb becomes iX.zvdb.old before the new file takes its name, and
// when that second move fails the old library is moved back. Every failure is
// shown in a message box (platform MessageBoxes) with the reason.
class LibraryUpdate
{
    Q_DECLARE_TR_FUNCTIONS(LibraryUpdate)
public:
    enum class Outcome
    {
        NothingWaiting, // no iX.zvdb.temp
        Declined,       // the user said No; the question comes again next start
        NotALibrary,    // the .temp was refused; nothing moved
        BackupFailed,   // iX.zvdb could not become iX.zvdb.old; nothing moved
        UpgradeFailed,  // the .temp could not become iX.zvdb; the old library is back
        RestoreFailed,  // ... and could not be moved back: it waits as iX.zvdb.old
        Applied         // iX.zvdb is the former .temp; no .temp and no .old left
    };

    virtual ~LibraryUpdate() = default;

    static QString libraryPath(); // <program folder>/iX.zvdb
    static QString waitingPath(); // <program folder>/iX.zvdb.temp
    static QString backupPath();  // <program folder>/iX.zvdb.old

    static bool isWaiting();
    // Whether the file is a sound SQLite database whose Medical and RifeSeq
    // tables have the columns the program reads; otherwise the reason why not.
    static bool isLibrary(const QString &path, QString *reason);

    // Asks "Confirm Database Update" (default Yes) when an update waits and
    // applies it on Yes.
    Outcome offer();

protected:
    // Renames a file in the program folder; false with the file's error text
    // when that fails (a move fails when its target exists). Tests override it
    // to make a move fail at a chosen point.
    virtual bool moveFile(const QString &from, const QString &to, QString *reason);

private:
    Outcome apply();
    void showFailure(const QString &text);
};
