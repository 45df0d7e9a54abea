#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// The client's photograph as the client dialog handles it: pictures from a
// file are fitted into the dialog's frame, and the picture shown is stored
// as JPEG bytes in Avatar.
namespace ClientPhoto {

// The frame of the dialog's picture label.
constexpr QSize Frame(320, 240);

// The picture the dialog shows when a client has none of their own.
QString defaultPicture();

// The picture in a file, turned upright as its orientation tag says (phone
// cameras store pictures sideways and tag them); null when the file holds no
// readable picture.
QImage read(const QString &path);

// The largest size that fits in Frame with the picture's proportions kept,
// smoothly scaled (larger pictures shrink, smaller ones grow).
QImage fitted(const QImage &picture);

// The picture as stored: JPEG with quality 50; no bytes for no picture.
QByteArray jpeg(const QPixmap &picture);

} // namespace ClientPhoto
