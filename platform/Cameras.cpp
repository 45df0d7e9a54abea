/*
 * Lists the system's cameras by device name through one shared SystemCameras, asking the toolkit
 * afresh on each call.
 */
#include "Cameras.h"

#include <QCameraInfo>

Cameras &Cameras::system()
{
    static SystemCameras cameras;
    return cameras;
}

QStringList SystemCameras::available() const
{
    QStringList names;
    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    for (const QCameraInfo &camera : cameras)
        names << camera.deviceName();
    return names;
}
