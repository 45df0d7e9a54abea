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

// The store's own folders, from the top down: "2.0" (the store's version);
// in it "Data" and folders of generated short names ("Q1PXV2EO.6PZ"); in
// each of those one more level of generated names. That level ("2.0/<gen>/
// <gen>", "2.0/Data/<gen>/<gen>") holds the applications' entries. Every
// other folder is some application's entry or lies inside one, whatever its
// name, and is never entered.
enum class StoreLevel
{
    Top,           // the store folder itself
    Version,       // 2.0
    Data,          // 2.0/Data
    Generated,     // 2.0/<gen>
    DataGenerated, // 2.0/Data/<gen>
    Applications,  // 2.0/<gen>/<gen>, 2.0/Data/<gen>/<gen>
    None           // not the store's: never entered
};

bool isGeneratedName(const QString &name)
{
    static const QRegularExpression generated(
        QStringLiteral("^[A-Za-z0-9]{1,8}(\\.[A-Za-z0-9]{1,3})?$"));
    return generated.match(name).hasMatch();
}

// The level of the folder name inside a store folder of level parent.
StoreLevel storeLevelBelow(StoreLevel parent, const QString &name)
{
    switch (parent) {
    case StoreLevel::Top:
        return name == QLatin1String("2.0") ? StoreLevel::Version : StoreLevel::None;
    case StoreLevel::Version:
        if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
            return StoreLevel::Data;
        return isGeneratedName(name) ? StoreLevel::Generated : StoreLevel::None;
    case StoreLevel::Data:
        return isGeneratedName(name) ? StoreLevel::DataGenerated : StoreLevel::None;
    case StoreLevel::Generated:
    case StoreLevel::DataGenerated:
        return isGeneratedName(name) ? StoreLevel::Applications : StoreLevel::None;
    case StoreLevel::Applications:
    case StoreLevel::None:
        break;
    }
    return StoreLevel::None;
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
        StoreLevel level;
    };
    QVector<Folder> pending{{store.filePath(), StoreLevel::Top}};
    while (!pending.isEmpty()) {
        const Folder folder = pending.takeLast();
        const QFileInfoList entries = QDir(folder.path)
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (isProductEntryName(entry.fileName())) {
                found.append(entry.filePath());
                continue;
            }
            if (!entry.isDir() || isLink(entry))
                continue;
            const StoreLevel level = storeLevelBelow(folder.level, entry.fileName());
            if (level != StoreLevel::None)
                pending.append({entry.filePath(), level});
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
