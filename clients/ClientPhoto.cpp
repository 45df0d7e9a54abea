#include "ClientPhoto.h"

#include <QBuffer>

namespace ClientPhoto {

QString defaultPicture()
{
    return QStringLiteral(":/assets/DefaultUser.jpg");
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
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 50);
    return bytes;
}

} // namespace ClientPhoto
