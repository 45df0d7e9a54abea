#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the other frequency-therapy product, "Parvex-TMX", leaves on a
// computer, found and removed without touching anything else:
//   1. its working folder "Parvex-TMX" at the root of the system drive,
//   2. its own entries in the per-user application store
//      (<home>/AppData/Local/Apps, shared by every application installed
//      that way),
//   3. its start-menu folder "PRV",
//   4. its desktop application reference "Parvex TMX.appref-ms".
// Every check looks afresh. Links are never followed: a link in the product's
// place is deleted as a link, and the walks never leave the item through one.
class ParvexLeftovers
{
public:
    enum Item
    {
        WorkingDir = 1,
        AppEntries = 2,
        StartMenu = 3,
        DesktopLink = 4
    };
    static constexpr Item Items[] = {WorkingDir, AppEntries, StartMenu, DesktopLink};

    // driveRoot ends with "/"; home is the user's home folder.
    ParvexLeftovers(const QString &driveRoot, const QString &home);
    // The system drive of the platform layer and the toolkit's home folder.
    static ParvexLeftovers ofThisComputer();

    QString workingDir() const;
    QString appStore() const;
    QString startMenuFolder() const;
    QString desktopLink() const;

    // Whether an application-store entry's name is the product's: its name
    // itself ("Parvex-TMX", any case), the name of one of its program files
    // ("Parvex-TMX.exe", "Parvex-TMX.exe.manifest") or of the store's folder
    // of one of its versions ("parvex-tmx_1.0.0.0_0123abcd"). Shortened,
    // longer or look-alike names ("Parvex-TMX Companion") are not certain
    // enough to delete.
    static bool isProductEntryName(const QString &name);

    // The product's entries in the application store: searched in the store
    // folder and the store's own folders below it ("2.0", "2.0/Data", and two
    // levels of generated short names below each: "2.0/AB12/CD34",
    // "2.0/Data/AB12/CD34"), never inside any application's entry, whatever
    // its name, and never through a link.
    QStringList appEntries() const;

    bool exists(Item item) const;
    // The bytes the item takes on disk; 0 when it is absent or a link.
    qint64 size(Item item) const;
    // The bytes one of those paths takes: a folder's whole tree, a file's
    // size, 0 for a link.
    static qint64 sizeOf(const QString &path);
    // The paths the item's removal deletes (empty when it is absent).
    QStringList paths(Item item) const;
    // Deletes the item with everything in it; goes on past what it cannot
    // delete and then answers false.
    bool remove(Item item) const;

private:
    QString root;
    QString home;
};
