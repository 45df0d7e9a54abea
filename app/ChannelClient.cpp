#include "ChannelClient.h"

#include "Database.h"
#include "QueueCompiler.h"

#include <QVariant>

bool ChannelClient::read(const QString &clientId, ChannelClient &client, const QString &path)
{
    client = ChannelClient();
    Database db(path);
    if (!db.isOpen())
        return false;
    {
        QSqlQuery q = db.query();
        q.setForwardOnly(true);
        if (Database::exec(
                q,
                QStringLiteral("SELECT Avatar, ClientTherapyName FROM Clients WHERE ClientID = ?"),
                {clientId}) &&
            q.next()) {
            // The format is recognised from the data.
            client.picture = QImage::fromData(q.value(0).toByteArray());
            client.title = q.value(1).toString();
        }
    }
    client.therapyIds = readClientQueue(db.handle(), clientId);
    return true;
}
