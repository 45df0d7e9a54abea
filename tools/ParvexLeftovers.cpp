#include "ParvexLeftovers.h"

#include "DiskUsage.h"
#include "FileRemover.h"
#include "SystemDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVector>

namespace {

const QString Product = QStringLiteral("Parvex-TMX");

// The store keeps each application in folders of generated short names below
// "2.0" (the store's version) and "2.0/Data": "2.0/Q1PXV2EO.6PZ/MN3RD8AB.K2T/"
// holds the entries of the applications. Only such folders are searched;
// every other folder is some application's entry, never entered.
constexpr int StoreSearchDepth = 4; // 2.0/Data/<generated>/<generated>

bool isStoreFolderName(const QString &name, int depth)
{
    if (depth == 1)
        return name == QLatin1String("2.0");
    if (depth == 2 && name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression generated(
        QStringLiteral("^[A-Za-z0-9]{1,8}(\\.[A-Za-z0-9]{1,3})?$"));
    return generated.match(name).hasMatch();
}

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

} // namespace

constexpr ParvexLeftovers::Item ParvexLeftovers::Items[];

ParvexLeftovers::ParvexLeftovers(const QString &driveRoot, const QString &home)
    : root(driveRoot), home(home)
{
}

ParvexLeftovers ParvexLeftovers::ofThisComputer()
{
    return ParvexLeftovers(SystemDrive::instance().rootPath(), QDir::homePath());
}

QString ParvexLeftovers::workingDir() const
{
    return root + Product;
}

QString ParvexLeftovers::appStore() const
{
    return home + QStringLiteral("/AppData/Local/Apps");
}

QString ParvexLeftovers::startMenuFolder() const
{
    return home + QStringLiteral("/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/PRV");
}

QString ParvexLeftovers::desktopLink() const
{
    return home + QStringLiteral("/Desktop/Parvex TMX.appref-ms");
}

bool ParvexLeftovers::isProductEntryName(const QString &name)
{
    // The name itself, the program's own files ("Parvex-TMX.exe.manifest")
    // or the store's folder of a version ("parvex-tmx_1.0.0.0_0123abcd").
    static const QRegularExpression entry(
        QStringLiteral("^parvex-tmx((\\.(exe|dll|manifest|application|config|deploy|cdf-ms|ico|"
                       "pdb|xml))*|(_[0-9a-f.]+)+)$"),
        QRegularExpression::CaseInsensitiveOption);
    return entry.match(name).hasMatch();
}

QStringList ParvexLeftovers::appEntries() const
{
    QStringList found;
    const QFileInfo store(appStore());
    if (isLink(store) || !store.isDir())
        return found;
    struct Folder
    {
        QString path;
        int depth;
    };
    QVector<Folder> pending{{store.filePath(), 0}};
    while (!pending.isEmpty()) {
        const Folder folder = pending.takeLast();
        const QFileInfoList entries = QDir(folder.path)
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name);
        for (const QFileInfo &entry : entries) {
            const int depth = folder.depth + 1;
            if (isProductEntryName(entry.fileName()))
                found.append(entry.filePath());
            else if (entry.isDir() && !isLink(entry) && depth <= StoreSearchDepth &&
                     isStoreFolderName(entry.fileName(), depth))
                pending.append({entry.filePath(), depth});
        }
    }
    found.sort();
    return found;
}

bool ParvexLeftovers::exists(Item item) const
{
    switch (item) {
    case WorkingDir:
        return QFileInfo(workingDir()).isDir();
    case AppEntries:
        return !appEntries().isEmpty();
    case StartMenu:
        return QFileInfo(startMenuFolder()).isDir();
    case DesktopLink:
        return QFileInfo(desktopLink()).isFile();
    }
    return false;
}

QStringList ParvexLeftovers::paths(Item item) const
{
    switch (item) {
    case WorkingDir:
        return exists(item) ? QStringList{workingDir()} : QStringList();
    case AppEntries:
        return appEntries();
    case StartMenu:
        return exists(item) ? QStringList{startMenuFolder()} : QStringList();
    case DesktopLink:
        return exists(item) ? QStringList{desktopLink()} : QStringList();
    }
    return QStringList();
}

qint64 ParvexLeftovers::sizeOf(const QString &path)
{
    // A link in the product's place takes no space of the product's.
    const QFileInfo info(path);
    if (isLink(info))
        return 0;
    return info.isDir() ? dirSize(path) : info.size();
}

qint64 ParvexLeftovers::size(Item item) const
{
    qint64 total = 0;
    for (const QString &path : paths(item))
        total += sizeOf(path);
    return total;
}

bool ParvexLeftovers::remove(Item item) const
{
    bool removedAll = true;
    for (const QString &path : paths(item))
        removedAll = FileRemover::instance().removeTree(path) && removedAll;
    return removedAll;
}
