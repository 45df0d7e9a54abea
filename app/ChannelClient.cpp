/*
 * Fills a fresh ChannelClient with one client's picture, title and queued therapy ids from the
 * client database; without a register row only the queue is read.
 */
#include "ChannelClient.h"

#include "ClientRegister.h"
#include "Database.h"
#include "QueueCompiler.h"

bool ChannelClient::read(const QString &clientId, ChannelClient &client, const QString &path)
{
    // Reset first, so a failed open returns an empty client rather than an earlier one.
    client = ChannelClient();
    Database db(path);
    if (!db.isOpen())
        return false;
    if (const std::optional<ClientRecord> record = ClientRegister::find(db.handle(), clientId)) {
        // The format is recognised from the data.
        client.picture = QImage::fromData(record->Avatar);
        client.title = record->ClientTherapyName;
    }
    client.therapyIds = readClientQueue(db.handle(), clientId);
    return true;
}
