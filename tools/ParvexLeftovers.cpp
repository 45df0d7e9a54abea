#include "ParvexLeftovers.h"

#include "DiskUsage.h"
#include "FileRemover.h"
#include "SystemDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace {

const QString Product = QStringLiteral("Parvex-TMX");
// How deep below the store the product's entries are looked for; the store
// keeps each application a few folders down.
constexpr int StoreSearchDepth = 6;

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
    if (!name.startsWith(Product, Qt::CaseInsensitive))
        return false;
    if (name.size() == Product.size())
        return true;
    const QChar next = name.at(Product.size());
    return next == QLatin1Char('.') || next == QLatin1Char('_') || next == QLatin1Char(' ');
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
    QVector<Folder> pending{{store.filePath(), 1}};
    while (!pending.isEmpty()) {
        const Folder folder = pending.takeLast();
        const QFileInfoList entries = QDir(folder.path)
                                          .entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (isProductEntryName(entry.fileName()))
                found.append(entry.filePath());
            else if (entry.isDir() && !isLink(entry) && folder.depth < StoreSearchDepth)
                pending.append({entry.filePath(), folder.depth + 1});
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
