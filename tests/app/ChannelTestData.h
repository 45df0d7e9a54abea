#pragma once

#include "LibraryDatabase.h"

#include <QImage>
#include <QString>
#include <QVector>

class QPushButton;
class QTableWidget;

// A therapy library and a client database written into the program folder
// with the program's own schemas, for the tests that load clients into the
// playback channels.
namespace ChannelTestData {

// One therapy of the library from its steps, "frequency:milliseconds" each.
LibraryDatabase::Therapy therapy(const QString &name, const QStringList &steps);

// Writes iX.zvdb with the therapies, in order; returns their DOCIDs.
QVector<qint64> writeLibrary(const QVector<LibraryDatabase::Therapy> &therapies);

struct Client
{
    QString firstName;
    QString lastName;
    QString queueTitle; // ClientTherapyName
    QImage photo;       // stored as JPEG; a null image stores no bytes
    QVector<qint64> queue;
};

// Writes clients.zvdb with the clients, in order; returns their ClientIDs.
QVector<qint64> writeClients(const QVector<Client> &clients);

// A photograph of one colour that survives JPEG coding recognisably.
QImage photo(const QColor &colour);

// The load button of a client's row in the main window's client table ("Send
// Therapy To A" or "... B"), or null.
QPushButton *loadButton(QTableWidget *table, qint64 clientId, const QString &text);

} // namespace ChannelTestData
