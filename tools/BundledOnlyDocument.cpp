#include "BundledOnlyDocument.h"

#include <QFile>
#include <QImage>
#include <QUrl>

QString BundledOnlyDocument::bundlePath(const QUrl &name)
{
    QString path;
    if (name.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0 &&
        name.host().isEmpty())
        path = QLatin1Char(':') + name.path();
    else if (name.scheme().isEmpty() && name.host().isEmpty())
        path = name.path();
    return path.startsWith(QLatin1String(":/")) ? path : QString();
}

QVariant BundledOnlyDocument::loadResource(int type, const QUrl &name)
{
    const QString path = bundlePath(name);
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        // Pictures are read from the bytes by the text layout; style sheets too.
        return file.readAll();
    // A picture the document does not give is loaded by the text layout
    // itself, straight from the name: give it an empty one instead.
    if (type == ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QVariant();
}
