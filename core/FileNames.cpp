#include "FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace FileNames {

namespace {

bool breaksPath(QChar c)
{
#ifdef Q_OS_WIN
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    if (forbidden.contains(c))
        return true;
#endif
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
}

// The absolute, clean form of a path: links resolved for the part that exists.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Not there (yet): resolve the folder that holds it and keep the last name.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir::cleanPath(parent + QLatin1Char('/') + info.fileName());
}

} // namespace

QString component(const QString &text)
{
    QString name = text;
    for (QChar &c : name) {
        if (breaksPath(c))
            c = QLatin1Char('-');
    }
    const QString trimmed = name.trimmed();
    const bool onlyDots = !trimmed.isEmpty() && trimmed.count(QLatin1Char('.')) == trimmed.size();
    if (trimmed.isEmpty() || onlyDots)
        return QString(qMax(1, trimmed.size()), QLatin1Char('_'));
    return name;
}

QString exportText(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z_()\\d\\s]"));
    QString name = text;
    name.replace(unsafe, QStringLiteral("-"));
    // White space that is not a blank (tab, line feed) has no place in a
    // file name either.
    return component(name);
}

bool liesDirectlyInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString entry = resolved(path);
    const QString parent = resolved(folder);
    return QFileInfo(entry).absolutePath() == parent && entry != parent;
}

} // namespace FileNames
