#pragma once

#include "ProgramFolder.h"

#include <QImage>
#include <QString>
#include <QStringList>

// What loading a client into a channel reads from the client database: the
// photograph, the title of the queue and the queued therapy ids.
struct ChannelClient
{
    QImage picture;         // null when there are no bytes or they do not decode
    QString title;          // ClientTherapyName as stored
    QStringList therapyIds; // in the order the rows were stored, repeats kept

    // Opens the client database on the default connection, reads the client
    // and closes it again, so the library can be opened next. False when the
    // database cannot be opened.
    static bool read(const QString &clientId, ChannelClient &client,
                     const QString &path = ProgramFolder::clientDatabasePath());
};
