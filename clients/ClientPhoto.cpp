/*
 * Helpers the client dialog uses in turn: read a file, fit the picture to Frame, and encode the
 * shown pixmap as JPEG bytes.
 */
#include "ClientPhoto.h"

#include <QBuffer>
#include <QImageReader>

namespace ClientPhoto {

QString defaultPicture()
{
    return QStringLiteral(":/assets/DefaultUser.jpg");
}

QImage read(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage fitted(const QImage &picture)
{
    if (picture.isNull())
        return picture;
    return picture.scaled(Frame, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QByteArray jpeg(const QPixmap &picture)
{
    QByteArray bytes;
    // A null pixmap returns the empty array before any buffer is opened.
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 50);
    return bytes;
}

} // namespace ClientPhoto
